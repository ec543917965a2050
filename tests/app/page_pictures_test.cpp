// The window's page and the pictures still being read: a redraw does not
// wait for a picture an earlier one started, the page is drawn again by
// itself when the pictures arrive (recording no undo level), the progress
// bar shows the reading, a failure that arrives is told once, and the
// window closed by name while an export waits for its pictures goes
// without a crash.
#include "form_fixture.h"

#include "app/page_widget.h"
#include "app/startup.h"
#include "app/ventanas.h"
#include "docfile/undo.h"
#include "model/codes.h"
#include "pictures/freeimage_runtime.h"
#include "pictures/picture_batch.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "platform/bands.h"
#include "platform/dispatch.h"
#include "render/shapes.h"
#include "tests/support/scoped_global.h"
#include "tests/support/stand_in_decoder.h"
#include "tests/support/wait.h"
#include "windows/save_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QDeadlineTimer>
#include <QThread>
#include <QProgressDialog>
#include <QTimer>

#include <QDir>

#include <csignal>
#include <set>
#include <sys/types.h>

namespace {

// Bytes no Qt reader takes (a PSD signature), different for each n.
QByteArray NotForQt(int n)
{
    QByteArray b("8BPS");
    b.append(QByteArray(60, char(n + 1)));
    return b;
}

constexpr QRgb kGreen = qRgb(0, 255, 0);

class PagePicturesTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        if (!rf::pictures::FreeImageRuntime::instance().available())
            GTEST_SKIP() << "FreeImage is not installed (the helper reads these pictures through it)";
        globalImage::ClearPictureCache();
        rf::pictures::ClearKeptFiles();
        rf::render::ResetPictureReports();
        rf::render::ClearScaledPictureCache();
    }
    void TearDown() override
    {
        // The helpers end at the gate's opening at the latest.
        Open();
        rf::pictures::SetPictureDecoderProgram(QString());
        globalImage::ClearPictureCache();
        rf::pictures::ClearKeptFiles();
        rf::render::ResetPictureReports();
        FormFixture::TearDown();
    }

    QByteArray Dir() const { return QFile::encodeName(m_dir.path()); }
    // A stand-in helper that notes each start ("count") and its process
    // ("pid.<pid>"), waits until the gate is opened and then does `answer`.
    void GatedHelper(const QByteArray &answer)
    {
        const QString helper = rf::test::StandInHelper(
            m_dir, "gated",
            "cat >/dev/null; echo $$ > '" + Dir() + "/pid.'$$; echo x >> '" + Dir() + "/count'; "
            "while [ ! -f '" + Dir() + "/gate' ]; do sleep 0.05; done; " + answer);
        ASSERT_FALSE(helper.isEmpty());
        rf::pictures::SetPictureDecoderProgram(helper);
    }
    // The helper answers a 1 x 1 green picture.
    void GatedGreenHelper()
    {
        GatedHelper("printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'");
    }
    void Open()
    {
        QFile gate(m_dir.filePath(QStringLiteral("gate")));
        if (gate.open(QIODevice::WriteOnly))
            gate.close();
    }
    int Starts() const
    {
        QFile f(m_dir.filePath(QStringLiteral("count")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('x')) : 0;
    }
    bool AnyHelperRuns() const
    {
        const QDir dir(m_dir.path());
        for (const QString &name : dir.entryList({QStringLiteral("pid.*")})) {
            const pid_t pid = pid_t(name.mid(4).toInt());
            if (pid > 0 && ::kill(pid, 0) == 0)
                return true;
        }
        return false;
    }

    // Box i at (600 + 2400 i, 600), 1500 twips square, showing picture
    // first + i;
    // nothing else drawn where the tests look.
    static void PictureBoxes(Form1 &f, int count, int first = 0)
    {
        rf::Document &doc = f.doc();
        doc.Grid = false;
        doc.dibujarlimites = false;
        doc.SelGradient = -1;
        doc.DoSh = false;
        // The boxes first: a new box draws the page, which would wait for
        // the pictures of the boxes before it.
        for (int i = 1; i < count; ++i)
            f.NuevoCuadro(0);
        for (int i = 0; i < count; ++i) {
            rf::BoxData &b = doc.MutableBox(i);
            b.Left = float(600 + 2400 * i);
            b.Top = 600;
            b.Width = 1500;
            b.Height = 1500;
            b.Caption.clear();
            b.Shape = 0;
            b.UsePicture = true;
            b.TRANSPARENT = false;
            b.PicArray = NotForQt(first + i);
            b.PictureName = QStringLiteral("foto%1.psd").arg(i);
            doc.NotifyBoxReplaced(i);
        }
    }
    // The pictures (their n of NotForQt) whose helpers still run; each
    // helper started by the test keeps its input as "in.<pid>".
    std::set<int> PicturesBeingRead() const
    {
        std::set<int> running;
        const QDir dir(m_dir.path());
        for (const QString &name : dir.entryList({QStringLiteral("in.*")})) {
            const pid_t pid = pid_t(name.mid(3).toInt());
            QFile in(dir.filePath(name));
            if (pid > 0 && ::kill(pid, 0) == 0 && in.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = in.readAll();
                if (bytes.size() > 4)
                    running.insert(int(bytes.at(4)) - 1);
            }
        }
        return running;
    }
    // The threads of this process.
    static int Threads()
    {
        return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }


    // The middle of box i on the page.
    static QRgb BoxMiddle(Form1 &f, int i) { return f.cont()->Image().pixel(90 + 160 * i, 90); }
    static QRgb PageCorner(Form1 &f) { return f.cont()->Image().pixel(3, f.cont()->Image().height() - 4); }

    QTemporaryDir m_dir;
    // The helpers wait for the gate, which a test opens only after its
    // redraws: on a slow machine that may be later than the program's own
    // limit for an answer.
    const rf::test::ScopedRestore m_limit = rf::test::TimeLimitForHeldHelpers();
};

} // namespace

// Pictures that take longer than any redraw waits: the first redraw draws
// the page without them and returns while they are read, a second redraw
// neither waits for them nor starts them again, and once they are read the
// page shows every one of them, and the background picture, without
// another key; that repaint records no undo level, and the progress bar
// shows the reading until it is over.
TEST_F(PagePicturesTest, PicturesStillBeingReadArriveWithoutAnotherKey)
{
    GatedGreenHelper();
    auto f = Started();
    QProgressBar *bar = f->findChild<QProgressBar *>(QStringLiteral("progreso"));
    ASSERT_TRUE(bar);
    PictureBoxes(*f, 3);
    // The page's background picture: a type only the helper reads.
    const QString background = m_dir.filePath(QStringLiteral("fondo.psd"));
    {
        QFile file(background);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(NotForQt(9));
    }
    f->doc().FondoTipo = 1;
    f->doc().ImgFondoRuta = background;

    f->RedibujarTodo();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(BoxMiddle(*f, i), kGreen) << i;
    EXPECT_NE(PageCorner(*f), kGreen);
    EXPECT_TRUE(rf::test::WaitFor([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->maximum(), 4);

    // A second redraw while the helpers still run: it returned without
    // them (had it waited, they would have been killed at their timeout
    // and shown as unreadable).
    ASSERT_TRUE(rf::test::WaitFor([&] { return Starts() >= 1; }));
    f->RedibujarTodo();
    EXPECT_TRUE(AnyHelperRuns());
    EXPECT_TRUE(m_messages->log().isEmpty());

    const int level = f->doc().NivelUndo;
    Open();
    ASSERT_TRUE(rf::test::WaitFor([&] {
        return BoxMiddle(*f, 0) == kGreen && BoxMiddle(*f, 1) == kGreen && BoxMiddle(*f, 2) == kGreen
               && PageCorner(*f) == kGreen;
    }));
    EXPECT_EQ(f->doc().NivelUndo, level) << "the repaint for the arrived pictures recorded an undo level";
    EXPECT_TRUE(rf::test::WaitFor([&] { return !bar->isVisible(); }));
    // Every picture was read once.
    EXPECT_EQ(Starts(), 4);
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// A picture that turns out unreadable after the redraw: the placeholder
// and the message come with the repaint, once; later redraws do not tell it
// again. (The message once per picture rather than at every redraw, and the
// box drawn as nothing while its picture is read, are this program's
// choices.)
TEST_F(PagePicturesTest, AFailureThatArrivesIsToldOnce)
{
    GatedHelper("exit 2");
    auto f = Started();
    PictureBoxes(*f, 1);
    f->RedibujarTodo();
    EXPECT_TRUE(m_messages->log().isEmpty());
    EXPECT_NE(f->cont()->Image().pixel(41, 41), qRgb(255, 0, 0));
    Open();
    ASSERT_TRUE(rf::test::WaitFor([&] { return m_messages->log().size() == 1; }));
    EXPECT_TRUE(m_messages->log().first().text.contains(QStringLiteral("foto0.psd")));
    // The placeholder's red outline, stretched over the box.
    EXPECT_EQ(f->cont()->Image().pixel(41, 41), qRgb(255, 0, 0));
    f->RedibujarTodo();
    f->RedibujarTodo();
    EXPECT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(Starts(), 1);
}

// A plug-in ends the program (SalirWS by name), or the window is closed,
// while an export waits for its pictures: the wait ends first, the export
// finishes without the picture, and then the window goes (it deletes
// itself on close, as main() makes it); its helpers are gone with it.
// (The window deleted the wait's progress window under the running wait.)
TEST_F(PagePicturesTest, ClosingTheWindowDuringAnExportsWaitEndsTheWaitFirst)
{
    const struct
    {
        const char *what;
        void (*close)(Form1 &);
        bool asks;
    } ways[] = {
        {"SalirWS by name", [](Form1 &f) { rf::Dispatch::call(&f, QStringLiteral("SalirWS")); }, false},
        {"close()", [](Form1 &f) { f.close(); }, true},
    };
    for (const auto &way : ways) {
        QFile::remove(m_dir.filePath(QStringLiteral("gate")));
        QFile::remove(m_dir.filePath(QStringLiteral("count")));
        globalImage::ClearPictureCache();
        GatedGreenHelper();
        if (way.asks)
            m_messages->answerMessage(rf::AnswerYes); // "do you want to leave?"
        QPointer<Form1> f = Main(QString(), m_services);
        ASSERT_TRUE(f);
        PictureBoxes(*f, 1);

        int closes = 0;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *wait = qobject_cast<QProgressDialog *>(w); wait && wait->isVisible() && f && closes == 0) {
                    ++closes;
                    way.close(*f);
                }
            }
        });
        poll.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *sv = qobject_cast<rf::SaveDialog *>(rf::Ventanas::Load(f->windowHost(), QStringLiteral("sv")));
        ASSERT_TRUE(sv) << way.what;
        sv->setTipo(2);
        sv->Dir1()->setPath(m_dir.path());
        sv->Text1()->setText(QStringLiteral("foto"));
        EXPECT_TRUE(sv->image1_Click()) << way.what;
        poll.stop();
        EXPECT_EQ(closes, 1) << way.what;
        ASSERT_TRUE(f) << way.what << ": the window went under the export";
        EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("foto.bmp")))) << way.what;

        EXPECT_TRUE(rf::test::WaitFor([&] { return f.isNull(); })) << way.what;
        EXPECT_TRUE(rf::test::WaitFor([&] { return !AnyHelperRuns(); })) << way.what;
    }
}

// Two windows in one process, each decoding its own pictures in the
// background and undo levels: ending the second leaves the first's decoding
// going (its helpers run on, its pictures arrive and are drawn without
// another key) and its levels in place, the second's helpers are killed
// and its levels removed with it, and once both windows are gone no thread
// of their work is left. (A window's end stopped the decoding of every
// window, and the windows shared one writer and one folder of levels.)
TEST_F(PagePicturesTest, TwoWindowsKeepTheirOwnDecodingAndLeaveNoThreadBehind)
{
    const QString helper = rf::test::StandInHelper(
        m_dir, "input", "cat > '" + Dir() + "/in.'$$; echo x >> '" + Dir() + "/count'; "
                        "while [ ! -f '" + Dir() + "/gate' ]; do sleep 0.05; done; "
                        "printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'");
    ASSERT_FALSE(helper.isEmpty());
    rf::pictures::SetPictureDecoderProgram(helper);
    // A window made, redrawn and ended first: what the toolkit starts once
    // for the whole process is counted in the threads before.
    {
        auto once = Started();
        once->RedibujarTodo();
    }
    const int before = Threads();
    ASSERT_FALSE(rf::BandPool::Live());

    auto first = Started();
    auto second = Started();
    PictureBoxes(*first, 2, 0);
    PictureBoxes(*second, 2, 2);
    first->RedibujarTodo();
    second->RedibujarTodo();
    ASSERT_TRUE(rf::test::WaitFor([&] { return PicturesBeingRead() == std::set<int>{0, 1, 2, 3}; }));
    EXPECT_TRUE(rf::BandPool::Live());
    // Each window records its levels in a folder of its own.
    const QString firstLevels = first->UndoLevels().Folder();
    const QString secondLevels = second->UndoLevels().Folder();
    ASSERT_NE(firstLevels, secondLevels);
    const int firstLevel = first->doc().NivelUndo;
    ASSERT_GT(firstLevel, 0);
    ASSERT_GT(second->doc().NivelUndo, 0);
    const QString firstLevelFile = first->UndoLevels().LevelPath(firstLevel);
    EXPECT_TRUE(QFileInfo(firstLevelFile).isFile());
    EXPECT_TRUE(QFileInfo(second->UndoLevels().LevelPath(second->doc().NivelUndo)).isFile());

    second.reset();
    // The second window's helpers and levels are gone with it; the first's
    // run on and stay.
    EXPECT_EQ(PicturesBeingRead(), (std::set<int>{0, 1}));
    EXPECT_FALSE(QFileInfo::exists(secondLevels));
    EXPECT_TRUE(QFileInfo(firstLevelFile).isFile());
    EXPECT_EQ(first->doc().NivelUndo, firstLevel);
    Open();
    EXPECT_TRUE(rf::test::WaitFor([&] { return BoxMiddle(*first, 0) == kGreen && BoxMiddle(*first, 1) == kGreen; }));
    EXPECT_EQ(Starts(), 4);
    EXPECT_TRUE(rf::BandPool::Live()) << "the first window still holds the band pool";

    first.reset();
    EXPECT_FALSE(rf::BandPool::Live());
    EXPECT_TRUE(PicturesBeingRead().empty());
    EXPECT_FALSE(QFileInfo::exists(firstLevels));
    // Our pools' threads are joined as the windows go; a thread the
    // toolkit started for itself meanwhile ends within its own idle time.
    EXPECT_TRUE(rf::test::WaitFor([&] { return Threads() <= before; })) << Threads() << " threads, " << before
                                                                         << " before";
}

// Overlapping boxes, each shifted 60 pixels from the one before, whose
// pictures at the size they are drawn take more than was kept before: every
// box shows its picture once the decoding has arrived, and at every later
// redraw, and no picture is decoded twice. The pictures arrive together,
// while the window runs no events, as for a busy window. Two ways a box's
// picture is drawn:
//   - copies: twenty boxes of 1 500 x 1 350 pixels, drawn from copies made
//     at that size off the window's thread (8 MB each; those beyond 64 MB
//     were dropped before the page took them);
//   - whole: twelve boxes of 2 100 x 2 100 pixels, too large for a copy,
//     drawn from pictures of 2 000 x 1 500 pixels kept whole (12 MB each;
//     those beyond the picture cache's 128 MB were let go of).
// (Either way the boxes whose pictures went stayed blank.)
TEST_F(PagePicturesTest, EveryBoxShowsItsPictureHoweverManyArriveAtOnce)
{
    const struct
    {
        const char *what;
        int boxes, widthPx, heightPx;
        QSize picture;
    } cases[] = {
        {"copies", 20, 1500, 1350, QSize(1, 1)},
        {"whole", 12, 2100, 2100, QSize(2000, 1500)},
    };
    constexpr int kStepPx = 60;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        globalImage::ClearPictureCache();
        rf::render::ClearScaledPictureCache();
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        // The helper's answer: a green picture of the case's size.
        const QString answer = m_dir.filePath(QStringLiteral("answer"));
        {
            QFile f(answer);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray head("RFPX");
            for (const int side : {c.picture.width(), c.picture.height()})
                for (int k = 0; k < 4; ++k)
                    head.append(char((side >> (8 * k)) & 0xFF));
            f.write(head);
            const QByteArray pixel("\x00\xff\x00\xff", 4);
            f.write(pixel.repeated(qsizetype(c.picture.width()) * c.picture.height()));
        }
        GatedHelper("cat '" + QFile::encodeName(answer) + "'");
        auto f = Started();
        rf::Document &doc = f->doc();
        PictureBoxes(*f, c.boxes);
        for (int i = 0; i < c.boxes; ++i) {
            rf::BoxData &b = doc.MutableBox(i);
            b.Left = float(600 + kStepPx * 15 * i);
            b.Top = float(600 + kStepPx * 15 * i);
            b.Width = float(c.widthPx * 15);
            b.Height = float(c.heightPx * 15);
            doc.NotifyBoxReplaced(i);
        }
        // A corner of box i that no later box covers.
        const auto corner = [&](int i) {
            return f->cont()->Image().pixel(40 + kStepPx * i + 20, 40 + kStepPx * i + 20);
        };
        const auto everyBoxGreen = [&] {
            for (int i = 0; i < c.boxes; ++i)
                if (corner(i) != kGreen)
                    return false;
            return true;
        };

        f->RedibujarTodo();
        EXPECT_NE(corner(0), kGreen);
        Open();
        // Every helper has run and ended, the window running no events
        // meanwhile: the arrivals wait for it together.
        const QDeadlineTimer ceiling(rf::test::kHungTestMs);
        while ((Starts() < c.boxes || AnyHelperRuns()) && !ceiling.hasExpired())
            QThread::msleep(10);
        ASSERT_EQ(Starts(), c.boxes);
        EXPECT_TRUE(rf::test::WaitFor(everyBoxGreen)) << "box 0: " << std::hex << corner(0);
        for (int redraw = 0; redraw < 2; ++redraw) {
            f->RedibujarTodo();
            EXPECT_TRUE(everyBoxGreen()) << "redraw " << redraw;
        }
        // Every picture was decoded once: none was dropped before the page
        // drew it.
        EXPECT_EQ(Starts(), c.boxes);
        for (const auto &r : m_messages->log())
            ADD_FAILURE() << r.text.toStdString();
    }
}
