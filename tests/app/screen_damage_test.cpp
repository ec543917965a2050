// What an edit paints in the window: a key that moves one box paints again
// only the place of the boxes it changed, once; the rest of an every-box edit
// drawn while the window is idle paints nothing the window shows, and what
// the window shows afterwards is what a fresh paint of it gives.
#include "form_fixture.h"
#include "grid_page.h"

#include "app/box_control.h"
#include "app/owed_page.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "platform/rounding.h"
#include "tests/support/menu_shortcut.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 50;
// The boxes stand this far apart (pixels), their faces touching, so that
// each box's alpha shadow falls on its neighbours.
constexpr int kStepX = 105;
constexpr int kStepY = 43;

// A page many times the window's view: boxes touching in a grid, the four
// shapes in turn, each linked to the one above it (the first row to its
// left neighbour), alpha shadows. It is large enough that the record of
// what an every-box edit left to draw takes it in a few large pieces, the
// part in sight among them, once part of it was drawn.
void WritePage(const QString &path)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.DoSh = true;
    doc.TipoSombra = 2;
    MakeGridPage(doc, kColumns, kRows, true, kStepX * rf::kTwipsPerPixel, kStepY * rf::kTwipsPerPixel,
                 [](rf::BoxData &b, int i) { b.Shape = qint16(i % 4); });
    ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
}

// The regions of the paints a widget receives.
class PaintRecorder : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            paints.push_back(static_cast<QPaintEvent *>(e)->region());
        return QObject::eventFilter(o, e);
    }
    std::vector<QRegion> paints;
};

class ScreenDamageTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("dense.qzm"));
        WritePage(path);
        form = Started(path);
        form->timer(QStringLiteral("TimerFlash"))->stop();
        // A click on a box in sight with neighbours all round, so that the
        // keys reach the page.
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(kBox)->geometry().center());
        Idle();
        ASSERT_GT(form->cont()->width(), 2 * form->cont()->InSight().width());
        ASSERT_TRUE(form->cont()->InSight().contains(form->cuadro(kBox)->geometry()));
        form->cont()->installEventFilter(&recorder);
    }

    void TearDown() override
    {
        if (form)
            form->cont()->removeEventFilter(&recorder);
        form.reset();
        FormFixture::TearDown();
    }

    // The window idle: the rest of the last edit drawn, the pictures and
    // shadows there, no idle drawing waiting to start, and the paints asked
    // for so far made.
    void Idle()
    {
        const auto *owedTimer = form->PageOwed().findChild<QTimer *>(QStringLiteral("pageOwed"));
        ASSERT_NE(owedTimer, nullptr);
        EXPECT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !form->PageOwed().Pending() && !owedTimer->isActive()
                   && rf::test::PicturesAndShadowsDrawn(form->doc());
        }));
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    // What the window shows of the page (window pixels) beside what a fresh
    // paint of the window gives there: the pixels that differ.
    int ShownOffFresh()
    {
        const QImage shown = form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != fresh.size())
            return -1;
        const QRect page = form->cont()->InSight().translated(form->cont()->mapTo(form.get(), QPoint(0, 0)));
        int off = 0;
        for (int y = page.top(); y <= page.bottom(); ++y)
            for (int x = page.left(); x <= page.right(); ++x)
                off += shown.pixel(x, y) != fresh.pixel(x, y);
        return off;
    }

    static constexpr int kBox = kColumns + 2;  // row 1, column 2
    QTemporaryDir m_dir;
    std::unique_ptr<Form1> form;
    PaintRecorder recorder;
};

} // namespace

// An arrow key moving one box paints once, within the box's place before and
// after and its neighbours' (on which its shadow falls and to which its
// links run), and nothing more once the window is idle; the window then
// shows what a fresh paint gives.
TEST_F(ScreenDamageTest, AOneBoxKeyPaintsTheChangedBoxesOnce)
{
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
        SCOPED_TRACE(int(key));
        recorder.paints.clear();
        const QRect before = form->cuadro(kBox)->geometry();
        QTest::keyClick(form->cont(), key);
        const QRect after = form->cuadro(kBox)->geometry();
        ASSERT_NE(before, after);
        ASSERT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !recorder.paints.empty();
        }));
        Idle();
        ASSERT_EQ(recorder.paints.size(), 1u);
        const QRegion painted = recorder.paints.front();
        EXPECT_TRUE(painted.contains(after.center()));
        // The box's places and its neighbours round them, and the faces in
        // the row below those, on which the neighbours' shadows fall (they
        // are drawn again with the neighbours), with room for the shadows
        // and the selection's handles.
        const QRect near = (before | after).adjusted(-kStepX - 16, -kStepY - 16, kStepX + 16, 2 * kStepY + 16);
        const QRect beyond = (painted - QRegion(near)).boundingRect();
        EXPECT_TRUE(beyond.isEmpty()) << "painted beyond the boxes near the moved one: " << beyond.x() << ","
                                      << beyond.y() << " " << beyond.width() << "x" << beyond.height() << " (near "
                                      << near.x() << "," << near.y() << " " << near.width() << "x" << near.height()
                                      << ")";
        EXPECT_EQ(ShownOffFresh(), 0);
    }
}

// An arrow key moving every box paints what the window shows, once; the rest
// of the page, drawn while the window is idle, is out of sight and paints
// nothing, and the window then shows what a fresh paint gives.
TEST_F(ScreenDamageTest, TheRestOfAnEveryBoxEditDrawnWhenIdlePaintsNothing)
{
    rf::test::Shortcut(*form, "mSeleccionarTodo");
    Idle();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        SCOPED_TRACE(int(key));
        recorder.paints.clear();
        QTest::keyClick(form->cont(), key);
        ASSERT_TRUE(form->PageOwed().Pending());
        ASSERT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return !recorder.paints.empty();
        }));
        Idle();
        EXPECT_EQ(recorder.paints.size(), 1u);
        EXPECT_EQ(ShownOffFresh(), 0);
    }
}

// The window shown larger right after an every-box edit shows what it
// gained as the edit left it: the part of the rest that comes into sight is
// drawn and painted.
TEST_F(ScreenDamageTest, AWindowGrownBeforeTheRestIsDrawnShowsThePageAsEdited)
{
    rf::test::Shortcut(*form, "mSeleccionarTodo");
    Idle();
    QTest::keyClick(form->cont(), Qt::Key_Right);
    ASSERT_TRUE(form->PageOwed().Pending());
    form->resize(form->size() + QSize(300, 200));
    Idle();
    EXPECT_EQ(ShownOffFresh(), 0);
}
