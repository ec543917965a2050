// Form1: start-up (`Form_Load`), the backup timer, the window state, the
// close request and the exit sequence, the start-up log, and the call points
// of the services other subsystems provide.
#include "app/main_window.h"
#include "app/document_work.h"
#include "app/page_focus.h"
#include "app/page_pictures.h"
#include "docfile/undo.h"
#include "docfile/recent_files.h"

#include "app/box_control.h"
#include "app/menu_styles.h"
#include "controls/visual_styles.h"
#include "model/document_convert.h"
#include "platform/system_info.h"
#include "model/settings.h"
#include "model/write_failure_text.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "chrome/toolkit_translation.h"
#include "chrome/translate.h"
#include "graphics/cont.h"
#include "platform/message_service.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/user_settings.h"
#include "platform/whole_file.h"
#include "windows/magnetic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <exception>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kMain = QStringLiteral("Main");

QString RegGet(const QString &key, const QString &def)
{
    return rf::UserSettings::get(kMain, key, def);
}

void RegSet(const QString &key, const QString &value)
{
    rf::UserSettings::set(kMain, key, value);
}

// Runs a service of another subsystem. A failure it throws does not end the
// program: it is shown in an error box and the caller goes on.
template <typename F>
void Servicio(Form1 *form, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        rf::MsgBox(QString::fromUtf8(e.what()), rf::MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")),
                   form);
    }
}

} // namespace

QString Form1::BackupPath()
{
    return rf::BackupPath();
}

namespace {

QString &KeptBackup()
{
    static QString path;
    return path;
}

} // namespace

QString Form1::RecoveredBackupPath()
{
    return KeptBackup();
}

namespace {

// Tells where the copies kept at this start are: `first` the first
// instance's (empty when there is none, or it was loaded), `others` those of
// further instances.
void NameKeptBackups(const QString &first, const QStringList &others, QWidget *parent)
{
    QStringList parts;
    if (!first.isEmpty())
        parts << modIdioma::LeerMensaje(QStringLiteral("f9")).replace(QLatin1String("%1"), first);
    if (!others.isEmpty())
        parts << modIdioma::LeerMensaje(QStringLiteral("keptother")) + QLatin1Char('\n')
                     + others.join(QLatin1Char('\n'));
    if (!parts.isEmpty())
        rf::MsgBox(parts.join(QStringLiteral("\n\n")), rf::MsgInformation,
                   modIdioma::LeerMensaje(QStringLiteral("c8")), parent);
}

// After a start that kept copies aside: the copies kept at earlier starts
// may be deleted, only when the user says so (the default is to keep them).
void OfferToDeleteOlderBackups(const QStringList &keptNow, QWidget *parent)
{
    QStringList older;
    for (const QString &path : rf::KeptBackups())
        if (!keptNow.contains(path))
            older << path;
    if (older.isEmpty())
        return;
    constexpr int kListed = 10;
    QString list = QStringList(older.mid(0, kListed)).join(QLatin1Char('\n'));
    if (older.size() > kListed)
        list += QStringLiteral("\n...");
    const QString text = modIdioma::LeerMensaje(QStringLiteral("keptold"))
                             .replace(QLatin1String("%1"), QString::number(older.size()))
                         + QLatin1Char('\n') + list;
    if (rf::MsgBox(text, rf::MsgYesNo | rf::MsgQuestion | rf::MsgDefaultButton2,
                   modIdioma::LeerMensaje(QStringLiteral("c8")), parent)
        != rf::AnswerYes)
        return;
    QStringList left;
    for (const QString &path : older)
        if (!QFile::remove(path))
            left << path;
    if (!left.isEmpty())
        rf::MsgBox(modIdioma::LeerMensaje(QStringLiteral("keptleft")) + QLatin1Char('\n')
                       + left.join(QLatin1Char('\n')),
                   rf::MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c8")), parent);
}

// The log's usual name; one of another letter case is found and used too.
const QString kLogName = QStringLiteral("ramifloxia.log");

} // namespace

QString Form1::LogPath()
{
    return rf::Paths::writableProgramFile(kLogName, rf::ProgramFileKind::Log);
}

// ------------------------------------------------------------------ start-up

namespace {

// What a run killed in the middle of a save left beside the files the
// program keeps (temporary files of its writer that no running instance
// holds) goes now; the next save of any other document clears its own.
void RemoveLeftoverSaveTemporaries()
{
    rf::UserSettings::RemoveLeftoverTemporaries();
    QStringList kept = {::SettingsFilePath(), rf::BackupPath()};
    for (const rf::RecentFileEntry &e : rf::LeerRecientes())
        kept << e.path;
    for (const QString &path : kept)
        if (!path.isEmpty())
            rf::RemoveLeftoverTemporaries(path);
}

}  // namespace

void Form1::Show()
{
    // Centred on the screen when first shown. Placed before the load, so
    // that the questions of a first start open over where it will show.
    const auto centre = [this] {
        if (!isVisible() && windowState() == Qt::WindowNoState) {
            if (QScreen *s = screen()) {
                const QRect avail = s->availableGeometry();
                move(avail.center() - rect().center());
            }
        }
    };
    centre();
    if (!m_loaded)
        Form_Load();
    centre();
    show();
    // The keys go to the page, as a window gives them to its first control.
    rf::GiveKeysToPage(*this, *m_ui.cont);
}

void Form1::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // The timers run from load until the window unloads.
    m_ui.timerFlash->start();
    m_ui.cursorCheck->start();
    m_ui.copiaSeguridad->start();

    // 1-2
    Logd(QString(), true);
    Logd(QStringLiteral("appstart"));
    // 3
    mComCtrls::InitComCtrls();
    // 4
    CargarIdioma();
    // 5
    m_doc->idioma = QStringLiteral("es");
    m_doc->isPF = true;
    m_saliendo = false;
    // 6
    CentrarBotones();
    // 7
    ChooseMenuStyle();
    // 8
    Logd(QStringLiteral("menuselected"));
    // 9-10
    ObtenerFuentes();
    Logd(QStringLiteral("getfonts"));
    // 11-12
    ResetDefault();
    Logd(QStringLiteral("resetdefault"));
    // 13
    m_doc->TransImage = ::GS(QStringLiteral("misc"), QStringLiteral("imgtransparent"), QString()).toString()
                        == QLatin1String("1");
    // 14-15
    if (::GS(QStringLiteral("misc"), QStringLiteral("magnetic"), QString()).toString() == QLatin1String("1"))
        oMagnetic().AddWindow(this, nullptr);
    Logd(QStringLiteral("magneticed"));
    // 16-17
    RedibujarTodo(nullptr, false, rf::kRedrawOrdinary, false);
    Logd(QStringLiteral("firstredraw"));
    // The per-user settings file is left alone when something other than a
    // regular file stands in its place: said once a start, before the
    // first-run questions that its missing values bring back.
    if (const QString refused = rf::UserSettings::RefusedFile(); !refused.isEmpty())
        rf::MsgBox(refused + QStringLiteral("\n\n") + rf::RefusedTargetText(refused), rf::MsgExclamation,
                   modIdioma::LeerMensaje(QStringLiteral("c6")), this);
    // 18: first run, or the window state of the last run
    if (rf::LeadingNumber(RegGet(QStringLiteral("FirstTime"), QStringLiteral("1"))) == 1)
        AskFirstRunQuestions();
    else
        WinSize(false);
    // 19: crash recovery. Only the first running instance owns "Running"
    // and the backup copy: one started while another runs (its lock is
    // held) neither recovers nor touches them, and keeps a backup of its own.
    const bool firstInstance = rf::Instance::start();
    RecoverAfterUncleanEnd(firstInstance);
    // 20-21
    if (firstInstance)
        RegSet(QStringLiteral("Running"), QStringLiteral("1"));
    m_doc->UltimaRuta = RegGet(QStringLiteral("LastPath"), QString());
    // 22-25
    ComprobarPlugins();
    ActualizarRecientes();
    RemoveLeftoverSaveTemporaries();
    RecuperarINI();
    SetupToolbars();
    // 26
    OpenCommandLineDocument();
    // 27
    ComprobarPlugins2();
}

// The menu style the settings ask for ("0": the platform's, "1": enhanced,
// "2": classic), and the menus' icons drawn for it.
void Form1::ChooseMenuStyle()
{
    const QString useMenu = ::GS(QStringLiteral("advanced"), QStringLiteral("usemenu"), QString()).toString();
    if (useMenu == QLatin1String("0"))
        m_doc->eMenu = modMisc::GetPlatformId() == 2;
    else if (useMenu == QLatin1String("1"))
        m_doc->eMenu = true;
    else if (useMenu == QLatin1String("2"))
        m_doc->eMenu = false;
    if (m_doc->eMenu) {
        m_doc->eMenuCustomFont = false;
        rf::menus::CrearMenuMejorado(*this);
        DibujarIconosXP();
    } else {
        DibujarIconosMenus();
    }
}

// The first run: the language, the file-type association, the welcome.
void Form1::AskFirstRunQuestions()
{
    // The language chooser, modal.
    Servicio(this, [this] { rf::Ventanas::Show(windowHost(), QStringLiteral("lG"), 1); });
    const int answer = rf::MsgBox(modIdioma::LeerMensaje(21), rf::MsgYesNo | rf::MsgInformation,
                                  modIdioma::LeerMensaje(QStringLiteral("c1")), this);
    if (answer == rf::AnswerYes)
        Servicio(this, [this] { AsociarExtension(); });
    const QString welcome = modIdioma::LeerMensaje(22) + modIdioma::LeerMensaje(QStringLiteral("22a"))
                            + modIdioma::LeerMensaje(QStringLiteral("22b"));
    rf::MsgBox(welcome, rf::MsgInformation, modIdioma::LeerMensaje(QStringLiteral("c2")), this);
    RegSet(QStringLiteral("FirstTime"), QStringLiteral("0"));
    RegSet(QStringLiteral("LastPath"), rf::Paths::programFolder());
}

// After an unclean end the old copy is moved to a name of its own that no
// later run writes over; with recovery on it is loaded, otherwise the user
// is told where it is. The copies of further instances that ended without
// their clean exit are moved aside too, at any start, and named.
void Form1::RecoverAfterUncleanEnd(bool firstInstance)
{
    QString kept;
    bool recovered = false;
    if (firstInstance && rf::LeadingNumber(RegGet(QStringLiteral("Running"), QStringLiteral("0"))) == 1) {
        kept = rf::KeepBackupAside();
        if (!kept.isEmpty())
            KeptBackup() = kept;
        if (::GS(QStringLiteral("misc"), QStringLiteral("recoveraftercrash"), QString()).toString()
            == QLatin1String("1")) {
            if (!kept.isEmpty()) {
                ObtenerCopiaSeguridad();
                recovered = true;
            }
        }
    }
    const QStringList others = rf::KeepEndedInstancesBackups();
    NameKeptBackups(recovered ? QString() : kept, others, this);
    if (!kept.isEmpty() || !others.isEmpty()) {
        QStringList now = others;
        now << kept;
        OfferToDeleteOlderBackups(now, this);
    }
}

// The whole command line, without any double quote, is one path. A command
// line that names an existing file as it stands is that file: the arguments
// arrive already split, so a single argument is a whole name, quotes and
// edge spaces included.
void Form1::OpenCommandLineDocument()
{
    QString ruta = m_commandLine;
    if (!QFileInfo(ruta).isFile()) {
        ruta.remove(QLatin1Char('"'));
        ruta = ruta.trimmed();
    }
    if (!ruta.isEmpty())
        CargarEsquema(ruta, 0);
}

void Form1::CargarIdioma()
{
    modIdioma::CargarIdioma();
    modIdioma::TraducirToolkit();
    modIdioma::TraducirFormulario(this, QStringLiteral("main"));
}

// ---------------------------------------------------------- window state

void Form1::WinSize(bool Save)
{
    if (Save) {
        int state = 0;
        if (windowState() & Qt::WindowMinimized)
            state = 1;
        else if (windowState() & Qt::WindowMaximized)
            state = 2;
        RegSet(QStringLiteral("wstate"), QString::number(state));
        return;
    }
    const QString v = RegGet(QStringLiteral("wstate"), QStringLiteral("-"));
    if (v == QLatin1String("-"))
        return;
    switch (rf::CInt(rf::LeadingNumber(v))) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        // 0, and any state this program does not know, is the normal one.
        setWindowState(Qt::WindowNoState);
        break;
    }
}

// --------------------------------------------------------------------- exit

void Form1::closeEvent(QCloseEvent *event)
{
    // During a wait for pictures the wait ends first; the close is asked
    // for again once the work that waited is over.
    if (m_work && m_work->Pictures().DeferClose([this] { close(); })) {
        event->ignore();
        return;
    }
    if (m_unloading) {
        // The unload that ends the exit sequence.
        event->accept();
        return;
    }
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void Form1::Form_QueryUnload(bool &Cancel, int UnloadMode)
{
    Q_UNUSED(UnloadMode);
    if (m_saliendo)
        return;
    const int answer = rf::MsgBox(modIdioma::LeerMensaje(1), rf::MsgYesNo | rf::MsgQuestion, QString(), this);
    if (answer != rf::AnswerYes) {
        Cancel = true;
        return;
    }
    m_saliendo = true;
    SalirWS();
    m_saliendo = false;
}

int Form1::Form_QueryUnload(int Cancel, int UnloadMode)
{
    bool cancel = Cancel != 0;
    Form_QueryUnload(cancel, UnloadMode);
    return cancel ? -1 : 0;
}

void Form1::SalirWS()
{
    // A plug-in may ask for the exit while the window waits for pictures:
    // the wait ends first, and the exit follows once the work that waited
    // is over (nothing is taken apart under it).
    if (m_work && m_work->Pictures().DeferClose([this] { SalirWS(); }))
        return;
    // 1: the windows that are open among these.
    static const char *const kVentanas[] = {"cl", "ft", "gr", "op", "pr", "sh", "sv", "al", "ms", "ptb", "tx"};
    for (const char *name : kVentanas) {
        const QString n = QString::fromLatin1(name);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && w->objectName().compare(n, Qt::CaseInsensitive) == 0)
                w->close();
    }
    // 2-6
    BorrarUndo();
    if (rf::Instance::isFirst()) {
        RegSet(QStringLiteral("Running"), QStringLiteral("0"));
    } else {
        // A further instance's own backup copy has done its work.
        QFile::remove(BackupPath());
    }
    rf::Instance::release();
    RegSet(QStringLiteral("LastPath"), m_doc->UltimaRuta);
    WinSize(true);
    SaveToolbars();
    // 7
    if (m_cCont) {
        m_cCont->Release();
        m_cCont.reset();
    }
    m_cPrint.reset();
    // 8
    Unload();
}

void Form1::Unload()
{
    m_ui.timerFlash->stop();
    m_ui.cursorCheck->stop();
    m_ui.copiaSeguridad->stop();
    m_ui.docDrag->stop();
    m_unloading = true;
    // From inside a close request this is the close that is going on.
    close();
}

// ----------------------------------------------------------------- the log

namespace {

// The log's path, found at the first line after the log was emptied and
// kept until it is emptied again: finding it looks at the folders and the
// letter case of the name on disk, and the start-up writes a line at each
// stage. Found again when the folders it comes from are named otherwise.
// The file stays open between lines while the path still names that same
// regular file; a file removed, replaced or turned into something else in
// the meantime is looked at anew, as at the first line.
struct KeptLog
{
    bool valid = false;
    QString from;
    QByteArray native;  // the path, as the system names it
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;

    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

KeptLog &TheLog()
{
    static KeptLog kept;
    return kept;
}

QString LogFolders()
{
    return rf::Paths::programFolder() + QLatin1Char('\n') + qEnvironmentVariable("XDG_STATE_HOME")
           + QLatin1Char('\n') + qEnvironmentVariable("HOME");
}

} // namespace

void Form1::Logd(const QString &sData, bool Cls)
{
    // A log that cannot be written never stops the stage that logs.
    KeptLog &log = TheLog();
    const QString from = LogFolders();
    if (Cls) {
        // The path found here serves the next line too: once the file is
        // gone, that line makes it under the usual name in the same folder.
        log.Close();
        const QString path = LogPath();
        log.native = QFile::encodeName(path);
        if (::unlink(log.native.constData()) == 0 || errno == ENOENT)
            log.native = QFile::encodeName(QFileInfo(path).path() + QLatin1Char('/') + kLogName);
        log.from = from;
        log.valid = true;
        return;
    }
    if (!log.valid || log.from != from) {
        log.Close();
        log.native = QFile::encodeName(LogPath());
        log.from = from;
        log.valid = true;
    }
    const QByteArray line = sData.toUtf8() + "\r\n";
    // Appended to a regular file or a new one only: a FIFO or a device in
    // its place would hold the window or take the text elsewhere.
    struct stat st {};
    if (::stat(log.native.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            log.Close();
            return;
        }
        if (log.fd >= 0 && st.st_dev == log.device && st.st_ino == log.inode) {
            rf::WriteToDescriptor(log.fd, line);
            return;
        }
    } else if (::lstat(log.native.constData(), &st) == 0) {
        // A link that leads nowhere: what it would make is not the user's.
        log.Close();
        return;
    }
    log.Close();
    const int fd = ::open(log.native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return;
    // What was opened is checked again: it may have changed since the look.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    log.fd = fd;
    log.device = st.st_dev;
    log.inode = st.st_ino;
    rf::WriteToDescriptor(fd, line);
}

// --------------------------------------------- services of other subsystems

void Form1::ActualizarRecientes()
{
    Servicio(this, [&] { services.ActualizarRecientes(*this); });
}

void Form1::ComprobarPlugins()
{
    Servicio(this, [&] { services.ComprobarPlugins(*this); });
}

void Form1::ComprobarPlugins2()
{
    Servicio(this, [&] { services.ComprobarPlugins2(*this); });
}

void Form1::SetupToolbars()
{
    Servicio(this, [&] { services.SetupToolbars(*this); });
}

void Form1::SaveToolbars()
{
    Servicio(this, [&] { services.SaveToolbars(*this); });
}
