// The main window's file-type association (the first-start question) and
// its magnetic-window manager with the windows that join it.
#include "form_fixture.h"

#include "app/command_surface.h"
#include "app/dock_strip.h"
#include "app/menus.h"
#include "app/toolbar_windows.h"
#include "app/ventanas.h"
#include "docfile/document_file.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "platform/file_association.h"
#include "platform/instance.h"
#include "windows/magnetic.h"
#include "tests/support/window_services.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class Desktop : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_home.isValid());
        // A data and config folder of this test's own, with blanks in them.
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("my data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("my config")).toLocal8Bit());
    }
    void TearDown() override
    {
        if (QWidget *ms = rf::Ventanas::Find(QStringLiteral("ms")))
            delete ms;
        // The running-instance lock lies in this test's data folder.
        rf::Instance::release();
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        FormFixture::TearDown();
    }

    // A first start with the answer `answer` to the association question.
    std::unique_ptr<Form1> FirstStart(int answer)
    {
        rf::UserSettings::remove(QStringLiteral("Main"), QStringLiteral("FirstTime"));
        auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
        // The language chooser is not what these tests look at.
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            QWidget *lG = rf::Ventanas::Find(QStringLiteral("lG"));
            if (lG && lG->isVisible())
                lG->close();
        });
        chooser.start(5);
        m_messages->answerMessage(answer).answerMessage(rf::AnswerOk).answerMessage(rf::AnswerOk);
        f->Show();
        return f;
    }

    QString Data(const QString &rel) const { return m_home.filePath(QStringLiteral("my data/") + rel); }

    static QString Run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("xdg-mime"), args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir m_home;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
};

int MessagesTitled(const rf::ScriptedMessages &m, const QString &title)
{
    int n = 0;
    for (const auto &r : m.log())
        if (r.title == title)
            ++n;
    return n;
}

} // namespace

TEST_F(Desktop, YesRegistersDiagramFilesForTheProgram)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("mimetype")).isEmpty())
        GTEST_SKIP() << "shared-mime-info, xdg-utils or File::MimeInfo not installed";
    // The magic the registration announces is the one the writer writes.
    EXPECT_EQ(rf::CAssociate::Magic(), QByteArray(rf::kDiagramMagic));

    auto f = FirstStart(rf::AnswerYes);
    // No failure was told: the question, then the welcome.
    ASSERT_EQ(m_messages->log().size(), 2);
    EXPECT_EQ(m_messages->log()[1].title, modIdioma::LeerMensaje(QStringLiteral("c2")));

    QFile entry(Data(QStringLiteral("applications/ramifloxia.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("Exec=" + rf::CAssociate::ExecArgument(QCoreApplication::applicationFilePath()).toUtf8()
                              + " %f\n"))
        << text.constData();
    // The program's icon, as a picture file.
    const int icon = int(text.indexOf("Icon="));
    ASSERT_GE(icon, 0);
    const QString iconPath = QString::fromUtf8(text.mid(icon + 5, text.indexOf('\n', icon) - icon - 5));
    EXPECT_FALSE(QImage(iconPath).isNull()) << iconPath.toStdString();

    // A diagram saved by the program, with a blank in its name, is of the
    // type, and the type opens with the program.
    QTemporaryDir docs;
    const QString doc = docs.filePath(QStringLiteral("my diagram.qzm"));
    f->GuardarEsquema(doc, false);
    ASSERT_TRUE(QFile::exists(doc));
    EXPECT_EQ(Run({QStringLiteral("query"), QStringLiteral("filetype"), doc}),
              QStringLiteral("application/x-qzm-esquema"));
    EXPECT_EQ(Run({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-qzm-esquema")}),
              QStringLiteral("ramifloxia.desktop"));
    // Without its extension the magic still tells the type.
    const QString bare = docs.filePath(QStringLiteral("no extension"));
    ASSERT_TRUE(QFile::copy(doc, bare));
    EXPECT_EQ(Run({QStringLiteral("query"), QStringLiteral("filetype"), bare}),
              QStringLiteral("application/x-qzm-esquema"));
}

TEST_F(Desktop, NoWritesNothing)
{
    auto f = FirstStart(rf::AnswerNo);
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("applications/ramifloxia.desktop"))));
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("mime/packages/ramifloxia.xml"))));
    EXPECT_FALSE(QFile::exists(m_home.filePath(QStringLiteral("my config/mimeapps.list"))));
    // The question does not come back on a later start.
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("FirstTime")), QStringLiteral("0"));
    f.reset();
    m_messages->clear();
    auto g = Started();
    EXPECT_EQ(MessagesTitled(*m_messages, modIdioma::LeerMensaje(QStringLiteral("c1"))), 0);
}

TEST_F(Desktop, AFailedRegistrationIsToldAndStartUpGoesOn)
{
    // The data folder cannot be made: a file stands where it would be.
    QFile blocker(m_home.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", (blocker.fileName() + QStringLiteral("/data")).toLocal8Bit());
    auto f = FirstStart(rf::AnswerYes);
    const auto &log = m_messages->log();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[1].title, modIdioma::LeerMensaje(QStringLiteral("c1")));
    EXPECT_EQ(log[1].style, rf::MsgExclamation);
    EXPECT_TRUE(log[1].text.startsWith(modIdioma::LeerMensaje(QStringLiteral("assocfail")).section(QLatin1Char('%'), 0, 0)))
        << log[1].text.toStdString();
    EXPECT_TRUE(log[1].text.contains(QStringLiteral("ramifloxia.desktop")));
    EXPECT_EQ(log[2].title, modIdioma::LeerMensaje(QStringLiteral("c2")));
    EXPECT_TRUE(f->Loaded());
}

TEST_F(Desktop, TheMainWindowJoinsTheMagnetWhenTheSettingIsOne)
{
    struct Case
    {
        const char *value;
        bool joins;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}};
    for (const Case &c : cases) {
        SetIni("misc", "magnetic", QString::fromLatin1(c.value));
        auto f = Started();
        EXPECT_EQ(f->oMagnetic().WindowIndex(f.get()), c.joins ? 1 : 0) << c.value;
    }
}

TEST_F(Desktop, TheManagerByName)
{
    auto f = Started();
    QObject *m = rf::Dispatch::get(f.get(), QStringLiteral("oMagnetic")).value<QObject *>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, &f->oMagnetic());
    EXPECT_EQ(rf::Dispatch::get(m, QStringLiteral("SnapWidth")).toInt(), 10);
    const qint32 hwnd = rf::Dispatch::get(f.get(), QStringLiteral("hWnd")).toInt();
    EXPECT_TRUE(rf::Dispatch::call(m, QStringLiteral("AddWindow"), {hwnd, 0}).toBool());
    EXPECT_FALSE(rf::Dispatch::call(m, QStringLiteral("AddWindow"), {hwnd, 0}).toBool());
    EXPECT_EQ(f->oMagnetic().WindowIndex(f.get()), 1);
}

TEST_F(Desktop, ToolWindowsJoinWithTheMainWindowAsParent)
{
    SetIni("misc", "magnetic", QStringLiteral("1"));
    auto f = Started();
    cMagneticWnd &m = f->oMagnetic();
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("ft"));
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("ptb"));
    QWidget *ft = rf::Barras::BarWindowOf(f->barHost(), QStringLiteral("ft"));
    QWidget *ptb = rf::Barras::BarWindowOf(f->barHost(), QStringLiteral("ptb"));
    ASSERT_NE(ft, nullptr);
    ASSERT_NE(ptb, nullptr);
    EXPECT_EQ(m.WindowIndex(ft), 2);
    EXPECT_EQ(m.WindowIndex(ptb), 3);

    f->set_UltimaRuta(QDir::tempPath());
    rf::MenusOf(*f)->Click(QStringLiteral("mImageSel"));
    QWidget *ms = rf::Ventanas::Find(QStringLiteral("ms"));
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(m.WindowIndex(ms), 4);

    // The floating font bar is glued to the main window it touches.
    DockStrip *dock = rf::Barras::DockOf(f->barHost());
    ASSERT_NE(dock, nullptr);
    dock->setIsDocked(QStringLiteral("ft"), false);
    QWidget *holder = dock->FloatingWindow(QStringLiteral("ft"));
    ASSERT_NE(holder, nullptr);
    const QRect main = f->frameGeometry();
    holder->move(main.right() + 1, main.top());
    m.EndMoveSession();
    bool handled = false;
    qint32 result = 0;
    m.zSubclass_Proc(false, handled, result, f.get(), cMagneticWnd::WM_EXITSIZEMOVE, 0, nullptr);
    EXPECT_TRUE(m.Glued(2));
    EXPECT_FALSE(m.Glued(3));  // docked in the main window
}

// Guards: under a window manager, which frames a window after it is shown
// and tells of a drag once, at its end, the picture selector did not snap
// and did not travel with the main window. Here the frame comes as late:
// the selector joins before it is shown, so before it has its frame.
TEST_F(Desktop, ThePictureSelectorSnapsAndTravelsWithTheMainWindow)
{
    SetIni("misc", "magnetic", QStringLiteral("1"));
    auto f = Started();
    cMagneticWnd &m = f->oMagnetic();
    f->set_UltimaRuta(QDir::tempPath());
    rf::MenusOf(*f)->Click(QStringLiteral("mImageSel"));
    QWidget *ms = rf::Ventanas::Find(QStringLiteral("ms"));
    ASSERT_NE(ms, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ms));
    ASSERT_EQ(m.WindowIndex(ms), 2);
    const QRect area = cMagneticWnd::WorkArea(ms).toQRect();
    // What a drag by the title bar ends with: the pointer on the title, the
    // window where the window manager put it.
    const auto drag = [](QWidget *w, const QPoint &frameTopLeft) {
        QCursor::setPos(frameTopLeft + QPoint(w->frameGeometry().width() / 2, 5));
        w->move(frameTopLeft);
    };

    // 9 pixels from the work area's left edge: it lands on it; at 10 it
    // stays.
    drag(ms, area.topLeft() + QPoint(10, 150));
    EXPECT_EQ(ms->frameGeometry().left(), area.left() + 10);
    m.EndMoveSession();
    drag(ms, area.topLeft() + QPoint(9, 150));
    EXPECT_EQ(ms->frameGeometry().topLeft(), area.topLeft() + QPoint(0, 150));
    m.EndMoveSession();

    // 6 pixels left of the main window, overlapping it vertically: flush
    // against it, and glued once the move has ended.
    const QRect main = f->frameGeometry();
    drag(ms, QPoint(main.left() - ms->frameGeometry().width() - 6, main.top() + 40));
    EXPECT_EQ(ms->frameGeometry().right() + 1, main.left());
    m.EndMoveSession();
    EXPECT_TRUE(m.Glued(2));

    // The main window dragged: the selector travels with it.
    const QPoint before = ms->frameGeometry().topLeft();
    drag(f.get(), main.topLeft() + QPoint(30, 20));
    EXPECT_EQ(f->frameGeometry().topLeft(), main.topLeft() + QPoint(30, 20));
    EXPECT_EQ(ms->frameGeometry().topLeft(), before + QPoint(30, 20));
    m.EndMoveSession();
}

TEST_F(Desktop, ToolWindowsStayOutWhenTheSettingIsOff)
{
    auto f = Started();
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("al"));
    QWidget *al = rf::Barras::BarWindowOf(f->barHost(), QStringLiteral("al"));
    ASSERT_NE(al, nullptr);
    EXPECT_EQ(f->oMagnetic().WindowIndex(al), 0);
    EXPECT_EQ(f->oMagnetic().Count(), 0);
}
