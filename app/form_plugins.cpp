// The main window's call-backs for plug-in libraries. The menus of plug-in
// entries belong to the plug-in host, which the window's services reach.
#include "app/main_window.h"

#include "model/idioma.h"
#include "platform/instance.h"
#include "platform/user_settings.h"

#include <QCoreApplication>
#include <QFileInfo>

void Form1::AddPluginMenu(qint32 lPID, const QString &sCaption, const QString &sFunction, const QVariant &hImage)
{
    services.AddPluginMenu(*this, lPID, sCaption, sFunction, hImage);
}

void Form1::AddExportMenu(qint32 lPID, const QString &sCaption, const QString &sFunction)
{
    services.AddExportMenu(*this, lPID, sCaption, sFunction);
}

void Form1::AddHelpMenu(qint32 lPID, const QString &sCaption, const QString &sFunction)
{
    services.AddHelpMenu(*this, lPID, sCaption, sFunction);
}

QString Form1::GetLngName() const
{
    return QFileInfo(modIdioma::IdiomaActual).fileName();
}

void Form1::EndRequest()
{
    // The next start must not take this end for a crash. Only the instance
    // that keeps "Running" writes it (a further instance never set it).
    if (rf::Instance::isFirst())
        rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("0"));
    // No question, no unload, nothing saved: the event loop ends as soon as
    // the plug-in's call has returned, so whatever it is writing is finished.
    // (exit, not quit: quit would first ask every window to close.)
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
