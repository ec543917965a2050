#include "windows/language_chooser.h"

#include "chrome/translate.h"
#include "model/idioma.h"
#include "platform/file_names.h"
#include "model/settings.h"
#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace rf {

LanguageHost::~LanguageHost() = default;

using dlg::Tw;

LanguageChooser::LanguageChooser(LanguageHost &host, bool eMenu, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_host(host)
{
    setObjectName(QStringLiteral("lG"));
    setWindowTitle(QStringLiteral("Seleccione su idioma"));
    // 5445 x 2565 twips outside; the inner area without the tool caption.
    setFixedSize(5355 / 15, 2160 / 15);

    m_idiomas = new QListWidget(this);
    m_idiomas->setObjectName(QStringLiteral("idiomas"));
    m_idiomas->setGeometry(Tw(0, 0, 1695, 2160));
    m_idiomas->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont lf(QStringLiteral("Tahoma"));
    lf.setPointSizeF(8.25);
    m_idiomas->setFont(lf);

    m_label1 = dlg::Label(this, "Label1",
                          QStringLiteral("Seleccione su idioma de la lista de la izquierda y pulse en el botón "
                                         "\"Usar mi idioma\" para determinar el idioma de la interfaz de "
                                         "Ramifloxia como ESPAÑOL."),
                          Tw(1815, 120, 3420, 1335));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont tf(QStringLiteral("Tahoma"));
    tf.setPointSizeF(9);
    m_label1->setFont(tf);

    m_aceptar = dlg::Button(this, "aceptar", QStringLiteral("Usar mi idioma"), Tw(1815, 1620, 3420, 420));
    m_aceptar->setDefault(true);

    // A click or a move of the keyboard selection picks a language; the list
    // taking the focus picks nothing.
    connect(m_idiomas, &QListWidget::itemSelectionChanged, this, &LanguageChooser::idiomas_Click);
    connect(m_aceptar, &QPushButton::clicked, this, &LanguageChooser::aceptar_Click);

    // Load.
    // 1-2: the language files, by name, without their extension.
    const QStringList files = m_host.ListarArchivos(
        pobos::AddBackslash(Paths::programFolder()) + QStringLiteral("Idiomas"), QStringLiteral("*.ini"));
    for (const QString &f : files)
        m_idiomas->addItem(f.left(qMax(0, f.size() - 4)));
    // 3-4: opening the chooser makes Spanish the running language.
    modIdioma::IdiomaActual = QStringLiteral("español.ini");
    m_host.TraducirPrincipal();
    modIdioma::TraducirFormulario(this, QStringLiteral("lg"));
    // 5
    modMisc::ApplyDialogLook(this, eMenu);
    modMisc::SetTopMost(this);
    // No item is selected at opening, and none is shown as if it were: the
    // button takes the first focus, since a list that takes it makes its
    // first line the current one and draws it highlighted.
    m_idiomas->setCurrentItem(nullptr);
    m_aceptar->setFocus(Qt::OtherFocusReason);
    // Centred on the screen.
    if (QScreen *s = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QRect(QPoint(), frameSize()).center());
}

void LanguageChooser::idiomas_Click()
{
    const QList<QListWidgetItem *> sel = m_idiomas->selectedItems();
    if (sel.isEmpty())
        return;
    modIdioma::IdiomaActual = sel.first()->text() + QStringLiteral(".ini");
    modIdioma::TraducirFormulario(this, QStringLiteral("lg"));
    m_host.TraducirPrincipal();
}

void LanguageChooser::aceptar_Click()
{
    if (!IniFile::write(SettingsFilePath(), QStringLiteral("Main"), QStringLiteral("Language"),
                        modIdioma::IdiomaActual)) {
        MsgBox(modIdioma::LeerMensaje(30), MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), this);
    }
    close();
}

} // namespace rf
