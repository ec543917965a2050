// The exports as the running window serves them: the save window hands each
// Tipo to its option window and exporter, the web page is rendered by a
// headless chromium and compared with the flattened page, the word-processor
// document is opened with the desktop's handler, the clipboard is left as
// it was, and the Escape key ends an export's wait for its pictures.
#include "form_fixture.h"

#include "app/export_host.h"
#include "app/form_export.h"
#include "app/menus.h"
#include "app/window_host.h"
#include "app/ventanas.h"
#include "export/flatten.h"
#include "export/gif_export.h"
#include "model/idioma.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/scoped_global.h"
#include "tests/support/stand_in_desktop.h"
#include "tests/support/stand_in_decoder.h"
#include "tests/support/wait.h"
#include "windows/gif_options.h"
#include "windows/html_options.h"
#include "windows/jpeg_options.h"
#include "windows/save_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace {

class ExportWindows : public FormFixture
{
protected:
    // Three plain boxes of distinct colours, without captions.
    void Boxes(Form1 &f)
    {
        struct { float l, t, w, h; qint32 color; } boxes[] = {
            {600, 1200, 1800, 900, 0x0000FF}, {3000, 1500, 1500, 1200, 0x00C000}, {1200, 3300, 2400, 750, 0xC00000}};
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                f.NuevoCuadro(0);
            const int k = f.doc().UBound();
            rf::BoxData &b = f.doc().MutableBox(i == 0 ? 0 : k);
            b.Left = boxes[i].l;
            b.Top = boxes[i].t;
            b.Width = boxes[i].w;
            b.Height = boxes[i].h;
            b.BackColor = boxes[i].color;
            b.Caption.clear();
            b.Shape = 0;
            b.Visible = true;
            f.doc().NotifyBoxReplaced(i == 0 ? 0 : k);
        }
        f.doc().dibujarborde = false;
        f.RedibujarTodo();
    }

    rf::SaveDialog *Sv(Form1 &f, int tipo, const QString &folder, const QString &name)
    {
        // The last save window closed itself; let it go as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *sv = qobject_cast<rf::SaveDialog *>(rf::Ventanas::Load(f.windowHost(), QStringLiteral("sv")));
        EXPECT_TRUE(sv);
        if (!sv)
            return nullptr;
        sv->setTipo(tipo);
        sv->Dir1()->setPath(folder);
        sv->Text1()->setText(name);
        return sv;
    }

    QTemporaryDir m_dir;
};

QByteArray Exec(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

// Records the addresses the desktop is asked to open. `answer` false: no
// handler starts; `givesUp`: the handler starts and gives up afterwards.
struct OpenerGuard
{
    std::function<bool(const QUrl &, const std::function<void()> &)> &slot;
    std::function<bool(const QUrl &, const std::function<void()> &)> old = slot;
    QList<QUrl> opened;
    bool answer = true;
    bool givesUp = false;
    explicit OpenerGuard(rf::test::TestServices &services) : slot(services.opener)
    {
        slot = [this](const QUrl &u, const std::function<void()> &nadaAbrio) {
            opened << u;
            if (answer && givesUp && nadaAbrio)
                QTimer::singleShot(0, nadaAbrio);
            return answer;
        };
    }
    ~OpenerGuard() { slot = old; }
};

} // namespace

TEST_F(ExportWindows, SaveWindowHandsTipo5And3And1ToTheirWindows)
{
    auto f = Started();
    Boxes(*f);
    OpenerGuard opener(m_services);
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    const QString folder = m_dir.path();

    // Tipo 5: `jp` opens without waiting and gets the path.
    rf::SaveDialog *sv = Sv(*f, 5, folder, QStringLiteral("plan"));
    ASSERT_TRUE(sv);
    EXPECT_TRUE(sv->image1_Click());
    auto *jp = qobject_cast<rf::JpegOptionsDialog *>(rf::Ventanas::Find(QStringLiteral("jp")));
    ASSERT_TRUE(jp);
    EXPECT_EQ(jp->QueryPath(), folder + QStringLiteral("/plan.jpg"));
    EXPECT_EQ(jp->HScroll1()->value(), 100);
    EXPECT_EQ(jp->cboSubSample()->currentText(), QStringLiteral("2:2  [Defecto]"));
    EXPECT_EQ(jp->Text1()->toPlainText(), (modIdioma::SeccionActual = QStringLiteral("jp"), modIdioma::LeerTexto(7)));
    jp->command1_Click();
    int code = 0;
    const QByteArray pnm = Exec(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), folder + QStringLiteral("/plan.jpg")}, &code);
    ASSERT_EQ(code, 0) << pnm.left(200).toStdString();
    const QImage page = f->FlattenHost().PageImage();
    EXPECT_TRUE(pnm.startsWith(QStringLiteral("P6\n%1 %2\n").arg(page.width()).arg(page.height()).toLatin1()));

    // Tipo 3: `fGif` first; "Cancelar" writes nothing.
    sv = Sv(*f, 3, folder, QStringLiteral("plan"));
    QTimer::singleShot(0, [] {
        if (auto *g = qobject_cast<rf::GifOptionsDialog *>(rf::Ventanas::Find(QStringLiteral("fGif"))))
            g->command2_Click();
    });
    EXPECT_TRUE(sv->image1_Click());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/plan.gif")));
    // "Aceptar" exports with the window's settings (ordered, interlaced).
    sv = Sv(*f, 3, folder, QStringLiteral("plan"));
    QTimer::singleShot(0, [] {
        if (auto *g = qobject_cast<rf::GifOptionsDialog *>(rf::Ventanas::Find(QStringLiteral("fGif")))) {
            EXPECT_TRUE(g->cInterlaced()->isChecked());
            g->cTransparent()->click();
            g->command1_Click();
        }
    });
    EXPECT_TRUE(sv->image1_Click());
    const QImage gif(folder + QStringLiteral("/plan.gif"));
    ASSERT_EQ(gif.size(), page.size());
    if (!QStandardPaths::findExecutable(QStringLiteral("giftext")).isEmpty()) {
        const QByteArray info = Exec(QStringLiteral("giftext"), {folder + QStringLiteral("/plan.gif")});
        EXPECT_TRUE(info.contains("Image is Interlaced")) << info.toStdString();
        EXPECT_TRUE(info.contains("Transparency on: yes")) << info.toStdString();
    }

    // Tipo 1: `ht` for the path; the browser only when asked.
    for (bool abrir : {false, true}) {
        if (abrir)
            m_messages->answerMessage(rf::AnswerYes);  // replace the page of the first round
        sv = Sv(*f, 1, folder, QStringLiteral("plan"));
        QTimer::singleShot(0, [abrir] {
            if (auto *ht = qobject_cast<rf::HtmlOptionsDialog *>(rf::Ventanas::Find(QStringLiteral("ht")))) {
                ht->Text1()->setText(QStringLiteral("Mi <plan>"));
                ht->cOpenBrowser()->setChecked(abrir);
                ht->image3_Click();
            }
        });
        EXPECT_TRUE(sv->image1_Click());
        const QByteArray html = [&] {
            QFile file(folder + QStringLiteral("/plan.html"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        EXPECT_TRUE(html.contains("<title>Mi &lt;plan&gt;</title>"));
        EXPECT_EQ(html.count("position: absolute"), 3);
        EXPECT_EQ(opener.opened.size(), abrir ? 1 : 0);
    }
    EXPECT_EQ(opener.opened.value(0), QUrl::fromLocalFile(folder + QStringLiteral("/plan.html")));
    EXPECT_EQ(f->doc().HTitulo, QStringLiteral("Mi <plan>"));
    EXPECT_TRUE(f->doc().HFormatH);

    // Nothing of this went through the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    // The only question was the one about replacing the page.
    EXPECT_EQ(m_messages->log().size(), 1) << m_messages->log().value(1).text.toStdString();
}

TEST_F(ExportWindows, WordDocumentIsOpenedByTheDesktopOrSaysWhereItIs)
{
    auto f = Started();
    Boxes(*f);
    OpenerGuard opener(m_services);
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    const QString path = m_dir.filePath(QStringLiteral("esquema.odt"));
    EXPECT_EQ(f->ExportarWordArchivo(true, path), path);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(path));
    EXPECT_TRUE(Exec(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path}).contains("Pictures/page.png"));
    EXPECT_TRUE(m_messages->log().isEmpty());

    // `guardar` false: a new file, never the given path.
    // Nothing opens it: the message says where the file was written.
    opener.answer = false;
    const QString other = m_dir.filePath(QStringLiteral("no.odt"));
    const QString made = f->ExportarWordArchivo(false, other);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(made));
    QFile::remove(made);
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].text, modIdioma::LeerMensaje(QStringLiteral("nofileopen"))
                                             .replace(QLatin1String("%1"), QDir::toNativeSeparators(made)));
    // The file is written: a notice, not a box titled as an error.
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("nofileopentitle")));
    EXPECT_NE(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("c6")));
    EXPECT_EQ(m_messages->log()[0].style & 0x70, int(rf::MsgInformation));
    // A message that waits for nothing: it blocks no window.
    EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::Modeless);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));

    // A handler that starts and gives up later: the same message then.
    opener.answer = true;
    opener.givesUp = true;
    m_messages->clear();
    EXPECT_EQ(f->ExportarWordArchivo(true, path), path);
    EXPECT_TRUE(m_messages->log().isEmpty());
    ASSERT_TRUE(rf::test::WaitFor([&] { return m_messages->log().size() == 1; }));
    EXPECT_TRUE(m_messages->log()[0].text.contains(QDir::toNativeSeparators(path)));
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("nofileopentitle")));
    EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::Modeless);

    // Nothing written (the folder is not there): message 11 titled "c6",
    // and nothing is handed to the desktop.
    opener.givesUp = false;
    opener.opened.clear();
    m_messages->clear();
    m_messages->answerMessage(rf::AnswerOk);
    const QString nowhere = m_dir.filePath(QStringLiteral("no-such-folder/esquema.odt"));
    EXPECT_EQ(f->ExportarWordArchivo(true, nowhere), QString());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_TRUE(m_messages->log()[0].text.startsWith(modIdioma::LeerMensaje(11)));
    EXPECT_TRUE(m_messages->log()[0].text.contains(nowhere));
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("c6")));
    EXPECT_EQ(m_messages->log()[0].style & 0x70, int(rf::MsgCritical));
}

using rf::test::StandInDesktop;

// The keys still reach the page: Ctrl+W selects every box, Right moves
// each 45 twips.
void ExpectKeysMoveEveryBox(Form1 &f)
{
    std::vector<float> lefts;
    for (int i = 0; i <= f.doc().UBound(); ++i)
        lefts.push_back(f.doc().Box(i).Left);
    QTest::keyClick(f.windowHandle(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(f.windowHandle(), Qt::Key_Right);
    for (int i = 0; i <= f.doc().UBound(); ++i)
        EXPECT_EQ(f.doc().Box(i).Left, lefts[size_t(i)] + 45) << "box " << i;
}

// After an export the desktop's opener cannot open the file. Whether the
// desktop names a program for its type or none, the file goes to the
// opener, and when it gives up much later the notice then neither blocks
// the windows nor takes the keys meant for them. The desktop's programs
// are the system's own, as main() leaves them, with stand-ins in their
// place.
TEST_F(ExportWindows, ANoticeThatComesLateTakesNoInputMeantForTheWindows)
{
    auto f = Started();
    Boxes(*f);
    ASSERT_TRUE(rf::test::WaitFor([&] { return QGuiApplication::focusWindow() == f->windowHandle(); }));
    const QString path = m_dir.filePath(QStringLiteral("esquema.odt"));
    const QString notice = modIdioma::LeerMensaje(QStringLiteral("nofileopen"))
                               .replace(QLatin1String("%1"), QDir::toNativeSeparators(path));
    for (const QByteArray &program : {QByteArray(), QByteArray("slow.desktop")}) {
        SCOPED_TRACE(program.isEmpty() ? "no default program" : "a default program");
        m_messages->clear();
        StandInDesktop desktop(3, true, program);
        EXPECT_EQ(f->ExportarWordArchivo(true, path), path);
        ASSERT_TRUE(rf::test::WaitFor([&] { return desktop.OpenerStarted(); }));
        // The user goes on working while the opener tries.
        ExpectKeysMoveEveryBox(*f);
        EXPECT_TRUE(m_messages->log().isEmpty());
        desktop.Release();
        ASSERT_TRUE(rf::test::WaitFor([&] { return !m_messages->log().isEmpty(); }));
        ASSERT_EQ(m_messages->log().size(), 1);
        EXPECT_EQ(m_messages->log()[0].text, notice);
        EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::Modeless);
    }
    // The message box itself, as the program shows it.
    rf::ScopedMessageHandler shown(nullptr);
    {
        StandInDesktop desktop(3, true, "slow.desktop");
        EXPECT_EQ(f->ExportarWordArchivo(true, path), path);
        ASSERT_TRUE(rf::test::WaitFor([&] { return desktop.OpenerStarted(); }));
        desktop.Release();
        QPointer<QMessageBox> box;
        ASSERT_TRUE(rf::test::WaitFor([&] {
            box = f->findChild<QMessageBox *>(QStringLiteral("ModelessMessage"));
            return !box.isNull() && box->isVisible();
        }));
        EXPECT_EQ(box->text(), notice);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
        // Keys meant for the page reach it while the notice stands.
        ExpectKeysMoveEveryBox(*f);
        box->button(QMessageBox::Ok)->click();
        EXPECT_TRUE(rf::test::WaitFor([&] { return box.isNull(); }));
    }
}

// The web export's "show the page when done" says where the page is when
// nothing opens it.
TEST_F(ExportWindows, WebPageThatNothingOpensIsNamed)
{
    auto f = Started();
    Boxes(*f);
    OpenerGuard opener(m_services);
    opener.givesUp = true;
    const QString page = m_dir.filePath(QStringLiteral("web.html"));
    auto *ht = qobject_cast<rf::HtmlOptionsDialog *>(rf::Ventanas::Load(f->windowHost(), QStringLiteral("ht")));
    ASSERT_TRUE(ht);
    ht->setProperty("QueryPath", page);
    ht->cOpenBrowser()->setChecked(true);
    ht->image3_Click();
    ASSERT_TRUE(QFileInfo::exists(page));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(page));
    ASSERT_TRUE(rf::test::WaitFor([&] { return m_messages->log().size() == 1; }));
    EXPECT_EQ(m_messages->log()[0].text, modIdioma::LeerMensaje(QStringLiteral("nofileopen"))
                                             .replace(QLatin1String("%1"), QDir::toNativeSeparators(page)));
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("nofileopentitle")));
    EXPECT_EQ(m_messages->log()[0].style & 0x70, int(rf::MsgInformation));
    EXPECT_EQ(m_messages->log()[0].kind, rf::ScriptedMessages::Kind::Modeless);
}

// The named windows are registered again by every main window made; each
// window is made for the main window that asks for it, also after a later
// main window has gone.
TEST_F(ExportWindows, NamedWindowsAreMadeForTheWindowThatAsks)
{
    auto a = Started();
    auto b = Started();
    const char *names[] = {"sv", "jp", "fGif", "ht", "ps", "pr", "op", "ad", "st"};
    auto check = [&](Form1 &form, const char *name) {
        QPointer<QWidget> w = rf::Ventanas::Load(form.windowHost(), QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->parentWidget(), &form) << name;
        delete w.data();
    };
    for (const char *n : names) {
        check(*a, n);
        check(*b, n);
    }
    b.reset();
    for (const char *n : names)
        check(*a, n);
}

// The exports made with a window of their own: what they ask goes to the
// interface they were given (the busy pointer on and off around the work),
// and a file that cannot be written is told, the GIF under "Error".
TEST_F(ExportWindows, ExportsAskOnlyTheHostTheyWereGiven)
{
    auto f = Started();
    Boxes(*f);
    struct Host final : rf::ExportHost
    {
        explicit Host(rf::ExportHost &window) : m_window(window) {}
        QWidget *Window() override { return &owner; }
        const rf::FlattenHost &Flatten() override { return m_window.Flatten(); }
        void HourGlass(bool on) override { busy << on; }
        void Ayuda(const QString &, bool) override {}
        std::optional<uint32_t> ElegirColor() override { return std::nullopt; }
        QWidget *LoadWindow(const QString &, QWidget *) override { return nullptr; }
        QWidget *ShowWindow(const QString &, int, QWidget *) override { return nullptr; }
        void AbrirEnEscritorio(const QString &, std::function<void()> nadaAbrio) override { nadaAbrio(); }
        QWidget owner;
        QList<bool> busy;
        rf::ExportHost &m_window;
    } host(f->windowHost().Exports());
    rf::Exportaciones exports(f->doc(), host);
    const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/x"));

    exports.GuardarJPG(missing + QStringLiteral(".jpg"), 80, QStringLiteral("2x2"), false, QString());
    EXPECT_EQ(host.busy, (QList<bool>{true, false}));
    ASSERT_EQ(m_messages->log().size(), 1);
    const QString jpgError =
        modIdioma::LeerMensaje(QStringLiteral("jpgerror")).replace(QLatin1String("%1"), missing + QStringLiteral(".jpg"));
    EXPECT_TRUE(m_messages->log()[0].text.startsWith(jpgError));
    EXPECT_EQ(m_messages->log()[0].style, rf::MsgCritical);

    host.busy.clear();
    EXPECT_FALSE(exports.GuardarGIF2Archivo(missing + QStringLiteral(".gif")));
    EXPECT_EQ(host.busy, (QList<bool>{true, false}));
    ASSERT_EQ(m_messages->log().size(), 2);
    EXPECT_TRUE(m_messages->log()[1].text.startsWith(modIdioma::LeerMensaje(QStringLiteral("giferror"))));
    EXPECT_EQ(m_messages->log()[1].title, QStringLiteral("Error"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("no"))));
}

TEST_F(ExportWindows, WebPageInChromiumShowsEachBoxWhereTheFlattenedPageHasIt)
{
    QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
    auto f = Started();
    Boxes(*f);
    f->doc().HTitulo = QStringLiteral("x");
    f->doc().HTamano = QStringLiteral("h2");
    f->doc().HFondoColor = QStringLiteral("FFFFFF");
    f->doc().HTituloColor = QStringLiteral("000000");
    f->doc().HFormatH = true;
    const QString page = m_dir.filePath(QStringLiteral("pagina.html"));
    f->GuardarHTML(page);
    ASSERT_TRUE(QFileInfo::exists(page));
    ASSERT_TRUE(f->GuardarBitmap(QString::fromLatin1(rf::kNoSave)));
    const QImage flat = f->FlattenHost().PageImage();

    QTemporaryDir profile;
    const QString shot = m_dir.filePath(QStringLiteral("shot.png"));
    int code = 0;
    const QByteArray out = Exec(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                           QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                                           QStringLiteral("--disable-background-networking"),
                                           QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                                           QStringLiteral("--hide-scrollbars"), QStringLiteral("--force-device-scale-factor=1"),
                                           QStringLiteral("--user-data-dir=") + profile.path(),
                                           QStringLiteral("--screenshot=") + shot, QStringLiteral("--window-size=800,700"),
                                           QUrl::fromLocalFile(page).toString()},
                                &code);
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull()) << out.toStdString();
    for (int i = 0; i <= f->doc().UBound(); ++i) {
        const rf::BoxData &b = f->doc().Box(i);
        // Inside the box, away from where a caption would start.
        const QPoint p(int(b.Left / 15) + int(b.Width / 15) - 6, int(b.Top / 15) + int(b.Height / 15) - 6);
        const QColor seen = screen.pixelColor(p);
        const QColor want = flat.pixelColor(p);
        SCOPED_TRACE(i);
        EXPECT_LE(std::abs(seen.red() - want.red()), 2);
        EXPECT_LE(std::abs(seen.green() - want.green()), 2);
        EXPECT_LE(std::abs(seen.blue() - want.blue()), 2);
        const QColor box((b.BackColor) & 0xFF, (b.BackColor >> 8) & 0xFF, (b.BackColor >> 16) & 0xFF);
        EXPECT_EQ(seen.rgb() & 0xFFFFFF, box.rgb() & 0xFFFFFF);
    }
}

// The Escape key in an export's picture wait ends the waiting at once, as
// its cancel button does: the export goes on without the picture not read
// yet, as the page does (neither the picture nor the placeholder), and a
// later redraw reads it. (Escape hid the wait window while the waiting went
// on unseen, and the picture went into the export once it was read.)
TEST_F(ExportWindows, EscapeInAnExportsPictureWaitLeavesTheUnreadPictureOut)
{
    // A helper that never answers: only the Escape key ends the waiting, and
    // the program's limit for an answer is longer than the test.
    const QString helper = rf::test::StandInHelper(m_dir, "lento", "cat >/dev/null; exec sleep 600");
    ASSERT_FALSE(helper.isEmpty());
    const rf::test::ScopedRestore limit = rf::test::TimeLimitForHeldHelpers();
    rf::pictures::SetPictureDecoderProgram(helper);
    globalImage::ClearPictureCache();
    const rf::test::ScopedRestore restore([] {
        rf::pictures::SetPictureDecoderProgram(QString());
        globalImage::ClearPictureCache();
    });
    auto f = Started();
    rf::BoxData &b = f->doc().MutableBox(0);
    b.UsePicture = true;
    b.PicArray = QByteArray("8BPS") + QByteArray(60, '\x01');  // no Qt reader takes it
    b.PictureName = QStringLiteral("foto.psd");
    b.Left = 600;
    b.Top = 600;
    b.Width = 1500;
    b.Height = 1500;
    f->doc().NotifyBoxReplaced(0);

    int escapes = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&escapes] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *wait = qobject_cast<QProgressDialog *>(w); wait && wait->isVisible()) {
                ++escapes;
                QTest::keyClick(wait, Qt::Key_Escape);
            }
        }
    });
    poll.start();
    rf::SaveDialog *sv = Sv(*f, 2, m_dir.path(), QStringLiteral("foto"));
    ASSERT_TRUE(sv);
    EXPECT_TRUE(sv->image1_Click());
    poll.stop();
    EXPECT_GE(escapes, 1);
    const QImage bmp(m_dir.filePath(QStringLiteral("foto.bmp")));
    ASSERT_FALSE(bmp.isNull());
    int green = 0, red = 0;
    for (int y = 40; y < 140; ++y) {
        for (int x = 40; x < 140; ++x) {
            green += bmp.pixel(x, y) == qRgb(0, 255, 0);
            red += bmp.pixel(x, y) == qRgb(255, 0, 0);
        }
    }
    EXPECT_EQ(green, 0);
    EXPECT_EQ(red, 0);
}
