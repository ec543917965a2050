// Form1: the file-type association of diagram files and the magnetic-window
// manager.
#include "app/main_window.h"

#include "model/idioma.h"
#include "pictures/picture_loader.h"
#include "platform/whole_file.h"
#include "platform/file_association.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "windows/magnetic.h"

#include <QBuffer>
#include <QCoreApplication>

namespace {

// The program's icon as a picture file the desktop can show; empty when it
// cannot be written.
QString ProgramIconFile()
{
    const QString folder = rf::Paths::dataFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QStringLiteral("/ramifloxia.png");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!rf::pictures::PlaceholderPicture().save(&buffer, "PNG"))
        return QString();
    return rf::WriteWholeFile(path, png) ? path : QString();
}

} // namespace

void Form1::AsociarExtension()
{
    rf::CAssociate a;
    a.Title = QStringLiteral("Esquema de Ramifloxia");
    a.Class = QStringLiteral("Qzm.Esquema");
    a.extension = QStringLiteral(".qzm");
    // The program file that is running, by its absolute path.
    a.AppCommand = QCoreApplication::applicationFilePath();
    a.DefaultIcon = ProgramIconFile();
    const QString failure = a.Associate();
    if (!failure.isEmpty())
        rf::MsgBox(modIdioma::LeerMensaje(QStringLiteral("assocfail")).replace(QLatin1String("%1"), failure),
                   rf::MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c1")), this);
}

cMagneticWnd &Form1::oMagnetic()
{
    if (!m_oMagnetic)
        m_oMagnetic = new cMagneticWnd(this);
    return *m_oMagnetic;
}

QObject *Form1::oMagneticObject()
{
    return &oMagnetic();
}
