// What the page shows of its boxes: every visible face at its place, in the
// boxes' window order (not their index order), with the selection outline,
// the remark outline, the marked (inverted) area and the resize handle, and
// the page's size grip over them. The page is compared with a reference
// picture taken from this very document; the boxes have no captions, so the
// picture does not depend on the fonts of the machine.
//
// The page also hands the pointer to the top-most box under it, the keys to
// the box last pressed (or given the focus by name) and shows the tool tip
// of the box under the pointer.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/canvas_timers.h"
#include "app/command_surface.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "platform/dispatch.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

constexpr auto kReference = RAMIFLOXIA_SOURCE_DIR "/tests/app/fixtures/page_faces.png";

class PageFaces : public StartedFormFixture
{
protected:

    // A small diagram: overlapping boxes of every shape, one see-through,
    // one hidden, one selected, one remarked, one marked, linked, and a
    // window order that differs from the index order.
    void BuildDiagram()
    {
        // The remark outline blinks: it stays as set while the picture is taken.
        form->timer(QStringLiteral("TimerFlash"))->stop();
        rf::Document &d = form->doc();
        for (int i = 0; i < 5; ++i)
            form->NuevoCuadro(99);
        ASSERT_EQ(d.Count(), 6);
        struct Place
        {
            float left, top, width, height;
            qint16 shape;
            qint32 back;
        } places[] = {
            {300, 300, 2400, 1200, 1, 0x9AE3FC}, {1800, 900, 2100, 1500, 2, 0x4060E0},
            {3300, 300, 1800, 1800, 0, 0x60C060}, {2700, 1800, 1950, 1350, 3, 0xC08040},
            {600, 2400, 1500, 900, 0, 0x2020A0},  {4500, 2700, 1800, 1050, 1, 0xF0F0F0},
        };
        for (int i = 0; i < 6; ++i) {
            qzmBox *b = form->cuadro(i);
            b->setCaption(QString());
            b->setShape(places[i].shape);
            b->setBackColor(places[i].back);
            b->Move(places[i].left, places[i].top, places[i].width, places[i].height);
        }
        form->cuadro(2)->setTRANSPARENT(true);
        form->cuadro(4)->setVisibleValue(false);
        form->Ligar(0, 1);
        form->Ligar(0, 3);
        form->Ligar(1, 5);
        d.QuitarSele();
        form->cuadro(1)->setBorderStyle(1);
        form->cuadro(5)->setBorderStyle(1);
        form->cuadro(3)->setRemarked(true);
        // Box 1 goes behind the others and box 0 comes in front, by name.
        rf::Dispatch::call(form->cuadro(1), QStringLiteral("ZOrder"), {1});
        rf::Dispatch::call(form->cuadro(0), QStringLiteral("ZOrder"), {0});
        form->RedibujarTodo(nullptr, false, 0, false);
        form->cuadro(5)->Mark(true);
        QApplication::processEvents();
    }

    QImage PageShot() const
    {
        return form->cont()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

};

} // namespace

TEST_F(PageFaces, ThePageShowsTheBoxesAsTheReferencePicture)
{
    BuildDiagram();
    const QImage shot = PageShot();
    const QString out = qEnvironmentVariable("RAMIFLOXIA_WRITE_PAGE_FACES");
    if (!out.isEmpty()) {
        ASSERT_TRUE(shot.save(out));
        GTEST_SKIP() << "reference written to " << out.toStdString();
    }
    QImage want(QString::fromLatin1(kReference));
    ASSERT_FALSE(want.isNull());
    want = want.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), want.size());
    int differ = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (shot.pixel(x, y) != want.pixel(x, y) && differ++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shot.pixel(x, y) << " want "
                              << want.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(PageFaces, ThePageShowsEachFaceOverThePictureInWindowOrder)
{
    BuildDiagram();
    // With captions, whatever the machine's fonts make of them.
    form->cuadro(0)->setCaption(QStringLiteral("Uno"));
    form->cuadro(3)->setCaption(QStringLiteral("Tres cuatro"));
    form->cuadro(5)->setCaption(QStringLiteral("Cinco"));
    form->RedibujarTodo(nullptr, false, 0, false);
    form->sizeg()->hide();
    QApplication::processEvents();
    const QImage shot = PageShot();
    QImage want = form->cont()->Image().convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&want);
        for (qzmBox *b : form->cont()->BoxOrder())
            if (b->isVisible())
                p.drawImage(b->pos(), b->Composed());
    }
    ASSERT_EQ(shot.size(), want.size());
    EXPECT_TRUE(shot == want);
    // Box 1 lies under box 3 where they overlap, box 0 over box 1.
    const std::vector<qzmBox *> &order = form->cont()->BoxOrder();
    EXPECT_EQ(order.front(), form->cuadro(1));
    EXPECT_EQ(order.back(), form->cuadro(0));
}

// Boxes moved after their window order changed (box 1 at the back, box 0
// at the front) show, and take the pointer, in that order at their new
// places; a box hidden then shows nothing and takes nothing.
TEST_F(PageFaces, BoxesMovedAfterTheirOrderChangedShowAndTakeThePointerInWindowOrder)
{
    BuildDiagram();
    form->sizeg()->hide();
    qzmBox *front = form->cuadro(0);
    qzmBox *back = form->cuadro(1);
    // The front box half over box 5, the back one half under box 3.
    front->Move(4500 + 900, 2700 + 450);
    back->Move(2700 + 900, 1800 + 600);
    form->RedibujarTodo(nullptr, false, 0, false);
    QApplication::processEvents();
    const auto composite = [&] {
        QImage want = form->cont()->Image().convertToFormat(QImage::Format_RGB32);
        QPainter p(&want);
        for (qzmBox *b : form->cont()->BoxOrder())
            if (b->isVisible())
                p.drawImage(b->pos(), b->Composed());
        return want;
    };
    EXPECT_TRUE(PageShot() == composite());
    const QRect onFive = front->geometry() & form->cuadro(5)->geometry();
    const QRect underThree = back->geometry() & form->cuadro(3)->geometry();
    ASSERT_FALSE(onFive.isEmpty());
    ASSERT_FALSE(underThree.isEmpty());
    EXPECT_EQ(form->cont()->BoxAt(onFive.center()), front);
    EXPECT_EQ(form->cont()->BoxAt(underThree.center()), form->cuadro(3));
    // A pixel of the back box that no other box covers.
    QPoint backAlone(-1, -1);
    for (int y = back->geometry().top(); y <= back->geometry().bottom() && backAlone.x() < 0; ++y)
        for (int x = back->geometry().left(); x <= back->geometry().right() && backAlone.x() < 0; ++x) {
            bool alone = true;
            for (int i = 0; i < form->doc().Count(); ++i)
                if (form->cuadro(i) != back && form->cuadro(i)->isVisible()
                    && form->cuadro(i)->geometry().contains(x, y))
                    alone = false;
            if (alone)
                backAlone = QPoint(x, y);
        }
    ASSERT_GE(backAlone.x(), 0);
    EXPECT_EQ(form->cont()->BoxAt(backAlone), back);
    back->setVisibleValue(false);
    QApplication::processEvents();
    EXPECT_NE(form->cont()->BoxAt(backAlone), back);
    EXPECT_TRUE(PageShot() == composite());
}

// An undo replaces every box: the boxes leave the page alone until the
// closing redraw, which paints the page as any full redraw of the restored
// diagram does, and the size grip stays the page's last child.
TEST_F(PageFaces, AnUndoPaintsThePageAsAFullRedrawAndKeepsTheGripOnTop)
{
    BuildDiagram();
    const QImage before = form->cont()->Image().copy();
    // A change recorded as a level of its own, then undone.
    form->cuadro(3)->Move(4200, 3000);
    form->RedibujarTodo(nullptr, false, 0, false);
    ASSERT_FALSE(form->cont()->Image() == before);
    const int level = form->doc().NivelUndo;
    form->Undo();
    ASSERT_EQ(form->doc().NivelUndo, level - 1);
    ASSERT_EQ(form->doc().Count(), 6);
    EXPECT_EQ(form->doc().Box(3).Left, 2700);
    const QImage undone = form->cont()->Image().copy();
    form->RedibujarTodo(nullptr, false, 99, false);
    EXPECT_TRUE(form->cont()->Image() == undone);
    EXPECT_EQ(form->cont()->children().last(), form->sizeg());
}

TEST_F(PageFaces, ThePointerReachesTheTopMostVisibleBoxUnderIt)
{
    BuildDiagram();
    form->cuadro(5)->Mark(false);
    PageWidget *page = form->cont();
    struct Spy
    {
        QSignalSpy down, move, up;
        explicit Spy(qzmBox *b)
            : down(b, &qzmBox::mouseDown), move(b, &qzmBox::mouseMove), up(b, &qzmBox::MouseUp)
        {
        }
    };
    // Boxes 0 (index order first, window order last) and 1 (window order
    // first) overlap at page twips (2100, 1050).
    const QPoint both(2100 / 15, 1050 / 15);
    ASSERT_TRUE(form->cuadro(0)->geometry().contains(both));
    ASSERT_TRUE(form->cuadro(1)->geometry().contains(both));
    {
        Spy s0(form->cuadro(0)), s1(form->cuadro(1));
        QTest::mousePress(page, Qt::LeftButton, {}, both);
        ASSERT_EQ(s0.down.size(), 1);
        EXPECT_EQ(s1.down.size(), 0);
        // In twips from the box's own corner.
        EXPECT_EQ(s0.down[0][2].toFloat(), float((both.x() - form->cuadro(0)->x()) * 15));
        EXPECT_EQ(s0.down[0][3].toFloat(), float((both.y() - form->cuadro(0)->y()) * 15));
        // While the button is held the pressed box has the mouse, also over
        // another box and off the boxes.
        QMouseEvent move(QEvent::MouseMove, QPointF(both + QPoint(1, 1)), QPointF(page->mapToGlobal(both)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(page, &move);
        EXPECT_EQ(s0.move.size(), 1);
        EXPECT_EQ(s1.move.size(), 0);
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(page->width() - 40, 5));
        EXPECT_EQ(s0.up.size(), 1);
        EXPECT_EQ(s1.up.size(), 0);
        EXPECT_FALSE(form->DraggingBoxes());
    }
    // Box 0 to the back: box 1 is now on top there.
    const QPoint again = form->cuadro(1)->geometry().topLeft() + QPoint(3, 3);
    ASSERT_TRUE(form->cuadro(0)->geometry().contains(again));
    rf::Dispatch::call(form->cuadro(0), QStringLiteral("ZOrder"), {1});
    {
        Spy s0(form->cuadro(0)), s1(form->cuadro(1));
        QTest::mouseClick(page, Qt::LeftButton, {}, again);
        EXPECT_EQ(s0.down.size(), 0);
        EXPECT_EQ(s1.down.size(), 1);
        EXPECT_EQ(form->doc().cuadrosel(), 1);
    }
    // A hidden box takes nothing: the box under it does.
    form->cuadro(1)->setVisibleValue(false);
    {
        Spy s0(form->cuadro(0)), s1(form->cuadro(1));
        QTest::mouseClick(page, Qt::LeftButton, {}, again);
        EXPECT_EQ(s0.down.size(), 1);
        EXPECT_EQ(s1.down.size(), 0);
    }
    // Where no box is, the page itself: a band.
    {
        Spy s0(form->cuadro(0)), s4(form->cuadro(4));
        const QPoint hidden = form->cuadro(4)->geometry().center();
        QTest::mousePress(page, Qt::LeftButton, {}, hidden);
        EXPECT_TRUE(form->Banding());
        QTest::mouseRelease(page, Qt::LeftButton, {}, hidden);
        EXPECT_EQ(s0.down.size() + s4.down.size(), 0);
    }
    // A double click reaches the box as one.
    {
        QSignalSpy dbl(form->cuadro(0), &qzmBox::dblClick);
        QTest::mouseDClick(page, Qt::LeftButton, {}, again);
        EXPECT_EQ(dbl.size(), 1);
    }
}

TEST_F(PageFaces, TheKeysGoToTheBoxLastPressedOrGivenTheFocus)
{
    BuildDiagram();
    form->cuadro(5)->Mark(false);
    PageWidget *page = form->cont();
    qzmBox *b = form->cuadro(2);
    QSignalSpy down(b, &qzmBox::KeyDown), press(b, &qzmBox::KeyPress), up(b, &qzmBox::KeyUp);
    QTest::mouseClick(page, Qt::LeftButton, {}, b->geometry().center());
    ASSERT_EQ(page->FocusBox(), b);
    QTest::keyClick(page, Qt::Key_A);
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down[0][0].toInt(), int('A'));
    ASSERT_EQ(press.size(), 1);
    EXPECT_EQ(press[0][0].toInt(), int('a'));
    EXPECT_EQ(up.size(), 1);
    // And on to the keyboard moves, which move the selected box.
    const float left = form->doc().Box(2).Left;
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_EQ(form->doc().Box(2).Left, left + 45);
    EXPECT_EQ(down.size(), 2);
    // A press on the empty page takes the keys back to the page.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() - 40, 5));
    EXPECT_EQ(page->FocusBox(), nullptr);
    QTest::keyClick(page, Qt::Key_A);
    EXPECT_EQ(down.size(), 2);
    // SetFocus by name gives them to a box.
    rf::Dispatch::call(b, QStringLiteral("SetFocus"));
    EXPECT_EQ(page->FocusBox(), b);
    QTest::keyClick(page, Qt::Key_B);
    EXPECT_EQ(down.size(), 3);
    // A box removed with the keys leaves them to the page.
    form->BorrarCuadro(5, false);
    rf::Dispatch::call(form->cuadro(4), QStringLiteral("SetFocus"));
    form->BorrarCuadro(4, false);
    EXPECT_EQ(page->FocusBox(), nullptr);
    QTest::keyClick(page, Qt::Key_Left);
}

// Ctrl+Z typed on the page: the Ctrl key reaches the box first, and the
// undo that follows steps back over the last edit. (A modifier alone
// records no undo level; see the keys' tests in the model.)
TEST_F(PageFaces, CtrlZTypedOnABoxStepsBackOverTheLastEdit)
{
    BuildDiagram();
    PageWidget *page = form->cont();
    qzmBox *b = form->cuadro(2);
    QTest::mouseClick(page, Qt::LeftButton, {}, b->geometry().center());
    ASSERT_EQ(page->FocusBox(), b);
    const float left = form->doc().Box(2).Left;
    QTest::keyClick(page, Qt::Key_Right);
    ASSERT_EQ(form->doc().Box(2).Left, left + 45);
    const int level = form->doc().NivelUndo;
    QSignalSpy down(b, &qzmBox::KeyDown);
    QTest::keyPress(page, Qt::Key_Control);
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down[0][0].toInt(), 17);
    EXPECT_EQ(form->doc().NivelUndo, level);
    form->MenuItem(QStringLiteral("mDeshacer"))->trigger();
    QTest::keyRelease(page, Qt::Key_Control);
    EXPECT_EQ(form->doc().Box(2).Left, left);
    EXPECT_EQ(form->doc().NivelUndo, level - 1);
}

TEST_F(PageFaces, ThePageShowsTheToolTipOfTheBoxUnderThePointer)
{
    BuildDiagram();
    form->cuadro(5)->Mark(false);
    PageWidget *page = form->cont();
    form->cuadro(0)->setToolTipText(QStringLiteral("cero"));
    // A box without a tip shows none.
    const QPoint on2 = form->cuadro(2)->geometry().center();
    QHelpEvent none(QEvent::ToolTip, on2, page->mapToGlobal(on2));
    QApplication::sendEvent(page, &none);
    EXPECT_TRUE(QToolTip::text().isEmpty());
    const QPoint on0 = form->cuadro(0)->geometry().topLeft() + QPoint(4, 4);
    QHelpEvent tip(QEvent::ToolTip, on0, page->mapToGlobal(on0));
    QApplication::sendEvent(page, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("cero"));
    QToolTip::hideText();
}

// The pointer check sees the page over a box (a box has no window of its
// own), so the page's custom pointer shows there too.
TEST_F(PageFaces, ThePointerCheckSeesThePageOverABox)
{
    BuildDiagram();
    form->activateWindow();
    QApplication::processEvents();
    const QPoint on0 = form->cont()->mapToGlobal(form->cuadro(0)->geometry().center());
    QCursor::setPos(on0);
    if (QApplication::widgetAt(on0) != form->cont())
        GTEST_SKIP() << "no window under the pointer on this platform";
    form->setMousePointer(Form1::PunteroDefault);
    rf::CanvasOf(*form)->CursorCheck_Timer();
    EXPECT_EQ(form->get_lhWnd(), qint32(reinterpret_cast<quintptr>(form->cont()) & 0x7FFFFFFF));
    EXPECT_EQ(form->MousePointer(), Form1::PunteroCustom);
}

TEST_F(PageFaces, ABoxIsNoWindowAndAnswersTheWindowMembersByName)
{
    BuildDiagram();
    qzmBox *b = form->cuadro(3);
    EXPECT_EQ(qobject_cast<QWidget *>(static_cast<QObject *>(b)), nullptr);
    EXPECT_EQ(rf::Dispatch::findChild(form.get(), QStringLiteral("cuadro"), 3), static_cast<QObject *>(b));
    EXPECT_EQ(rf::Dispatch::get(b, QStringLiteral("Name")).toString(), QStringLiteral("cuadro"));
    rf::Dispatch::set(b, QStringLiteral("FontName"), QStringLiteral("Courier"));
    EXPECT_EQ(form->doc().Box(3).FontName, QStringLiteral("Courier"));
    EXPECT_EQ(rf::Dispatch::get(b, QStringLiteral("fontname")).toString(), QStringLiteral("Courier"));
    // Move by name, in twips; the face follows.
    rf::Dispatch::call(b, QStringLiteral("Move"), {1500, 750});
    EXPECT_EQ(b->pos(), QPoint(100, 50));
    const int before = b->PaintCount();
    rf::Dispatch::call(b, QStringLiteral("Refresh"));
    EXPECT_EQ(b->PaintCount(), before) << "Refresh shows the face again without redrawing it";
    rf::Dispatch::set(b, QStringLiteral("Visible"), false);
    EXPECT_FALSE(b->isVisible());
    EXPECT_NE(form->cont()->BoxAt(b->geometry().center()), b);
}

// Move by name takes one to four arguments in twips, as the window method of
// a control does: Left, then Top, Width and Height, the ones given, without
// a redraw of the page; the document saved afterwards holds them.
TEST_F(PageFaces, MoveByNameTakesOneToFourArgumentsAndTheDocumentKeepsThem)
{
    BuildDiagram();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        QVariantList args;
        float left, top, width, height;
    } cases[] = {
        {{1230}, 1230, 900, 2100, 1500},
        {{1350, 450}, 1350, 450, 2100, 1500},
        {{1500, 600, 2400}, 1500, 600, 2400, 1500},
        {{1650, 750, 2700, 1800}, 1650, 750, 2700, 1800},
        {{QStringLiteral("1800"), 2.5 * 360}, 1800, 900, 2700, 1800},  // converted as by name
    };
    qzmBox *b = form->cuadro(1);
    for (const auto &c : cases) {
        const QString what = QStringLiteral("%1 arguments").arg(c.args.size());
        const int level = form->doc().NivelUndo;
        const int paints = b->PaintCount();
        const bool resized = c.args.size() > 2;
        rf::Dispatch::call(b, QStringLiteral("Move"), c.args);
        EXPECT_EQ(form->doc().NivelUndo, level) << qPrintable(what) << ": no redraw";
        EXPECT_EQ(b->PaintCount() > paints, resized) << qPrintable(what) << ": a new size repaints the box";
        EXPECT_EQ(b->geometry(), QRect(qRound(c.left / 15), qRound(c.top / 15), qRound(c.width / 15),
                                       qRound(c.height / 15)))
            << qPrintable(what);
        const QString path = dir.filePath(QStringLiteral("mover.qzm"));
        form->GuardarEsquema(path, false);
        rf::Document read;
        ASSERT_EQ(rf::LeerEsquema(path, form->doc(), &read), rf::LoadResult::Loaded) << qPrintable(what);
        const rf::BoxData &r = read.Box(1);
        EXPECT_EQ(r.Left, c.left) << qPrintable(what);
        EXPECT_EQ(r.Top, c.top) << qPrintable(what);
        EXPECT_EQ(r.Width, c.width) << qPrintable(what);
        EXPECT_EQ(r.Height, c.height) << qPrintable(what);
    }
    // Five arguments are one too many.
    try {
        rf::Dispatch::call(b, QStringLiteral("Move"), {1, 2, 3, 4, 5});
        ADD_FAILURE() << "five arguments taken";
    } catch (const rf::DispatchError &e) {
        EXPECT_EQ(e.number, 450);
    }
}
