// Start-up, layout, scrolling and exit of the main window.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/box_edit_dialog.h"
#include "controls/tab_strip.h"
#include "app/menu_styles.h"
#include "app/page_widget.h"
#include "windows/language_chooser.h"
#include "app/ventanas.h"
#include "model/idioma.h"
#include "docfile/document_file.h"
#include "docfile/recent_files.h"
#include "model/settings.h"
#include "docfile/undo.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"
#include "app/startup.h"
#include "app/toolbar.h"
#include "model/document_convert.h"
#include "platform/file_association.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"
#include "tests/support/window_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QSysInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList LogLines()
{
    QFile f(Form1::LogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(f.readAll());
    QStringList lines = all.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

const QStringList kRedrawLines = {
    QStringLiteral("redraw_before"),  QStringLiteral("redraw_shadows"), QStringLiteral("redraw_lines"),
    QStringLiteral("redraw_arrows"),  QStringLiteral("redraw_borders"), QStringLiteral("redraw_images"),
};

int MessagesWithText(const rf::ScriptedMessages &m, const QString &text)
{
    int n = 0;
    for (const auto &r : m.log())
        if (r.kind == rf::ScriptedMessages::Kind::Message && r.text == text)
            ++n;
    return n;
}

} // namespace

using Startup = FormFixture;


namespace {

// Answers the language chooser of a first run as soon as it shows: `choose`
// (when given) acts in it first, then "Usar mi idioma" closes it.
void AnswerLanguageChooser(QTimer &timer, const std::function<void(rf::LanguageChooser &)> &choose = {})
{
    QObject::connect(&timer, &QTimer::timeout, [&timer, choose] {
        auto *lG = qobject_cast<rf::LanguageChooser *>(rf::Ventanas::Find(QStringLiteral("lG")));
        if (!lG || !lG->isVisible())
            return;
        timer.stop();
        if (choose)
            choose(*lG);
        lG->aceptar()->click();
    });
    timer.start(5);
}

// Writes a document whose box 0 carries `caption`; false when it cannot.
bool WriteDocument(const QString &path, const QString &caption)
{
    rf::Document d;
    d.MutableBox(0).Caption = caption;
    return rf::GuardarEsquema(d, path, false, {});
}

// The box window, opened as the user opens it: a right press on box 0.
BoxEditDialog *OpenBoxWindow(Form1 &f)
{
    PageWidget *page = f.cont();
    const QPoint onBox = f.cuadro(0)->pos() + QPoint(10, 10);
    QTest::mousePress(page, Qt::RightButton, {}, onBox);
    QTest::mouseRelease(page, Qt::RightButton, {}, onBox);
    return qobject_cast<BoxEditDialog *>(rf::Ventanas::Find(QStringLiteral("tx")));
}

} // namespace

TEST_F(Startup, LogListsTheStagesInOrderAndAPreviousLogIsGone)
{
    {
        QFile old(Form1::LogPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stale line\r\n");
    }
    auto f = Started();
    QStringList expected = {QStringLiteral("appstart"), QStringLiteral("menuselected"),
                            QStringLiteral("getfonts"), QStringLiteral("resetdefault"),
                            QStringLiteral("magneticed")};
    expected += kRedrawLines;  // the first redraw runs before its own line
    expected << QStringLiteral("firstredraw");
    EXPECT_EQ(LogLines(), expected);
    // Each line ends in CR LF.
    QFile raw(Form1::LogPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith("appstart\r\nmenuselected\r\n"));

    // A later redraw appends its own lines.
    f->RedibujarTodo();
    EXPECT_EQ(LogLines().mid(expected.size()), kRedrawLines);
}

// A log left under another letter case is the one emptied, and the new
// lines go to the usual name beside it.
TEST_F(Startup, APreviousLogInAnotherLetterCaseIsEmptiedAndTheLinesGoToTheUsualName)
{
    const QString folder = QFileInfo(Form1::LogPath()).path();
    const QString upper = folder + QStringLiteral("/RAMIFLOXIA.LOG");
    {
        QFile old(upper);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stale line\r\n");
    }
    auto f = Started();
    EXPECT_FALSE(QFileInfo::exists(upper));
    const QString usual = folder + QStringLiteral("/ramifloxia.log");
    ASSERT_TRUE(QFileInfo::exists(usual));
    EXPECT_EQ(Form1::LogPath(), usual);
    const QStringList lines = LogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("appstart"));
}

TEST_F(Startup, LogGoesToTheStateFolderWhenTheProgramFolderIsNotWritable)
{
    // A program folder that cannot be created or written, whatever the rights.
    QFile blocker(m_prog.path() + QStringLiteral("/afile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString prog = blocker.fileName() + QStringLiteral("/prog");
    setenv("RAMIFLOXIA_PROGRAM_DIR", prog.toLocal8Bit().constData(), 1);
    ASSERT_FALSE(rf::Paths::isWritableFolder(prog));
    auto f = Started();
    EXPECT_TRUE(Form1::LogPath().startsWith(rf::Paths::stateFolder()));
    const QStringList lines = LogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("appstart"));
    EXPECT_EQ(lines.last(), QStringLiteral("firstredraw"));
    QFile::remove(Form1::LogPath());
}

TEST_F(Startup, ALogThatCannotBeWrittenStopsNothing)
{
    QFile blocker(m_prog.path() + QStringLiteral("/afile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setenv("RAMIFLOXIA_PROGRAM_DIR", (blocker.fileName() + QStringLiteral("/prog")).toLocal8Bit().constData(), 1);
    const auto state = rf::test::ScopedEnv("XDG_STATE_HOME", (blocker.fileName() + QStringLiteral("/state")).toLocal8Bit());
    {
        auto f = Started();
        EXPECT_FALSE(QFile::exists(Form1::LogPath()));
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->doc().NivelUndo, 1);  // the first redraw ran to its end
        f->doc().MutableBox(0).Left += 150;
        f->RedibujarTodo();
        EXPECT_EQ(f->doc().NivelUndo, 2);
    }
}

// Between lines the log is looked at again: a log removed is made anew, one
// replaced by a FIFO (or by a link that leads nowhere) takes no line and
// holds nothing, and a new file in its place gets the next lines.
TEST_F(Startup, LaterLinesFollowWhatTheLogPathNamesNow)
{
    auto f = Started();
    const QString path = Form1::LogPath();
    ASSERT_FALSE(LogLines().isEmpty());

    ASSERT_TRUE(QFile::remove(path));
    f->Logd(QStringLiteral("after removal"));
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("after removal")});

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    f->Logd(QStringLiteral("into a fifo"));  // returns: nothing reads the FIFO
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(path + QStringLiteral(".missing"), path));
    f->Logd(QStringLiteral("through a dangling link"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".missing")));
    ASSERT_TRUE(QFile::remove(path));

    {
        QFile fresh(path);
        ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
        fresh.write("fresh\r\n");
    }
    f->Logd(QStringLiteral("next"));
    f->Logd(QStringLiteral("and next"));
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("fresh"), QStringLiteral("next"), QStringLiteral("and next")}));
}

TEST_F(Startup, WindowShowsThePageWithBox0AndItsControls)
{
    auto f = Started();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ramifloxia 5"));
    auto *cont = qobject_cast<PageWidget *>(rf::Dispatch::findChild(f.get(), QStringLiteral("cont")));
    ASSERT_NE(cont, nullptr);
    EXPECT_TRUE(cont->isVisible());
    auto *box = qobject_cast<qzmBox *>(rf::Dispatch::findChild(f.get(), QStringLiteral("cuadro"), 0));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(cont->findChildren<qzmBox *>().contains(box)) << "box 0 is not held under the page";
    EXPECT_EQ(cont->BoxOrder().front(), box);
    EXPECT_TRUE(box->isVisible());
    for (const char *name : {"lista", "cuadrosel", "file", "vs", "hs", "toolbar", "tool(0)", "tool(17)",
                             "sizeg", "progreso", "icn", "pictemp", "mArchivo", "mPantallaCompleta"})
        EXPECT_NE(rf::Dispatch::findChild(f.get(), QString::fromLatin1(name)), nullptr) << name;
    for (const char *t : {"TimerFlash", "CursorCheck", "CopiaSeguridad"})
        EXPECT_TRUE(f->timer(QString::fromLatin1(t))->isActive()) << t;
    EXPECT_FALSE(f->timer(QStringLiteral("DocDrag"))->isActive());
    EXPECT_EQ(f->timer(QStringLiteral("CopiaSeguridad"))->interval(), 60000);

    // Default page and the page directly under the tool bar.
    EXPECT_EQ(cont->size(), QSize(569, 473));  // 8535 x 7095 twips
    EXPECT_FLOAT_EQ(f->AlturaBarras(), 480);
    EXPECT_EQ(cont->pos(), QPoint(0, 32));
    EXPECT_EQ(f->cuadroselBox()->text(), QStringLiteral("0"));
    EXPECT_EQ(f->MousePointer(), Form1::PunteroCustom);
    // The size grip keeps its design tool tip in every language.
    EXPECT_EQ(f->sizeg()->toolTip(), QStringLiteral("Arrastrar para redimensionar el documento"));

    // Box 0 as ResetDefault leaves it, painted over the page.
    const rf::BoxData &b = f->doc().Box(0);
    EXPECT_EQ(b.BackColor, 0x9AE3FC);  // RGB(252, 227, 154)
    const QImage face = box->Composed();
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), QColor(252, 227, 154));
    // A rounded box shows the page in its four corners and its colour
    // everywhere along its middle lines (the shape was painted whole, also
    // before the window was first shown).
    const int w = face.width(), h = face.height();
    // (the page's background, or the box's shadow at the lower right).
    for (QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_NE(face.pixelColor(p), QColor(252, 227, 154)) << p.x() << "," << p.y();
    EXPECT_EQ(face.pixelColor(0, 0), cont->Image().pixelColor(0, 0));
    for (QPoint p : {QPoint(w - 2, h / 2), QPoint(w / 2, h - 2), QPoint(1, h / 2), QPoint(w / 2, 1)})
        EXPECT_EQ(face.pixelColor(p), QColor(252, 227, 154)) << p.x() << "," << p.y();
    EXPECT_EQ(cont->Image().size(), cont->size());
    // The shape was painted on the page under the box.
    EXPECT_EQ(cont->Image().pixelColor(box->x() + box->width() / 2, box->y() + box->height() / 2),
              QColor(252, 227, 154));
}

TEST_F(Startup, BoxGeometryComesFromTheModelInTwips)
{
    auto f = Started();
    qzmBox *box = f->cuadro(0);
    struct Case
    {
        float left, top, width, height;
        QRect px;
    } cases[] = {
        {120, 120, 1575, 615, QRect(8, 8, 105, 41)},
        {337.5f, 562.5f, 1000, 7.5f * 15, QRect(22, 38, 67, 8)},  // halves go to even
        {0, 0, 22.5f * 15, 23.5f * 15, QRect(0, 0, 22, 24)},
    };
    for (const Case &c : cases) {
        f->doc().SetBoxValue(0, rf::BoxProp::Left, c.left);
        f->doc().SetBoxValue(0, rf::BoxProp::Top, c.top);
        f->doc().SetBoxValue(0, rf::BoxProp::Width, c.width);
        f->doc().SetBoxValue(0, rf::BoxProp::Height, c.height);
        EXPECT_EQ(box->geometry(), c.px) << c.left << "," << c.top;
        // The widget is never read back: the model keeps the exact twips.
        EXPECT_FLOAT_EQ(box->Left(), c.left);
        EXPECT_FLOAT_EQ(box->Width(), c.width);
    }
    // Moving without resizing does not repaint; resizing does.
    const int before = box->PaintCount();
    box->setLeft(300);
    EXPECT_EQ(box->PaintCount(), before);
    box->setWidth(2000);
    EXPECT_EQ(box->PaintCount(), before + 1);
    box->Move(45, 45, 2000, 600);
    EXPECT_EQ(box->geometry(), QRect(3, 3, 133, 40));
}

TEST_F(Startup, DispatcherReachesForm1MembersWithoutRegardToCase)
{
    auto f = Started();
    using rf::Dispatch;
    EXPECT_EQ(Dispatch::get(f.get(), QStringLiteral("dosh")).toBool(), true);
    Dispatch::set(f.get(), QStringLiteral("TIPOLINEA"), QStringLiteral("3"));
    EXPECT_EQ(f->doc().TipoLinea, 3);
    Dispatch::set(f.get(), QStringLiteral("GridX"), 300);
    EXPECT_EQ(f->doc().GridX, 300);
    EXPECT_EQ(Dispatch::call(f.get(), QStringLiteral("masclaro"), {0x102030, 0xF0}).toInt(), 0xFFFFFF);
    EXPECT_EQ(Dispatch::call(f.get(), QStringLiteral("MASOSCURO"), {0x102030, 0x18}).toInt(), 0x000818);

    const int undo = f->doc().NivelUndo;
    Dispatch::call(f.get(), QStringLiteral("redibujartodo"));
    EXPECT_EQ(f->doc().NivelUndo, undo + 1);
    Dispatch::call(f.get(), QStringLiteral("RedibujarTodo"), {QVariant(), false, 99, false});
    EXPECT_EQ(f->doc().NivelUndo, undo + 1);

    Dispatch::call(f.get(), QStringLiteral("perfilsh"), {true});
    EXPECT_EQ(f->doc().ShProf, 120);

    // A box, reached through the control array, and its properties.
    QObject *box = Dispatch::call(f.get(), QStringLiteral("CUADRO"), {0}).value<QObject *>();
    ASSERT_NE(box, nullptr);
    Dispatch::set(box, QStringLiteral("caption"), QStringLiteral("Hola"));
    EXPECT_EQ(f->doc().Box(0).Caption, QStringLiteral("Hola"));
    Dispatch::set(box, QStringLiteral("width"), QStringLiteral("3000"));
    EXPECT_FLOAT_EQ(f->doc().Box(0).Width, 3000);
    EXPECT_EQ(Dispatch::call(f.get(), QStringLiteral("damecentro"), {QVariant::fromValue(box), true}).toDouble(),
              f->doc().Box(0).Left + 1500);

    // The current box field only takes an existing box.
    QObject *sel = Dispatch::findChild(f.get(), QStringLiteral("cuadrosel"));
    Dispatch::set(sel, QStringLiteral("Text"), QStringLiteral("7"));
    EXPECT_EQ(f->doc().cuadrosel(), 0);
    EXPECT_EQ(Dispatch::get(sel, QStringLiteral("text")).toString(), QStringLiteral("0"));

    rf::DispatchError err;
    EXPECT_FALSE(Dispatch::tryCall(f.get(), QStringLiteral("NoSuchMember"), {}, &err));
    EXPECT_EQ(err.number, 438);
}

TEST_F(Startup, OrderlyExitAsksOnceAndWritesRunningZero)
{
    auto f = Started();
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("1"));
    const QString question = modIdioma::LeerMensaje(1);

    // No: the window and the diagram stay.
    m_messages->answerMessage(rf::AnswerNo);
    f->doc().SetBoxValue(0, rf::BoxProp::Caption, QStringLiteral("kept"));
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->doc().Box(0).Caption, QStringLiteral("kept"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("1"));

    // Yes: the exit sequence runs and the question is not asked again.
    m_messages->answerMessage(rf::AnswerYes);
    f->doc().UltimaRuta = QStringLiteral("/some/folder");
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(MessagesWithText(*m_messages, question), 2);
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("0"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("LastPath")), QStringLiteral("/some/folder"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("wstate")), QStringLiteral("0"));
    EXPECT_FALSE(f->timer(QStringLiteral("CopiaSeguridad"))->isActive());
    EXPECT_FALSE(f->HasCCont());
}

TEST_F(Startup, ExitThroughTheByNameCloseRequest)
{
    auto f = Started();
    m_messages->answerMessage(rf::AnswerYes);
    EXPECT_EQ(rf::Dispatch::call(f.get(), QStringLiteral("form_queryunload"), {0, 0}).toInt(), 0);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(MessagesWithText(*m_messages, modIdioma::LeerMensaje(1)), 1);
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("0"));
}

TEST_F(Startup, FirstRunShowsItsDialogsInOrderAndSetsTheLastPath)
{
    rf::UserSettings::remove(QStringLiteral("Main"), QStringLiteral("FirstTime"));
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("wstate"), QStringLiteral("2"));
    std::vector<QString> calls;
    auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
    // The language chooser comes first, modal; "Usar mi idioma" closes it.
    QTimer chooser;
    AnswerLanguageChooser(chooser, [&](rf::LanguageChooser &) { calls.push_back(QStringLiteral("lG")); });
    const QString desktopEntry = rf::CAssociate::DataHome() + QStringLiteral("/applications/ramifloxia.desktop");
    QFile::remove(desktopEntry);
    m_messages->answerMessage(rf::AnswerYes).answerMessage(rf::AnswerOk);
    f->Show();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], QStringLiteral("lG"));
    // Yes registered the document type.
    EXPECT_TRUE(QFile::exists(desktopEntry));
    const auto &log = m_messages->log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].text, modIdioma::LeerMensaje(21));
    EXPECT_EQ(log[0].title, modIdioma::LeerMensaje(QStringLiteral("c1")));
    EXPECT_EQ(log[0].style, rf::MsgYesNo | rf::MsgInformation);
    EXPECT_EQ(log[1].text, modIdioma::LeerMensaje(22) + modIdioma::LeerMensaje(QStringLiteral("22a"))
                               + modIdioma::LeerMensaje(QStringLiteral("22b")));
    EXPECT_EQ(log[1].title, modIdioma::LeerMensaje(QStringLiteral("c2")));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("FirstTime")), QStringLiteral("0"));
    EXPECT_EQ(f->doc().UltimaRuta, rf::Paths::programFolder());
    // The window state of an earlier run is not restored on the first run.
    EXPECT_FALSE(f->windowState() & Qt::WindowMaximized);
}

// The welcome of the first run, in the language chosen at its start, says
// how a box's text is written, and that is how it is written: a press on a
// box with the right button opens the window whose title and text tab the
// welcome names; typing on a box changes no caption.
TEST_F(Startup, TheWelcomeSaysHowTheTextOfABoxIsWritten)
{
    for (const char *language : {"English", "español"}) {
        SCOPED_TRACE(language);
        rf::UserSettings::remove(QStringLiteral("Main"), QStringLiteral("FirstTime"));
        auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
        QTimer chooser;
        AnswerLanguageChooser(chooser, [language](rf::LanguageChooser &lG) {
            auto *list = lG.findChild<QListWidget *>(QStringLiteral("idiomas"));
            const QList<QListWidgetItem *> found = list->findItems(QString::fromUtf8(language), Qt::MatchExactly);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
        });
        m_messages->clear();
        m_messages->answerMessage(rf::AnswerNo).answerMessage(rf::AnswerOk);
        f->Show();
        ASSERT_EQ(modIdioma::IdiomaActual, QString::fromUtf8(language) + QStringLiteral(".ini"));
        ASSERT_EQ(m_messages->log().size(), 2);
        const QString welcome = m_messages->log()[1].text;

        BoxEditDialog *tx = OpenBoxWindow(*f);
        ASSERT_NE(tx, nullptr);
        EXPECT_TRUE(welcome.contains(QLatin1Char('"') + tx->windowTitle() + QLatin1Char('"')))
            << welcome.toStdString() << " / " << tx->windowTitle().toStdString();
        EXPECT_TRUE(welcome.contains(QLatin1Char('"') + tx->ctabs()->Caption(1) + QLatin1Char('"')))
            << tx->ctabs()->Caption(1).toStdString();
        delete tx;

        const QString caption = f->doc().Box(0).Caption;
        QTest::keyClicks(f->cont(), QStringLiteral("xy"));
        EXPECT_EQ(f->doc().Box(0).Caption, caption);
        f.reset();
    }
}

namespace {

// Left and Top of every box.
std::vector<QPointF> BoxPlaces(const rf::Document &d)
{
    std::vector<QPointF> places;
    for (int i = 0; i <= d.UBound(); ++i)
        places.emplace_back(d.Box(i).Left, d.Box(i).Top);
    return places;
}

// A document of two boxes side by side, written in `dir`.
QString TwoBoxes(const QTemporaryDir &dir)
{
    rf::Document d;
    const int b = d.AddBoxFromBox0();
    d.SetBoxValue(b, rf::BoxProp::Left, 2400);
    d.SetBoxValue(b, rf::BoxProp::Top, 1200);
    const QString path = dir.filePath(QStringLiteral("two.qzm"));
    return rf::GuardarEsquema(d, path, false, {}) ? path : QString();
}

// Keys as the window system hands them to the active window: they go to
// whatever control of the window has the keyboard focus.
void PressKeys(Form1 &f, const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> &keys)
{
    for (const auto &k : keys)
        QTest::keyClick(f.windowHandle(), k.first, k.second);
}

// `window` has the keys (a tool window it owns counting as another one).
bool HasTheKeys(QWidget &window)
{
    return rf::test::WaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); });
}

// Activates `window` as the window manager does when the user goes to it.
bool Activate(QWidget &window)
{
    window.activateWindow();
    return HasTheKeys(window);
}

// The page has the keys: Ctrl+W selects every box; Right and Down move each
// 45 twips, at once.
void ExpectArrowKeysMoveEveryBox(Form1 &f)
{
    ASSERT_TRUE(HasTheKeys(f));
    EXPECT_EQ(QApplication::focusWidget(), f.cont());
    const std::vector<QPointF> before = BoxPlaces(f.doc());
    ASSERT_GE(before.size(), 2u);
    PressKeys(f, {{Qt::Key_W, Qt::ControlModifier}, {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}});
    const std::vector<QPointF> after = BoxPlaces(f.doc());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i] + QPointF(45, 45)) << "box " << i;
}

}  // namespace

// The arrow keys act on the selected boxes as soon as the window shows,
// after an ordinary start and after the windows of a first start, without
// a click on the page first: the page has the keys, as the first control of
// a window has them when it shows.
TEST_F(Startup, ArrowKeysMoveTheSelectedBoxesAsSoonAsTheWindowShows)
{
    QTemporaryDir dir;
    const QString twoBoxes = TwoBoxes(dir);
    ASSERT_FALSE(twoBoxes.isEmpty());
    for (bool firstStart : {false, true}) {
        SCOPED_TRACE(firstStart ? "first start" : "ordinary start");
        m_messages->clear();
        std::unique_ptr<Form1> f;
        QTimer chooser;
        if (firstStart) {
            rf::UserSettings::remove(QStringLiteral("Main"), QStringLiteral("FirstTime"));
            f = std::make_unique<Form1>(rf::test::WithoutPlugins());
            AnswerLanguageChooser(chooser);
            m_messages->answerMessage(rf::AnswerNo).answerMessage(rf::AnswerOk);
            // The document is opened at the start, as from the command line.
            f->setCommandLine(twoBoxes);
            f->Show();
            ASSERT_FALSE(chooser.isActive());  // the language window came and went
            ASSERT_EQ(m_messages->log().size(), 2);
        } else {
            f = Started(twoBoxes);
        }
        ExpectArrowKeysMoveEveryBox(*f);
    }
}

// A window of ours that closes over the main window gives the keys back to
// the page, wherever in the main window they were before it opened.
TEST_F(Startup, AWindowThatClosesOverTheMainWindowGivesTheKeysToThePage)
{
    QTemporaryDir dir;
    auto f = Started(TwoBoxes(dir));
    ASSERT_EQ(f->doc().UBound(), 1);
    ASSERT_TRUE(HasTheKeys(*f));
    // The keys are in the current-box field of the tool bar.
    QTest::mouseClick(f->cuadroselBox(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f->cuadroselBox());
    // The box window, opened by a right press on a box, takes the keys.
    BoxEditDialog *tx = OpenBoxWindow(*f);
    ASSERT_NE(tx, nullptr);
    ASSERT_TRUE(Activate(*tx));
    f->cuadroselBox()->setFocus();  // where the keys were in the main window
    tx->image2_Click();  // "Cancelar"
    // The window manager activates the window below.
    ASSERT_TRUE(Activate(*f));
    ExpectArrowKeysMoveEveryBox(*f);

    // Leaving the main window for another window of ours that stays open
    // and coming back keeps the keys where they were.
    QTest::mouseClick(f->cuadroselBox(), Qt::LeftButton);
    tx = OpenBoxWindow(*f);
    ASSERT_NE(tx, nullptr);
    ASSERT_TRUE(Activate(*tx));
    f->cuadroselBox()->setFocus();
    ASSERT_TRUE(Activate(*f));
    EXPECT_EQ(QApplication::focusWidget(), f->cuadroselBox());
    delete tx;

    // A menu of the window, opened and closed, leaves them there too.
    QMenu *menu = f->MenuItem(QStringLiteral("mArchivo"))->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(f->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(rf::test::WaitFor([&] { return QGuiApplication::focusWindow() == menu->windowHandle(); }));
    menu->close();
    ASSERT_TRUE(Activate(*f));
    EXPECT_EQ(QApplication::focusWidget(), f->cuadroselBox());
}

TEST_F(Startup, LaterRunRestoresTheWindowState)
{
    struct Case
    {
        const char *stored;
        Qt::WindowStates state;
    } cases[] = {{"2", Qt::WindowMaximized}, {"1", Qt::WindowMinimized}, {"0", Qt::WindowNoState},
                 {"7", Qt::WindowNoState}, {"x", Qt::WindowNoState}};
    for (const Case &c : cases) {
        rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("wstate"), QString::fromLatin1(c.stored));
        auto f = Started();
        EXPECT_EQ(f->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), c.state) << c.stored;
    }
    EXPECT_TRUE(m_messages->log().isEmpty());
}

TEST_F(Startup, CommandLineDocumentIsOpenedWithoutItsQuotes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("my docs"))));
    const QString path = dir.filePath(QStringLiteral("my docs/a b.qzm"));
    ASSERT_TRUE(WriteDocument(path, QStringLiteral("from the command line")));
    struct Case
    {
        QString cmd;
        bool opens;
    } cases[] = {
        {QLatin1Char('"') + path + QLatin1Char('"'), true},
        {path, true},
        {QStringLiteral("\"\""), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
        f->setCommandLine(c.cmd);
        f->Show();
        EXPECT_EQ(f->doc().Box(0).Caption == QStringLiteral("from the command line"), c.opens)
            << c.cmd.toStdString();
        EXPECT_EQ(f->doc().NombreActual, c.opens ? path : QString()) << c.cmd.toStdString();
    }
}

TEST_F(Startup, AFailingServiceIsShownAndStartUpGoesOn)
{
    struct Services : WindowWithoutPlugins
    {
        void ComprobarPlugins(Form1 &) override { throw std::runtime_error("cannot read the plug-ins"); }
        void ComprobarPlugins2(Form1 &) override { plugins2 = true; }
        bool plugins2 = false;
    } services;
    auto f = std::make_unique<Form1>(services);
    f->Show();
    EXPECT_TRUE(services.plugins2);
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(m_messages->log()[0].text, QStringLiteral("cannot read the plug-ins"));
    EXPECT_EQ(m_messages->log()[0].title, modIdioma::LeerMensaje(QStringLiteral("c6")));
}

TEST_F(Startup, UncleanEndRecoversTheBackupMovedAside)
{
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("1"));
    SetIni("misc", "recoveraftercrash", QStringLiteral("1"));
    ASSERT_TRUE(WriteDocument(Form1::BackupPath(), QStringLiteral("backup")));
    auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
    f->Show();
    EXPECT_EQ(f->doc().Box(0).Caption, QStringLiteral("backup"));
    EXPECT_FALSE(QFile::exists(Form1::BackupPath()));
    EXPECT_TRUE(QFile::exists(Form1::RecoveredBackupPath()));
    // The last word is the recovery notice (a font the copy names and this
    // machine lacks may be reported before it).
    ASSERT_FALSE(m_messages->log().isEmpty());
    EXPECT_EQ(m_messages->log().last().text, modIdioma::LeerMensaje(9));
    EXPECT_EQ(m_messages->log().last().title, modIdioma::LeerMensaje(QStringLiteral("c8")));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("1"));

    // The backup tick writes the new copy beside the recovered one.
    f->CopiaSeguridad_Timer();
    EXPECT_TRUE(QFile::exists(Form1::BackupPath()));
    EXPECT_TRUE(QFile::exists(Form1::RecoveredBackupPath()));
    EXPECT_TRUE(Form1::BackupPath().startsWith(rf::Paths::dataFolder()));
}

TEST_F(Startup, UncleanEndWithoutTheRecoverySettingKeepsTheBackupAsideAndSaysWhere)
{
    // Mends a loss: without recovery the old copy used to be overwritten by
    // the first backup tick of the next run.
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("1"));
    ASSERT_TRUE(WriteDocument(Form1::BackupPath(), QStringLiteral("backup")));
    auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
    f->Show();
    EXPECT_NE(f->doc().Box(0).Caption, QStringLiteral("backup"));
    const QString kept = Form1::RecoveredBackupPath();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFile::exists(kept));
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_TRUE(m_messages->log()[0].text.contains(kept));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("1"));
    // The next tick writes a new copy; the kept one stays as it was.
    f->CopiaSeguridad_Timer();
    EXPECT_TRUE(QFile::exists(Form1::BackupPath()));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(Startup, AnInstanceStartedWhileAnotherRunsLeavesItsFlagAndBackupAlone)
{
    rf::Instance::release();
    QLockFile other(rf::Paths::dataFolder() + QStringLiteral("/ramifloxia.lock"));
    ASSERT_TRUE(other.tryLock(0));
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("1"));
    SetIni("misc", "recoveraftercrash", QStringLiteral("1"));
    const QString firstsBackup = rf::Paths::dataFolder() + QStringLiteral("/CopiaSeguridad.qzm");
    ASSERT_TRUE(WriteDocument(firstsBackup, QStringLiteral("first instance")));
    {
        auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
        f->Show();
        // No "recovery" of the running instance's copy, and a copy of its own.
        EXPECT_NE(f->doc().Box(0).Caption, QStringLiteral("first instance"));
        EXPECT_NE(Form1::BackupPath(), firstsBackup);
        f->CopiaSeguridad_Timer();
        EXPECT_TRUE(QFile::exists(Form1::BackupPath()));
        EXPECT_EQ(rf::LeadingNumber(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running"))), 1);
        // A clean exit leaves the first instance's flag and copy alone.
        f->SalirWS();
        EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("Running")), QStringLiteral("1"));
        EXPECT_TRUE(QFile::exists(firstsBackup));
        f.release()->deleteLater();
    }
    other.unlock();
    rf::Instance::release();
    QFile::remove(firstsBackup);
}

namespace {

QString Data(const QString &name)
{
    return rf::Paths::dataFolder() + QLatin1Char('/') + name;
}

// The lock of a further instance whose process is gone (killed).
void DeadInstanceLock(const QString &name)
{
    QFile lock(Data(QStringLiteral("ramifloxia-") + name + QStringLiteral(".lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("2147483646\nramifloxia\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void RemoveKeptBackups()
{
    for (const QString &path : rf::KeptBackups())
        QFile::remove(path);
}

QString AllMessages(const rf::ScriptedMessages &m)
{
    QStringList texts;
    for (const auto &r : m.log())
        texts << r.text;
    return texts.join(QStringLiteral("\n--\n"));
}

} // namespace

TEST_F(Startup, EveryCopyOfTheInstancesThatEndedUncleanlyIsKeptAndNamed)
{
    // Mends a loss: the copy of a killed further instance was never named
    // and a later instance with the same process number wrote over it.
    const QString dead = QStringLiteral("4194301-0123456789abcdef");
    const QString live = QStringLiteral("4194302-fedcba9876543210");
    for (bool recovery : {false, true}) {
        SCOPED_TRACE(recovery ? "recovery on" : "recovery off");
        rf::Instance::release();
        RemoveKeptBackups();
        m_messages->clear();
        SetIni("misc", "recoveraftercrash", recovery ? QStringLiteral("1") : QStringLiteral("0"));
        // Both instances were killed: "Running" stayed 1, and the further
        // one's lock names a process that is gone.
        rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("1"));
        ASSERT_TRUE(WriteDocument(Data(QStringLiteral("CopiaSeguridad.qzm")), QStringLiteral("first")));
        const QString deadCopy = Data(QStringLiteral("CopiaSeguridad-") + dead + QStringLiteral(".qzm"));
        ASSERT_TRUE(WriteDocument(deadCopy, QStringLiteral("second")));
        const QByteArray secondBytes = Bytes(deadCopy);
        DeadInstanceLock(dead);
        // A further instance that still runs keeps its copy where it is.
        QLockFile running(Data(QStringLiteral("ramifloxia-") + live + QStringLiteral(".lock")));
        ASSERT_TRUE(running.tryLock(0));
        const QString liveCopy = Data(QStringLiteral("CopiaSeguridad-") + live + QStringLiteral(".qzm"));
        ASSERT_TRUE(WriteDocument(liveCopy, QStringLiteral("third")));

        auto f = Started();
        const QStringList kept = rf::KeptBackups();
        ASSERT_EQ(kept.size(), 2) << kept.join(QLatin1Char(' ')).toStdString();
        const QString firstKept = Form1::RecoveredBackupPath();
        ASSERT_TRUE(kept.contains(firstKept));
        const QString otherKept = kept[0] == firstKept ? kept[1] : kept[0];
        EXPECT_FALSE(QFileInfo::exists(deadCopy));
        EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("ramifloxia-") + dead + QStringLiteral(".lock"))));
        EXPECT_TRUE(QFileInfo::exists(liveCopy));
        EXPECT_EQ(Bytes(otherKept), secondBytes);

        const QString said = AllMessages(*m_messages);
        EXPECT_TRUE(said.contains(otherKept)) << said.toStdString();
        EXPECT_FALSE(said.contains(liveCopy)) << said.toStdString();
        if (recovery) {
            EXPECT_EQ(f->doc().Box(0).Caption, QStringLiteral("first"));
            EXPECT_TRUE(said.contains(modIdioma::LeerMensaje(9)));
        } else {
            EXPECT_NE(f->doc().Box(0).Caption, QStringLiteral("first"));
            EXPECT_TRUE(said.contains(firstKept)) << said.toStdString();
        }
        // No copies of earlier starts: nothing is asked.
        for (const auto &r : m_messages->log())
            EXPECT_NE(r.style & rf::MsgYesNo, rf::MsgYesNo) << r.text.toStdString();
        f.reset();
        running.unlock();
        QFile::remove(liveCopy);
    }
    RemoveKeptBackups();
    rf::Instance::release();
}

TEST_F(Startup, AFurtherInstanceNeverWritesOverACopyItFinds)
{
    // What a further instance of the same process number left behind.
    rf::Instance::release();
    QLockFile other(Data(QStringLiteral("ramifloxia.lock")));
    ASSERT_TRUE(other.tryLock(0));
    const QString earlier = Data(QStringLiteral("CopiaSeguridad-%1.qzm").arg(QApplication::applicationPid()));
    ASSERT_TRUE(WriteDocument(earlier, QStringLiteral("earlier")));
    const QByteArray before = Bytes(earlier);
    {
        auto f = Started();
        f->CopiaSeguridad_Timer();
        EXPECT_TRUE(QFileInfo::exists(Form1::BackupPath()));
        EXPECT_NE(Form1::BackupPath(), earlier);
        EXPECT_EQ(Bytes(earlier), before);
        f->SalirWS();
        f.release()->deleteLater();
    }
    other.unlock();
    rf::Instance::release();
    QFile::remove(earlier);
}

// Guards: a temporary file that a save killed in the middle left beside a
// document stayed there for good. The start removes those of its writer's
// pattern beside the files it keeps (the recent documents, the backup copy,
// the settings files) that no running writer holds, and nothing else.
TEST_F(Startup, TheStartRemovesWhatKilledSavesLeftBesideItsFiles)
{
    QTemporaryDir docs;
    const QString plan = docs.filePath(QStringLiteral("plan.qzm"));
    ASSERT_TRUE(WriteDocument(plan, QStringLiteral("plan")));
    rf::NuevoReciente(plan, QString());
    ASSERT_TRUE(QDir().mkpath(rf::Paths::dataFolder()));
    auto make = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("resto");
        return path;
    };
    const QStringList litter = {make(plan + QStringLiteral(".NOrDsv")),
                                make(Form1::BackupPath() + QStringLiteral(".kQzWpe")),
                                make(::SettingsFilePath() + QStringLiteral(".AbCdEf")),
                                make(rf::UserSettings::fileName() + QStringLiteral(".XyZabc"))};
    const QStringList kept = {make(plan + QStringLiteral(".bak")), make(plan + QStringLiteral(".NOrDs1")),
                              make(docs.filePath(QStringLiteral("otro.qzm.NOrDsv"))),
                              make(plan + QStringLiteral(".backup"))};
    const QString held = make(plan + QStringLiteral(".ToMado"));
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);  // as a running writer holds its file
    {
        auto f = Started();
        for (const QString &path : litter)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        for (const QString &path : kept)
            EXPECT_EQ(Bytes(path), QByteArray("resto")) << path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(held));
    }
    ::close(holder);
}

TEST_F(Startup, CopiesKeptAtEarlierStartsAreDeletedOnlyWhenTheUserSaysSo)
{
    const QStringList older = {Data(QStringLiteral("CopiaSeguridad-20200101-000000.qzm")),
                               Data(QStringLiteral("CopiaSeguridad-20200101-000000-2.qzm"))};
    for (int answer : {rf::AnswerNo, rf::AnswerYes}) {
        SCOPED_TRACE(answer);
        rf::Instance::release();
        RemoveKeptBackups();
        m_messages->clear();
        for (const QString &path : older)
            ASSERT_TRUE(WriteDocument(path, QStringLiteral("older")));
        rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("Running"), QStringLiteral("1"));
        ASSERT_TRUE(WriteDocument(Data(QStringLiteral("CopiaSeguridad.qzm")), QStringLiteral("latest")));
        m_messages->answerMessage(rf::AnswerOk).answerMessage(answer);
        auto f = Started();
        const QString latest = Form1::RecoveredBackupPath();
        ASSERT_TRUE(QFileInfo::exists(latest));
        ASSERT_EQ(m_messages->log().size(), 2) << AllMessages(*m_messages).toStdString();
        const auto &question = m_messages->log()[1];
        EXPECT_EQ(question.style, rf::MsgYesNo | rf::MsgQuestion | rf::MsgDefaultButton2);
        for (const QString &path : older)
            EXPECT_TRUE(question.text.contains(path));
        EXPECT_FALSE(question.text.contains(latest));
        for (const QString &path : older)
            EXPECT_EQ(QFileInfo::exists(path), answer == rf::AnswerNo) << path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(latest));
        f.reset();
    }
    RemoveKeptBackups();
    rf::Instance::release();
}

TEST(CommandLine, ASingleArgumentIsTakenWhole)
{
    EXPECT_EQ(CommandLineOf({QStringLiteral(" \"a b\".qzm ")}), QStringLiteral(" \"a b\".qzm "));
    EXPECT_EQ(CommandLineOf({QStringLiteral("a"), QStringLiteral("b.qzm")}), QStringLiteral("a b.qzm"));
}

TEST(CommandLine, TheStartStateArgumentComesFirstAndIsNotPartOfTheCommandLine)
{
    const QString arg = QString::fromLatin1(kArgMinimizado);
    struct Case
    {
        QStringList args;
        const char *commandLine;
        bool minimised;
    } cases[] = {
        {{}, "", false},
        {{arg}, "", true},
        {{arg, QStringLiteral("a b.qzm")}, "a b.qzm", true},
        // Elsewhere it is a name like any other.
        {{QStringLiteral("a.qzm"), arg}, "a.qzm --ramifloxia-minimizado", false},
        {{QStringLiteral("x.qzm")}, "x.qzm", false},
    };
    for (const Case &c : cases) {
        const StartRequest r = StartRequestOf(c.args);
        EXPECT_EQ(r.commandLine, QString::fromUtf8(c.commandLine)) << c.args.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(r.minimised, c.minimised) << c.args.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(Startup, AStartAskedMinimisedShowsTheWindowMinimisedAndActive)
{
    // Minimised whatever state was saved.
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("wstate"), QStringLiteral("2"));
    const StartRequest start = StartRequestOf({QString::fromLatin1(kArgMinimizado)});
    QPointer<Form1> f = Main(start.commandLine, m_services, start.minimised);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(rf::test::WaitFor([&] { return QApplication::activeWindow() == f.data(); }));
    delete f.data();

    // Without the argument: as saved, not minimised.
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("wstate"), QStringLiteral("2"));
    QPointer<Form1> g = Main(QString(), m_services);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(g->windowState() & Qt::WindowMaximized);
    delete g.data();
}

TEST_F(Startup, MenuStyleSetting)
{
    struct Case
    {
        const char *value;
        bool eMenu;
    } cases[] = {{"", false}, {"0", true}, {"1", true}, {"2", false}, {"x", false}};
    for (const Case &c : cases) {
        SetIni("advanced", "usemenu", QString::fromLatin1(c.value));
        auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
        f->Show();
        EXPECT_EQ(f->doc().eMenu, c.eMenu) << c.value;
        // The enhanced style made its component; the classic one draws the
        // menus itself.
        EXPECT_EQ(rf::menus::XpMenu(*f) != nullptr, c.eMenu) << c.value;
        EXPECT_EQ(ModMenu::IsHooked(f->menuBar()->findChild<QMenu *>(QStringLiteral("mArchivo"))), !c.eMenu)
            << c.value;
    }
}

TEST_F(Startup, StartUpCallPointsRunInOrder)
{
    struct Services : WindowWithoutPlugins
    {
        void ComprobarPlugins(Form1 &) override { order << QStringLiteral("plugins"); }
        void ActualizarRecientes(Form1 &) override { order << QStringLiteral("recientes"); }
        void SetupToolbars(Form1 &) override { order << QStringLiteral("toolbars"); }
        // The command-line document is open before the DLL plug-ins are scanned.
        void ComprobarPlugins2(Form1 &form) override
        {
            if (form.doc().Box(0).Caption == QStringLiteral("x"))
                order << QStringLiteral("cargar");
            order << QStringLiteral("plugins2");
        }
        QStringList order;
    } services;
    QStringList &order = services.order;
    auto f = std::make_unique<Form1>(services);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.qzm"));
    {
        // Paper limits are document settings too: the document keeps them on.
        rf::Document d;
        d.MutableBox(0).Caption = QStringLiteral("x");
        d.dibujarlimites = true;
        d.AnchoPapel = QStringLiteral("800");
        ASSERT_TRUE(rf::GuardarEsquema(d, path, false, {}));
    }
    f->setCommandLine(path);
    SetIni("paperlimits", "drawpaperlimits", QStringLiteral("1"));
    SetIni("paperlimits", "paperwidth", QStringLiteral("800"));
    f->Show();
    EXPECT_EQ(order, (QStringList{QStringLiteral("plugins"), QStringLiteral("recientes"), QStringLiteral("toolbars"),
                                  QStringLiteral("cargar"), QStringLiteral("plugins2")}));
    EXPECT_TRUE(f->doc().dibujarlimites);
    EXPECT_EQ(f->doc().AnchoPapel, QStringLiteral("800"));
    EXPECT_EQ(f->doc().idioma, QStringLiteral("es"));
    EXPECT_TRUE(f->doc().isPF);
    EXPECT_EQ(f->doc().NivelUndo, 2);  // the first redraw, then the loaded document
}

TEST_F(Startup, ScrollBarsFollowThePageAndTheWindow)
{
    auto f = Started();
    QWidget *client = f->clientArea();
    // A page smaller than the area: both bars disabled.
    client->resize(800, 700);
    f->Form_Resize();
    EXPECT_FALSE(f->vs()->isEnabled());
    EXPECT_FALSE(f->hs()->isEnabled());

    // Shrinking until the page no longer fits.
    client->resize(400, 300);
    f->Form_Resize();
    const float W = 400 * 15, H = 300 * 15;
    ASSERT_TRUE(f->vs()->isEnabled());
    ASSERT_TRUE(f->hs()->isEnabled());
    EXPECT_EQ(f->vs()->maximum(), rf::CInt((7095 - H + 255 + 480) / 15.0));
    EXPECT_EQ(f->hs()->maximum(), rf::CInt((8535 - W + 255) / 15.0));
    EXPECT_EQ(f->vs()->geometry(), QRect(400 - 17, 32, 17, 300 - 17 - 32));
    EXPECT_EQ(f->hs()->geometry(), QRect(0, 300 - 17, 400 - 17, 17));

    // Scrolling moves the page in pixels.
    f->vs()->setValue(50);
    f->hs()->setValue(20);
    EXPECT_EQ(f->cont()->pos(), QPoint(-20, 32 - 50));

    // Enlarging until the page fits: the bars are disabled and go back to
    // 0 with the page. (Leaving the page where the bars had put it would
    // strand it partly out of sight with no bar to bring it back.)
    client->resize(800, 700);
    f->Form_Resize();
    EXPECT_FALSE(f->vs()->isEnabled());
    EXPECT_FALSE(f->hs()->isEnabled());
    EXPECT_EQ(f->vs()->value(), 0);
    EXPECT_EQ(f->hs()->value(), 0);
    EXPECT_EQ(f->cont()->pos(), QPoint(0, 32));

    // Shrunk again: the bars scroll from the start of the page.
    client->resize(400, 300);
    f->Form_Resize();
    f->vs()->setValue(50);

    // A lower maximum brings the value, and the page, down with it.
    client->resize(560, 480);
    f->Form_Resize();
    EXPECT_LE(f->vs()->value(), f->vs()->maximum());
    EXPECT_EQ(f->cont()->y(), 32 - f->vs()->value());
}

namespace {

// Where the scroll bars put the page: its left edge at minus the
// horizontal value, its top edge the vertical value above the bar area.
QPoint PlaceOfTheBars(Form1 &f)
{
    return QPoint(-f.hs()->value(), rf::CInt(f.AlturaBarras() / 15) - f.vs()->value());
}

// Drags the page's size grip by `by` pixels with the left button and lets
// it go, as the mouse does (the grip's corner follows the pointer).
void DragThePageGrip(Form1 &f, const QPoint &by)
{
    QLabel *grip = f.sizeg();
    const QPoint corner(grip->width() - 1, grip->height() - 1);
    const QPoint start = grip->mapToGlobal(corner);
    QTest::mousePress(grip, Qt::LeftButton, {}, corner);
    for (int step = 1; step <= 2; ++step) {
        const QPoint at = start + by * step / 2;
        QMouseEvent move(QEvent::MouseMove, grip->mapFromGlobal(QPointF(at)), QPointF(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
    }
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(start + by));
}

}  // namespace

// After a resize by the page's size grip the page stands where the scroll
// bars say, whether they were scrolled before, the page now fits on one
// side, grew past the window or did not change; the next scroll step moves
// the page by that step, without a jump.
TEST_F(Startup, ThePageAndItsScrollBarsAgreeAfterTheSizeGrip)
{
    struct Case
    {
        const char *what;
        QSize client;
        QPoint drag;
        bool vertical, horizontal;  // the bars that still scroll
    } cases[] = {
        {"smaller, still scrolling both ways", {400, 300}, {-30, -20}, true, true},
        {"now fits from top to bottom", {400, 420}, {-20, -120}, false, true},
        {"now fits from side to side", {520, 300}, {-160, 10}, true, false},
        {"larger than the window", {400, 300}, {250, 200}, true, true},
        {"a press and release without a move", {400, 300}, {0, 0}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto f = Started();
        f->clientArea()->resize(c.client);
        f->Form_Resize();
        ASSERT_TRUE(f->vs()->isEnabled() && f->hs()->isEnabled());
        // Scrolled to the far corner, where the grip is in sight.
        f->vs()->setValue(f->vs()->maximum());
        f->hs()->setValue(f->hs()->maximum());
        ASSERT_EQ(f->cont()->pos(), PlaceOfTheBars(*f));

        DragThePageGrip(*f, c.drag);
        EXPECT_FALSE(f->RedimensionandoPagina());
        EXPECT_EQ(f->vs()->isEnabled(), c.vertical);
        EXPECT_EQ(f->hs()->isEnabled(), c.horizontal);
        EXPECT_EQ(f->cont()->pos(), PlaceOfTheBars(*f));
        // A bar whose side fits is off and at 0.
        for (QScrollBar *bar : {f->vs(), f->hs()})
            if (!bar->isEnabled())
                EXPECT_EQ(bar->value(), 0);
        for (QScrollBar *bar : {f->vs(), f->hs()}) {
            if (!bar->isEnabled())
                continue;
            const QPoint before = f->cont()->pos();
            const int value = bar->value();
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            const int moved = value - bar->value();
            EXPECT_GT(moved, 0);
            EXPECT_EQ(f->cont()->pos(), before + (bar == f->vs() ? QPoint(0, moved) : QPoint(moved, 0)));
        }
    }
}

TEST_F(Startup, PageGrowsToHoldTheBoxesAndTheGripFollows)
{
    auto f = Started();
    f->doc().SetBoxValue(0, rf::BoxProp::Top, 9000);
    f->doc().SetBoxValue(0, rf::BoxProp::Left, 8000);
    f->setPageGrowth(0);
    f->RedibujarTodo(nullptr, false, 98, false);
    const rf::BoxData &b = f->doc().Box(0);
    EXPECT_FLOAT_EQ(f->doc().ContHeight(), b.Top + b.Height + 240);
    EXPECT_FLOAT_EQ(f->doc().ContWidth(), b.Left + b.Width + 240);
    EXPECT_EQ(f->PageGrowth(), 3);
    EXPECT_EQ(f->cont()->size(), QSize(rf::CInt(f->doc().ContWidth() / 15), rf::CInt(f->doc().ContHeight() / 15)));
    QWidget *grip = f->sizeg();
    EXPECT_EQ(grip->geometry().bottomRight(), f->cont()->rect().bottomRight());
    // Never shrinks.
    f->doc().SetBoxValue(0, rf::BoxProp::Top, 0);
    f->ComprobarEspacio();
    EXPECT_FLOAT_EQ(f->doc().ContHeight(), b.Height + 9000 + 240);
}

TEST_F(Startup, PointerImageOverTheWindowSurface)
{
    auto f = Started();
    const float W = f->ClientWidth(), H = f->ClientHeight();
    f->Form_MouseMove(0, 0, W - 59, H - 59);
    EXPECT_EQ(f->CustomPointerImage(), Form1::ImagenPuntero::resicon);
    f->Form_MouseMove(0, 0, W - 60, H - 59);
    EXPECT_EQ(f->CustomPointerImage(), Form1::ImagenPuntero::normalcur);
}

TEST_F(Startup, DoubleClickTogglesFullScreen)
{
    auto f = Started();
    f->Form_DblClick();
    EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(f->toolbar()->isVisible());
    f->Form_DblClick();
    EXPECT_FALSE(f->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(f->toolbar()->isVisible());
}

TEST_F(Startup, FullScreenMovesThePageUpAndTheToolBarsOwnAreaIsNotTheSurface)
{
    auto f = Started();
    const float withBar = f->AlturaBarras();
    ASSERT_GT(withBar, 0);
    // A double click on the tool bar's empty part stays with the tool bar.
    QWidget *bar = f->toolbar();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
    EXPECT_FALSE(f->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(bar->isVisible());
    // In full screen the page takes the tool bar's place; the command
    // (menu or F11) brings the bar back.
    f->mPantallaCompleta_Click();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FLOAT_EQ(f->AlturaBarras(), 0);
    EXPECT_EQ(f->vs()->y(), 0);
    f->MenuItem(QStringLiteral("mPantallaCompleta"))->trigger();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FLOAT_EQ(f->AlturaBarras(), withBar);
    EXPECT_EQ(f->vs()->y(), rf::CInt(withBar / 15));
}

TEST_F(Startup, NewDiagramKeepsTheCurrentBoxValidAndRecordsOneSnapshot)
{
    auto f = Started();
    f->doc().AddBoxFromBox0();
    f->doc().AddBoxFromBox0();
    ASSERT_EQ(f->CuadroCount(), 3);
    f->doc().SetCuadrosel(2);
    EXPECT_EQ(f->cuadroselBox()->text(), QStringLiteral("2"));
    f->doc().TipoLinea = 6;
    f->NuevoEsquema();
    EXPECT_EQ(f->CuadroCount(), 1);
    EXPECT_EQ(f->doc().Count(), 1);
    EXPECT_EQ(f->doc().TipoLinea, 6);
    EXPECT_EQ(f->doc().NivelUndo, 1);
    // The field never names a box that is not there.
    EXPECT_TRUE(f->doc().IsValidIndex(f->cuadroselBox()->text().toInt()));
}
