// The mouse and the keys on the page and on the boxes: rubber band, clicks
// with Shift and Ctrl, dragging with grid, axis locks and magnet, resizing
// at the corner, middle-button pan, auto-scroll, arrow keys and Delete,
// link mode and the double click.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/canvas_shape.h"
#include "app/font_bar.h"
#include "app/page_widget.h"
#include "app/toolbar_windows.h"
#include "app/ventanas.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"

#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Twips per pixel. The document and the direct calls such as cuadro_mouseDown count in twips,
// while QTest events and widget positions count in pixels, so 300 twips are 20 pixels. P() divides
// as integers: a coordinate that is not a multiple of 15 loses its remainder.
constexpr int kTw = 15;

// Receives what the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival, so a test can tell how many times something was opened as well as
    // what.
    QList<QUrl> urls;
public slots:
    // Found by its name, since setUrlHandler is given the string "open". It must stay a slot with
    // this name and a QUrl argument, or the tests that install the catcher receive nothing.
    void open(const QUrl &url) { urls << url; }
};

// Every test starts with a started form, a large page and box 0 at a known place. Input comes in
// two ways: QTest events sent to the page in pixels, which also test how the page finds the box
// under the mouse, or cuadro_mouseDown, cuadro_mouseMove and cuadro_MouseUp called directly, in
// twips from the box's corner. Results are read back mostly from the document.
class Mouse : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form = Started();
        page = form->cont();
        // A page larger than the window, so that the bars have a range.
        doc().SetContSize(30000, 30000);
        // The size was written straight to the document, so the bars are ranged again here. 30000
        // twips are 2000 pixels; the pan test relies on a range of more than 100.
        form->ComprobarScrolls(0);
        Place(0, 120, 120, 1500, 600);
    }
    void TearDown() override
    {
        // No test here expects a message box unless it says so.
        if (!expectMessages) {
            EXPECT_TRUE(m_messages->log().isEmpty()) << m_messages->log().value(0).text.toStdString();
        }
        // The form goes before the base fixture is torn down, the reverse of the order in SetUp.
        // The page pointer dangles from here on.
        form.reset();
        FormFixture::TearDown();
    }

    rf::Document &doc() { return form->doc(); }

    // Writes the document directly in twips. Neither grid nor magnet corrects the values, so a
    // test can put a box between two grid steps, such as Left 975 with a step of 150.
    void Place(int i, float left, float top, float width, float height)
    {
        doc().SetBoxValue(i, rf::BoxProp::Left, left);
        doc().SetBoxValue(i, rf::BoxProp::Top, top);
        doc().SetBoxValue(i, rf::BoxProp::Width, width);
        doc().SetBoxValue(i, rf::BoxProp::Height, height);
    }
    // Returns the index of the new box. Box 0 exists from the start, so the first call in a test
    // gives 1. Indexes are only good until a box is deleted, because the later ones move down.
    int AddBox(float left, float top, float width = 1500, float height = 600)
    {
        form->NuevoCuadro(99);
        // The new box is the last one, so its index is the upper bound just after the call.
        const int n = doc().UBound();
        Place(n, left, top, width, height);
        // BorderStyle 1 is what marks a box as selected. Clearing it lets each test start from a
        // selection it made itself.
        doc().SetBoxValue(n, rf::BoxProp::BorderStyle, 0);
        return n;
    }
    // Makes exactly these boxes selected, without a mouse event. No box is pressed, so a following
    // press is the first thing the mouse code sees.
    void Select(std::initializer_list<int> boxes)
    {
        doc().QuitarSele();
        for (int i : boxes)
            doc().SetBoxValue(i, rf::BoxProp::BorderStyle, 1);
    }
    // Lists the boxes in ascending index order, not in the order they were selected. Expected
    // lists must be written in that order too.
    QList<int> Selected() const
    {
        QList<int> out;
        for (int i = 0; i < form->doc().Count(); ++i)
            if (form->doc().Box(i).BorderStyle == 1)
                out << i;
        return out;
    }
    // Twips to the widget pixels of a point.
    static QPoint P(int xTwips, int yTwips) { return QPoint(xTwips / kTw, yTwips / kTw); }
    // A point on box i's face (pixels from its top-left corner) as a page
    // pixel: the user reaches a box where the page shows it.
    QPoint At(const qzmBox *box, QPoint inBox) const { return box->pos() + inBox; }
    // Reads the face's position at the time of the call. After a drag the same inBox point
    // therefore means a different page pixel, one that has moved along with the box.
    QPoint At(int i, QPoint inBox) const { return At(form->cuadro(i), inBox); }

    // A mouse move with buttons held and modifiers (QTest's own move sends
    // no modifiers).
    static void Move(QWidget *w, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        // A move has no button that caused it, hence NoButton; the buttons held down go in the
        // next argument. A drag or a band would look released if they were missing.
        QMouseEvent me(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, buttons,
                       mods);
        // sendEvent delivers before it returns, so the expectations can follow the move directly.
        QApplication::sendEvent(w, &me);
    }

    // One shape serves both as the rubber band and as the circle of easy mode. The cast is
    // unchecked and relies on sele() being a CanvasShape.
    CanvasShape *Sele() const { return static_cast<CanvasShape *>(form->sele()); }
    CanvasShape *Line(int i) const { return static_cast<CanvasShape *>(form->mgline(i)); }

    std::unique_ptr<Form1> form;
    // Borrowed from the form, which must outlive it.
    PageWidget *page = nullptr;
    // Set by a test that provokes a message box; TearDown otherwise fails on the first logged one.
    // Such a test checks the log itself.
    bool expectMessages = false;
};

} // namespace

// ------------------------------------------------------------- the band

TEST_F(Mouse, BandSelectsExactlyTheBoxesStrictlyInsideWhateverTheDirectionAndButton)
{
    const int inside = AddBox(1500, 1500, 600, 300);  // 1500..2100 x 1500..1800
    const int onEdge = AddBox(1350, 1500, 300, 300);  // Left on the band's edge
    const int partly = AddBox(1950, 1200, 200, 300);  // sticks out at the top
    // Selected before each band and far outside it, so it shows that the band replaces the
    // selection instead of adding to it.
    const int far = AddBox(6000, 6000);
    // The four cases start at each of the four corners and all describe the same rectangle: 1350
    // to 2250 across and 1350 to 1950 down, which is 900 by 600 twips.
    struct Case
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        QPoint from, to;  // page pixels
    } cases[] = {
        {Qt::LeftButton, {}, P(1350, 1350), P(2250, 1950)},
        {Qt::LeftButton, {}, P(2250, 1950), P(1350, 1350)},  // right to left, bottom to top
        {Qt::LeftButton, Qt::ShiftModifier, P(1350, 1950), P(2250, 1350)},
        {Qt::RightButton, Qt::ControlModifier, P(2250, 1350), P(1350, 1950)},
    };
    for (const Case &c : cases) {
        Select({0, far});  // selected before, outside the band
        QTest::mousePress(page, c.button, c.mods, c.from);
        EXPECT_TRUE(form->Banding());
        EXPECT_FALSE(Sele()->isVisible()) << "the band shows at the first move";
        Move(page, c.to, c.button, c.mods);
        ASSERT_TRUE(Sele()->isVisible());
        EXPECT_EQ(Sele()->Left(), 1350);
        EXPECT_EQ(Sele()->Top(), 1350);
        EXPECT_EQ(Sele()->Width(), 900);
        EXPECT_EQ(Sele()->Height(), 600);
        // Boxes are picked at the release only. Until then the earlier selection has to survive
        // the move.
        EXPECT_EQ(Selected(), QList<int>({0, far})) << "moving the band selects nothing yet";
        QTest::mouseRelease(page, c.button, c.mods, c.to);
        EXPECT_FALSE(Sele()->isVisible());
        EXPECT_EQ(Sele()->Width(), 900) << "the last rectangle stays";
        // The comparison is strict. onEdge has its Left at 1350, exactly the band's own, and is
        // left out; partly begins at 1200, above the band's top of 1350. Only inside lies between
        // all four edges.
        EXPECT_EQ(Selected(), QList<int>({inside}));
        EXPECT_EQ(form->BandedBoxes(), QList<int>({inside}));
        EXPECT_FALSE(form->Banding());
    }
    // These two boxes matter by being absent from the selection; the indexes themselves are not
    // needed.
    Q_UNUSED(onEdge);
    Q_UNUSED(partly);
}

TEST_F(Mouse, BandThatCatchesNothingClearsTheSelectionAndEmptiesBandedBoxes)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    QTest::mousePress(page, Qt::LeftButton, {}, P(2970, 2970));
    // No move is sent between press and release, so the band has to take its end point from the
    // release itself. Box b ends at 7500 by 3600, inside the corner at 7800 by 3900.
    QTest::mouseRelease(page, Qt::LeftButton, {}, P(7800, 3900));
    EXPECT_EQ(form->BandedBoxes(), QList<int>({a, b}));
    QTest::mousePress(page, Qt::LeftButton, {}, P(9000, 9000));
    QTest::mouseRelease(page, Qt::LeftButton, {}, P(9900, 9900));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_TRUE(form->BandedBoxes().isEmpty());
}

// A click, with press and release at one point, differs from an empty band: it clears the
// selection too, but link mode stays armed. The band test below shows the other half.
TEST_F(Mouse, ClickOnTheEmptyPageClearsTheSelectionAndLeavesLinkModeArmed)
{
    AddBox(3000, 3000);
    form->SeleccionarTodo();
    // The names are written in odd case here on purpose of the check: properties set by name are
    // found whatever the case, as "LinkMode" in the next test shows.
    rf::Dispatch::set(form.get(), QStringLiteral("linkmode"), true);
    rf::Dispatch::set(form.get(), QStringLiteral("LINKSOURCE"), QStringLiteral("0"));
    QTest::mouseClick(page, Qt::LeftButton, {}, P(9000, 9000));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_TRUE(form->LinkMode());
    EXPECT_EQ(doc().ListCount(), 0);
    // A release that no press on the page began changes nothing.
    form->SeleccionarTodo();
    // Called without a press before it. Treated as the end of a band, it would clear the
    // selection; both boxes must remain.
    form->cont_MouseUp(1, 0, 100, 100);
    EXPECT_EQ(Selected().size(), 2);
}

TEST_F(Mouse, BandInLinkModeLinksTheSourceToEveryBandedBoxAndEndsLinkMode)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    rf::Dispatch::set(form.get(), QStringLiteral("LinkMode"), true);
    // The source is handed over as text. The links expected below begin with 0, so box 0 must
    // still be the current box after the two AddBox calls.
    rf::Dispatch::set(form.get(), QStringLiteral("LinkSource"), form->cuadroselText());
    QTest::mousePress(page, Qt::LeftButton, {}, P(2970, 2970));
    Move(page, P(7800, 3900), Qt::LeftButton);
    QTest::mouseRelease(page, Qt::LeftButton, {}, P(7800, 3900));
    // A link is kept as "from,to". The banded boxes are linked in ascending index order, so the
    // list can be compared as a whole.
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("0,%1").arg(a), QStringLiteral("0,%1").arg(b)}));
    EXPECT_FALSE(form->LinkMode());

    // An empty band in link mode adds nothing but still ends link mode.
    form->setLinkMode(true);
    QTest::mousePress(page, Qt::LeftButton, {}, P(12000, 12000));
    // The release lies 60 pixels from the press on both axes, so this is a band and not a click.
    // That is why link mode ends here, while the click on the empty page left it armed.
    QTest::mouseRelease(page, Qt::LeftButton, {}, P(12900, 12900));
    EXPECT_EQ(doc().ListCount(), 2);
    EXPECT_FALSE(form->LinkMode());
}

// ------------------------------------------------------------ link mode

TEST_F(Mouse, PressOnABoxInLinkModeLinksTheSourceToIt)
{
    const int a = AddBox(3000, 3000);
    doc().SetCuadrosel(0);
    // What "Ligar cuadro" does, by name.
    rf::Dispatch::set(form.get(), QStringLiteral("LinkMode"), true);
    rf::Dispatch::set(form.get(), QStringLiteral("LinkSource"), form->cuadroselText());
    QTest::mousePress(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("0,%1").arg(a)}));
    // One press both links and disarms. If link mode stayed on, the press on box 0 further down
    // would add a second link.
    EXPECT_FALSE(form->LinkMode());
    EXPECT_EQ(doc().cuadrosel(), a);
    EXPECT_EQ(form->cuadroselText(), QString::number(a));
    EXPECT_EQ(Selected(), QList<int>({a}));

    // Not armed: a press links nothing.
    QTest::mousePress(page, Qt::LeftButton, {}, At(0, QPoint(10, 10)));
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(0, QPoint(10, 10)));
    EXPECT_EQ(doc().ListCount(), 1);
}

// The boxes caught by the last band take precedence over the link source as the starting ends of
// the links.
TEST_F(Mouse, PressInLinkModeWithSeveralSelectedLinksEveryBandedBoxToThePressedOne)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    const int target = AddBox(3000, 9000);
    QTest::mousePress(page, Qt::LeftButton, {}, P(2970, 2970));
    QTest::mouseRelease(page, Qt::LeftButton, {}, P(7800, 3900));
    ASSERT_EQ(form->BandedBoxes(), QList<int>({a, b}));
    // Armed only after the band is finished. Were it on before, the release of the band would
    // itself make links and end link mode.
    form->setLinkMode(true);
    // Set to a box that is not in the band. No "0,target" appears in the list below, which shows
    // that the source is passed over when banded boxes are remembered.
    form->setLinkSource(0);
    QTest::mousePress(page, Qt::LeftButton, {}, At(target, QPoint(10, 10)));
    // Checked before the release: the links are made by the press.
    EXPECT_EQ(doc().lista(),
              QStringList({QStringLiteral("%1,%2").arg(a).arg(target), QStringLiteral("%1,%2").arg(b).arg(target)}));
    EXPECT_FALSE(form->LinkMode());
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(target, QPoint(10, 10)));
    EXPECT_EQ(Selected(), QList<int>({target}));
}

TEST_F(Mouse, BandedBoxesThatNoLongerExistAreSkippedByALaterLink)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    QTest::mousePress(page, Qt::LeftButton, {}, P(2970, 2970));
    QTest::mouseRelease(page, Qt::LeftButton, {}, P(7800, 3900));
    ASSERT_EQ(form->BandedBoxes(), QList<int>({a, b}));
    // b has the highest index, so deleting it leaves a's index as it was. The remembered band list
    // still came from the time when b existed.
    form->BorrarCuadro(b, false);
    // Box 0 stands first in the pair that results, so with true the given box is the source and
    // the banded ones are the targets.
    form->LigarMulti(0, true);
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("0,%1").arg(a)}));
}

// ----------------------------------------------------- clicks and drags

TEST_F(Mouse, ShiftAndCtrlClicksAddToTheSelectionUntilTheRelease)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                       Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers()}) {
        // Needed in every round, because the release of the previous one left only b selected.
        Select({0, a});
        QTest::mousePress(page, Qt::LeftButton, mods, At(b, QPoint(10, 10)));
        // The press adds b whatever the modifier, so that a drag that follows can carry the whole
        // group. Only the release reduces the selection to the pressed box.
        EXPECT_EQ(Selected(), QList<int>({0, a, b}));
        EXPECT_EQ(doc().cuadrosel(), b);
        EXPECT_TRUE(form->DraggingBoxes());
        QTest::mouseRelease(page, Qt::LeftButton, mods, At(b, QPoint(10, 10)));
        EXPECT_EQ(Selected(), QList<int>({b}));
        EXPECT_FALSE(form->DraggingBoxes());
    }
}

// The modifiers are read during the move, not at the press, which is always sent without any.
// Shift holds Top, Ctrl holds Left, both together hold both, and Alt also stops the box on both
// axes.
TEST_F(Mouse, DragMovesEverySelectedBoxAndTheAxisLocksKeepOneCoordinate)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        bool leftMoves, topMoves;
    } cases[] = {
        {{}, true, true},
        {Qt::ShiftModifier, true, false},
        {Qt::ControlModifier, false, true},
        {Qt::ShiftModifier | Qt::ControlModifier, false, false},
        {Qt::AltModifier, false, false},
    };
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 4500);
    for (const Case &c : cases) {
        Place(a, 3000, 3000, 1500, 600);
        Place(b, 6000, 4500, 1500, 600);
        // Only b is selected beforehand. Pressing a adds it, and the move then has to carry both.
        Select({b});
        QTest::mousePress(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
        // At() is evaluated before the event, from the box's old position. 20 pixels are 300 twips
        // and 12 are 180, so a goes from 3000 to 3300 and 3180 when nothing is locked.
        Move(page, At(a, QPoint(10 + 20, 10 + 12)), Qt::LeftButton, c.mods);  // 300, 180 twips
        EXPECT_EQ(doc().Box(a).Left, c.leftMoves ? 3300 : 3000);
        EXPECT_EQ(doc().Box(a).Top, c.topMoves ? 3180 : 3000);
        EXPECT_EQ(doc().Box(b).Left, c.leftMoves ? 6300 : 6000);
        EXPECT_EQ(doc().Box(b).Top, c.topMoves ? 4680 : 4500);
        // The face follows the document (pixels from twips).
        EXPECT_EQ(form->cuadro(a)->pos(), QPoint(rf::CInt(doc().Box(a).Left / kTw), rf::CInt(doc().Box(a).Top / kTw)));
        QTest::mouseRelease(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
        EXPECT_EQ(Selected(), QList<int>({a}));
    }
}

// Each box is rounded from its own free position; the pressed box's snapped travel is not handed
// on. a travels 200 twips, from 1000 to 1200, and with that b would end at 1175 instead of 1200.
TEST_F(Mouse, DragWithTheGridSnapsEveryBoxOnItsOwnHalvesToEven)
{
    doc().Grid = true;
    doc().GridX = 150;
    doc().GridY = 150;
    const int a = AddBox(1000, 1000);
    const int b = AddBox(975, 2000);   // 975 + 150 = 1125: 7.5 steps, to 8
    const int c = AddBox(1125, 3000);  // 1125 + 150 = 1275: 8.5 steps, to 8
    Select({b, c});
    QTest::mousePress(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    Move(page, At(a, QPoint(20, 13)), Qt::LeftButton);  // 150, 45 twips
    EXPECT_EQ(doc().Box(a).Left, 1200);  // 1150 -> 7.67 steps
    EXPECT_EQ(doc().Box(a).Top, 1050);   // 1045 -> 6.97 steps
    EXPECT_EQ(doc().Box(b).Left, 1200);
    EXPECT_EQ(doc().Box(b).Top, 2100);   // 2045 -> 13.63
    // 8.5 steps go to the even 8, so 1200. Rounding halves up would give 9 steps, 1350. b's 7.5
    // steps go up to the same 8, so the two boxes together pin the rule.
    EXPECT_EQ(doc().Box(c).Left, 1200);
    EXPECT_EQ(doc().Box(c).Top, 3000);   // 3045 -> 20.3
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(a, QPoint(20, 13)));
    // A grid step of 0 leaves the boxes where they are.
    doc().GridX = 0;
    QTest::mousePress(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    Move(page, At(a, QPoint(30, 30)), Qt::LeftButton);
    EXPECT_EQ(doc().Box(a).Left, 1200);
    // GridY is still 150 and the mouse went 300 twips down, yet Top stays as well: a zero step on
    // one axis holds the box on both.
    EXPECT_EQ(doc().Box(a).Top, 1050);
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(a, QPoint(30, 30)));
}

// Box a ends at Left 9000 with its right edge at 10500, beyond the page width of 8535, so the drag
// must widen the page. The release then settles the bars and shows the new end.
TEST_F(Mouse, ADragThatGrowsThePageEndsScrolledToTheGrownEnd)
{
    doc().SetContSize(8535, 7095);
    // Ranges the bars for the small page, replacing the range that SetUp made for 30000 twips.
    form->ComprobarScrolls(0);
    const int a = AddBox(6000, 1500);
    QTest::mousePress(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    Move(page, At(a, QPoint(10 + 200, 10)), Qt::LeftButton);  // 3000 twips right
    EXPECT_GT(doc().ContWidth(), 8535);
    // The growth is remembered while the button is held and is back to 0 after the release, so one
    // drag cannot affect the next.
    EXPECT_EQ(form->PageGrowth(), 2);
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    EXPECT_EQ(form->PageGrowth(), 0);
    EXPECT_GT(form->hs()->maximum(), 0);
    EXPECT_EQ(form->hs()->value(), form->hs()->maximum());
}

// A maximised window: the page fits, and the scroll bars were last ranged
// while the window was smaller than the page. Dragging a box past the
// page's right edge grows the page; the view keeps the whole page and the
// dragged box in sight, and the bars move over the whole page.
TEST_F(Mouse, ADragPastThePageEdgeInAWideWindowKeepsThePageInSight)
{
    ASSERT_GT(form->hs()->maximum(), 100) << "ranged while the window was smaller than the page";
    // Leaves a scroll position other than 0. A page that later fits must drop it, which the check
    // of page->x() below depends on.
    form->hs()->setValue(form->hs()->maximum() / 2);
    form->resize(1600, 1000);
    // Lets the resize reach the form's own layout before the page is redrawn for its new size.
    QApplication::processEvents();
    doc().SetContSize(8535, 7095);
    form->RedibujarTodo(nullptr, false, 0, false);
    // A lambda and not a stored rectangle, since the window is resized again further down.
    const auto clientRect = [this] { return form->clientArea()->rect(); };
    const auto onClient = [this](QWidget *w) {
        return QRect(w->mapTo(form->clientArea(), QPoint(0, 0)), w->size());
    };
    // A box is located on the page by its pos(), so its corner is mapped through the page and not
    // through the box.
    const auto onClientBox = [this](const qzmBox *b) {
        return QRect(page->mapTo(form->clientArea(), b->pos()), b->size());
    };
    EXPECT_FALSE(form->hs()->isEnabled());
    EXPECT_EQ(page->x(), 0) << "a page that fits is not scrolled";

    const int a = AddBox(6000, 1500);
    qzmBox *box = form->cuadro(a);
    QTest::mousePress(page, Qt::LeftButton, {}, At(box, QPoint(10, 10)));
    // Left becomes 9000 and the right edge 10500 twips, or 700 pixels: past the page's 569, but
    // well inside a window of 1600.
    Move(page, At(box, QPoint(10 + 200, 10)), Qt::LeftButton);  // 3000 twips right: past the edge
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(box, QPoint(10 + 200, 10)));
    EXPECT_GT(doc().ContWidth(), 8535);
    EXPECT_EQ(form->PageGrowth(), 0);
    EXPECT_EQ(page->x(), 0) << "the grown page still fits: it stays where it was";
    EXPECT_TRUE(clientRect().contains(onClient(page))) << "the whole page is in sight";
    EXPECT_TRUE(clientRect().contains(onClientBox(box)));
    // Resizing the window keeps it so.
    form->resize(1500, 950);
    QApplication::processEvents();
    EXPECT_EQ(page->x(), 0);

    // Dragged on until the page is wider than the window: the bar scrolls
    // it, from its left edge to its right one, and the box stays in sight.
    Place(a, 21000, 1500, 1500, 600);
    QTest::mousePress(page, Qt::LeftButton, {}, At(box, QPoint(10, 10)));
    // 100 pixels are 1500 twips, so Left goes from 21000 to 22500 and the right edge to 24000.
    // That is 1600 pixels, more than the window's 1500, and now the page has to scroll.
    Move(page, At(box, QPoint(10 + 100, 10)), Qt::LeftButton);
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(box, QPoint(10 + 100, 10)));
    const int view = form->hs()->width();  // the page's room beside the vertical bar
    ASSERT_GT(page->width(), view);
    EXPECT_TRUE(form->hs()->isEnabled());
    // One pixel of tolerance for the rounding between twips and pixels.
    EXPECT_NEAR(form->hs()->maximum(), page->width() - view, 1);
    EXPECT_EQ(form->hs()->value(), form->hs()->maximum()) << "the grown end in view";
    // At the end of the bar the page's right edge meets the right edge of the view, so no empty
    // strip is shown beside it.
    EXPECT_NEAR(page->x() + page->width(), view, 1);
    EXPECT_TRUE(clientRect().contains(onClientBox(box)));
    form->hs()->setValue(0);
    EXPECT_EQ(page->x(), 0);
}

// --------------------------------------------------------------- resize

TEST_F(Mouse, PressInTheCornerResizesAndOnItsEdgeDrags)
{
    const int a = AddBox(1500, 1500, 1500, 600);
    qzmBox *box = form->cuadro(a);
    // 95 px = 1425 twips > 1500 - 120; 35 px = 525 > 600 - 120.
    QTest::mousePress(page, Qt::LeftButton, {}, At(box, QPoint(95, 35)));
    EXPECT_TRUE(form->ResizingBox());
    EXPECT_FALSE(form->DraggingBoxes());
    Move(page, At(box, QPoint(120, 50)), Qt::LeftButton);
    // 120 pixels are 1800 twips, plus 60 makes 1860. The height follows the same way: 50 pixels
    // are 750, and 810 with the 60. Left and Top are not touched by a resize.
    EXPECT_EQ(doc().Box(a).Width, 1860);  // 60 twips beyond the mouse
    EXPECT_EQ(doc().Box(a).Height, 810);
    EXPECT_EQ(doc().Box(a).Left, 1500);
    EXPECT_EQ(box->size(), QSize(124, 54));
    EXPECT_EQ(form->CustomPointerImage(), Form1::ImagenPuntero::resicon);
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(box, QPoint(120, 50)));
    EXPECT_FALSE(form->ResizingBox());

    // X exactly Width - 120: a drag.
    Place(a, 1500, 1500, 1500, 600);
    // The corner test is strict, so 1380 is still outside. Y at 525 is beyond 480, which leaves X
    // alone to decide between resize and drag.
    form->cuadro_mouseDown(a, 1, 0, 1380, 525);
    EXPECT_TRUE(form->DraggingBoxes());
    EXPECT_FALSE(form->ResizingBox());
    // The travel is zero, so the box stays put; the move is only there to set the pointer image
    // for a drag.
    form->cuadro_mouseMove(a, 1, 0, 1380, 525);
    EXPECT_EQ(form->CustomPointerImage(), Form1::ImagenPuntero::selicon);
    form->cuadro_MouseUp(a, 1, 0, 1380, 525);
}

TEST_F(Mouse, ResizeWithTheGridMakesTheSizeAGridMultiple)
{
    doc().Grid = true;
    doc().GridX = 150;
    doc().GridY = 150;
    const int a = AddBox(1500, 1500, 1500, 600);
    // With the grid on, the mouse position itself is rounded, without the 60 twips added in the
    // free resize. 375 is 2.5 steps and goes to the even 2, so 300; with 60 more it would be 2.9
    // steps and give 450. 225 is 1.5 steps, to 2; 380 is 2.53, to 3.
    const struct
    {
        float x;
        float width;
    } cases[] = {{225, 300}, {375, 300}, {380, 450}, {1500, 1500}};
    for (const auto &c : cases) {
        Place(a, 1500, 1500, 1500, 600);
        // Beyond 1380 and 480, the corner limits of a box of 1500 by 600, so this press starts a
        // resize.
        form->cuadro_mouseDown(a, 1, 0, 1450, 550);
        ASSERT_TRUE(form->ResizingBox());
        form->cuadro_mouseMove(a, 1, 0, c.x, 525);
        EXPECT_EQ(doc().Box(a).Width, c.width) << c.x;
        EXPECT_EQ(doc().Box(a).Height, 600);  // 3.5 steps: to the even 4
        form->cuadro_MouseUp(a, 1, 0, c.x, 525);
    }
}

TEST_F(Mouse, RightPressOpensAFreshBoxDialogAndInTheCornerAlsoResizes)
{
    const int a = AddBox(1500, 1500, 1500, 600);
    QTest::mousePress(page, Qt::RightButton, {}, At(a, QPoint(10, 10)));
    QWidget *first = rf::Ventanas::Find(QStringLiteral("tx"));
    ASSERT_NE(first, nullptr);
    // Away from the corner the right button makes the box current and opens the dialog, but starts
    // no drag.
    EXPECT_FALSE(form->DraggingBoxes());
    EXPECT_EQ(doc().cuadrosel(), a);
    QTest::mouseRelease(page, Qt::RightButton, {}, At(a, QPoint(10, 10)));
    // Turns null when the dialog is destroyed. Comparing addresses would not do, since the new
    // dialog could be given the old one's memory.
    QPointer<QWidget> old(first);
    QTest::mousePress(page, Qt::RightButton, {}, At(a, QPoint(95, 35)));
    EXPECT_TRUE(old.isNull()) << "the open dialog was replaced";
    EXPECT_NE(rf::Ventanas::Find(QStringLiteral("tx")), nullptr);
    EXPECT_TRUE(form->ResizingBox());
    QTest::mouseRelease(page, Qt::RightButton, {}, At(a, QPoint(95, 35)));
    EXPECT_FALSE(form->ResizingBox());
    // Looked up again because the first dialog is gone and only the replacement is open. It is
    // closed here so that it does not stay behind after the test.
    delete rf::Ventanas::Find(QStringLiteral("tx"));
}

// Filling the bar's controls changes their values, which could look like the user choosing a font.
// b is selected and has another font, so it would reveal a font that was applied by mistake.
TEST_F(Mouse, PressOnABoxShowsItsFontInTheFontBarWithoutApplyingIt)
{
    rf::Barras::LoadToolbar(form->barHost(), QStringLiteral("ft"));
    auto *ft = qobject_cast<FontBar *>(rf::Barras::BarWindowOf(form->barHost(), QStringLiteral("ft")));
    ASSERT_NE(ft, nullptr);
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    doc().SetBoxValue(a, rf::BoxProp::FontBold, true);
    doc().SetBoxValue(a, rf::BoxProp::FontSize, 14);
    doc().SetBoxValue(a, rf::BoxProp::ForeColor, 0x0000FF);
    doc().SetBoxValue(b, rf::BoxProp::FontUnderline, true);
    Select({b});
    QTest::mousePress(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    // Bold and 14 belong to a, the pressed box. The bar reads from that one and not from b, which
    // was already selected.
    EXPECT_TRUE(ft->format(0)->isChecked());
    EXPECT_FALSE(ft->format(2)->isChecked());
    EXPECT_EQ(ft->Combo1()->currentText(), QStringLiteral("14"));
    // The guard must be down again after the fill, or the user's next change in the bar would
    // still count as part of it.
    EXPECT_FALSE(ft->Updating());
    EXPECT_FALSE(doc().Box(b).FontBold) << "nothing applied to the other selected box";
    // The size that b was created with; a's 14 has not reached it.
    EXPECT_EQ(doc().Box(b).FontSize, 9);
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
}

// --------------------------------------------------------------- magnet

TEST_F(Mouse, MagnetSnapsToTheNearestLeftWithinAGridStepAndShowsTheGuideLine)
{
    // The grid itself is not switched on here. The steps still serve as the reach of the magnet,
    // one for each axis.
    doc().GridX = 150;
    doc().GridY = 150;
    rf::Dispatch::set(form.get(), QStringLiteral("magneton"), true);
    const int dragged = AddBox(3000, 3000);
    const int near1 = AddBox(1000, 9000);
    const int near2 = AddBox(1298, 12000);  // as far from 1149 as near1
    // A box snaps when the distance is less than the step, not equal to it. 850 is exactly 150
    // from 1000 and stays free; 1150 is 150 from near1 but 148 from near2, so it goes to 1298;
    // 1450 is 152 away and stays.
    struct Case
    {
        float freeLeft;
        bool snaps;
        float left;
    } cases[] = {
        {1149, true, 1000},   // 149 from near1 (and from near2: the lower index)
        {850, false, 850},    // exactly a grid step from near1
        {1150, true, 1298},   // a step from near1, 148 from near2
        {1450, false, 1450},
    };
    for (const Case &c : cases) {
        Place(dragged, 3000, 3000, 1500, 600);
        doc().QuitarSele();
        form->cuadro_mouseDown(dragged, 1, 0, 300, 300);
        // Turns the wanted free Left into a mouse position. For 1149 the mouse goes to 300 - 1851
        // = -1551, and a box that started at 3000 arrives at 1149. Y does not change, so Top has
        // no travel.
        form->cuadro_mouseMove(dragged, 1, 0, 300 + (c.freeLeft - 3000), 300);
        EXPECT_EQ(doc().Box(dragged).Left, c.left) << c.freeLeft;
        EXPECT_EQ(doc().Box(dragged).Top, 3000);
        EXPECT_EQ(Line(0)->isVisible(), c.snaps);
        // No other box has its Top within 150 of 3000, so the horizontal guide stays hidden
        // although the magnet is on for both axes.
        EXPECT_FALSE(Line(1)->isVisible());
        if (c.snaps) {
            const int to = c.left == 1000 ? near1 : near2;
            EXPECT_EQ(form->SnapBoxes(0), to);
            EXPECT_EQ(Line(0)->X1(), c.left);
            EXPECT_EQ(Line(0)->X2(), c.left);
            EXPECT_EQ(Line(0)->Y1(), 0);
            // The guide runs over the whole height of the page, not just between the two boxes.
            EXPECT_EQ(Line(0)->Y2(), page->ScaleHeight());
            EXPECT_TRUE(form->cuadro(to)->sel().visible && form->cuadro(to)->sel().invert) << "marked";
        }
        // The release takes away the guide and the mark on the box snapped to. Both candidates are
        // checked, since the case decides which one was marked.
        form->cuadro_MouseUp(dragged, 1, 0, 300, 300);
        EXPECT_FALSE(Line(0)->isVisible());
        EXPECT_FALSE(form->cuadro(near1)->sel().invert);
        EXPECT_FALSE(form->cuadro(near2)->sel().invert);
    }
    // The same distance to two boxes: the lower index wins.
    EXPECT_EQ(form->NearestBorder(dragged, false, 1149), 1000);
    EXPECT_EQ(form->SnapBoxes(0), near1);
    // The vertical axis through the public member: the Top of the nearest.
    EXPECT_EQ(form->NearestBorder(dragged, true, 9100), 9000);
    EXPECT_TRUE(Line(1)->isVisible());
    EXPECT_EQ(Line(1)->Y1(), 9000);
    EXPECT_EQ(Line(1)->X2(), page->ScaleWidth());
    // With nothing in reach the given position comes back unchanged. 9150 is exactly one step from
    // 9000, and the guide left by the call before has to go.
    EXPECT_EQ(form->NearestBorder(dragged, true, 9150), 9150);
    EXPECT_FALSE(Line(1)->isVisible());
}

TEST_F(Mouse, WithTheMagnetSeveralSelectedBoxesMoveByThePressedBoxsSnap)
{
    rf::Dispatch::set(form.get(), QStringLiteral("MagnetOn"), true);
    doc().GridX = 150;
    doc().GridY = 150;
    const int dragged = AddBox(3000, 3000);
    const int follower = AddBox(6000, 4500);
    const int anchor = AddBox(1000, 1000);
    Select({follower});
    form->cuadro_mouseDown(dragged, 1, 0, 300, 300);
    // The free position lies 100 and 70 twips from the anchor, within the step of 150 on both
    // axes, so the box snaps on both at once.
    form->cuadro_mouseMove(dragged, 1, 0, 300 - 1900, 300 - 1930);  // free 1100, 1070
    EXPECT_EQ(doc().Box(dragged).Left, 1000);
    EXPECT_EQ(doc().Box(dragged).Top, 1000);
    // The follower takes the pressed box's snapped travel, which keeps the group's shape. The
    // mouse's own travel of -1900 and -1930 would have put it at 4100 and 2570.
    EXPECT_EQ(doc().Box(follower).Left, 4000);  // moved by the same -2000
    EXPECT_EQ(doc().Box(follower).Top, 2500);
    EXPECT_TRUE(Line(0)->isVisible());
    EXPECT_TRUE(Line(1)->isVisible());
    EXPECT_EQ(form->SnapBoxes(0), anchor);
    EXPECT_EQ(form->SnapBoxes(1), anchor);
    form->cuadro_MouseUp(dragged, 1, 0, 300, 300);
    EXPECT_FALSE(Line(0)->isVisible());
    EXPECT_FALSE(Line(1)->isVisible());
}

// A deliberate mend: the release brings a group dragged above or left of the
// page back to 0 on that axis, shifted together.
TEST_F(Mouse, ABoxDraggedOffThePageComesBackAtTheReleaseWithItsGroup)
{
    // The shift is worked out per axis. In the first case the pressed box lands at 2000 - 3000 =
    // -1000 and is brought back by 1000; the other one, at 3000 - 3000 = 0, gets the same 1000. In
    // the third, X is shifted by 2000 and Y by 3000.
    struct Case
    {
        const char *what;
        float dx, dy;            // travel of the pressed box
        float left, top;         // where the pressed box ends
        float otherLeft, otherTop;  // where the box dragged along ends
    } cases[] = {
        {"left of the page", -3000, 0, 0, 2000, 1000, 4000},
        {"above the page", 0, -2600, 2000, 0, 3000, 2000},
        {"both", -4000, -5000, 0, 0, 1000, 2000},
        {"on the page", -900, -900, 1100, 1100, 2100, 3100},
    };
    const int pressed = AddBox(2000, 2000);
    const int along = AddBox(3000, 4000);
    const int still = AddBox(5000, 5000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Place(pressed, 2000, 2000, 1500, 600);
        Place(along, 3000, 4000, 1500, 600);
        doc().SetBoxValue(still, rf::BoxProp::Left, -700.0f);  // placed by a document: stays
        Select({along});
        // The press adds the pressed box to the selection beside along, so the two form the group.
        // still is not selected and takes no part.
        form->cuadro_mouseDown(pressed, 1, 0, 300, 300);
        form->cuadro_mouseMove(pressed, 1, 0, 300 + c.dx, 300 + c.dy);
        // Released at the point of the last move, so what changes afterwards is the correction and
        // not more travel.
        form->cuadro_MouseUp(pressed, 1, 0, 300 + c.dx, 300 + c.dy);
        EXPECT_EQ(doc().Box(pressed).Left, c.left);
        EXPECT_EQ(doc().Box(pressed).Top, c.top);
        EXPECT_EQ(doc().Box(along).Left, c.otherLeft);
        EXPECT_EQ(doc().Box(along).Top, c.otherTop);
        EXPECT_EQ(doc().Box(still).Left, -700);
        // The release reduces the selection to the pressed box, but only after the group has been
        // shifted: along has already come back with it.
        EXPECT_EQ(Selected(), QList<int>{pressed});
    }
    // A press and release without a move is no drag: a box placed off the
    // page by a document stays where it is.
    Place(pressed, -400, -300, 1500, 600);
    doc().QuitarSele();
    form->cuadro_mouseDown(pressed, 1, 0, 300, 300);
    // The correction depends on a move having taken place. Without that condition a plain click
    // would pull this box to 0.
    form->cuadro_MouseUp(pressed, 1, 0, 300, 300);
    EXPECT_EQ(doc().Box(pressed).Left, -400);
    EXPECT_EQ(doc().Box(pressed).Top, -300);
}

// ------------------------------------------------------------------ pan
// ------------------------------------------------------------------ pan

TEST_F(Mouse, MiddleButtonPansWithinTheBarsAndChangesNothingElse)
{
    // The later values of 110 and 70 must lie within the bars' range, otherwise the bars would
    // stop short and the numbers would prove nothing.
    ASSERT_GT(form->hs()->maximum(), 100);
    ASSERT_GT(form->vs()->maximum(), 100);
    // Starts away from 0, so that both bars have room to move either way.
    form->hs()->setValue(60);
    form->vs()->setValue(40);
    const int a = AddBox(3000, 3000);
    Select({a});
    form->setLinkMode(true);
    QTest::mousePress(page, Qt::MiddleButton, {}, QPoint(200, 300));  // below box a
    EXPECT_TRUE(form->Panning());
    EXPECT_FALSE(form->Banding());
    EXPECT_EQ(form->MousePointer(), Form1::PunteroSizeAll);
    Move(page, QPoint(150, 270), Qt::MiddleButton);  // 50 left, 30 up
    // The page follows the hand, so moving left raises the bar: 60 + 50 = 110. In the same way, 30
    // pixels up take the vertical bar from 40 to 70.
    EXPECT_EQ(form->hs()->value(), 110);
    EXPECT_EQ(form->vs()->value(), 70);
    // Far beyond either end the bars stop at their ends.
    Move(page, QPoint(-5000, 5000), Qt::MiddleButton);
    EXPECT_EQ(form->hs()->value(), form->hs()->maximum());
    EXPECT_EQ(form->vs()->value(), form->vs()->minimum());
    QTest::mouseRelease(page, Qt::MiddleButton, {}, QPoint(10, 10));
    EXPECT_FALSE(form->Panning());
    // The pointer goes back to the custom one; left at the size-all shape it would suggest a pan
    // that is over.
    EXPECT_EQ(form->MousePointer(), Form1::PunteroCustom);
    EXPECT_EQ(Selected(), QList<int>({a}));
    // A left press on the page would have started a band and could have changed both selection and
    // link mode. The middle button touches neither.
    EXPECT_TRUE(form->LinkMode());
}

TEST_F(Mouse, AfterAPanThePagesShadowLiesBehindIt)
{
    doc().SetContSize(3000, 3000);  // 200 x 200 pixels, smaller than the window
    form->ComprobarScrolls(0);
    QTest::mousePress(page, Qt::MiddleButton, {}, QPoint(20, 150));  // below box 0
    QTest::mouseRelease(page, Qt::MiddleButton, {}, QPoint(20, 150));
    // Paints the client area into an image, so the pixels beside the page can be read. page->pos()
    // gives the page's origin within that image.
    const QImage shot = form->clientArea()->grab().toImage();
    const QPoint at = page->pos();
    // 240 twips (16 pixels) right of and below the page, in dark grey.
    EXPECT_EQ(shot.pixelColor(at.x() + 208, at.y() + 100), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(at.x() + 100, at.y() + 208), QColor(128, 128, 128));
    // The page is 200 pixels wide and the shadow 16 more, so it ends at 216. 208 lies in the
    // middle of the strip and 220 just beyond it.
    EXPECT_NE(shot.pixelColor(at.x() + 220, at.y() + 100), QColor(128, 128, 128));
}

TEST_F(Mouse, AutoScrollMovesThePageWhileABandIsHeldAgainstAnEdge)
{
    // The timer is found by name and runs only while the button is held: off before the press, on
    // after it and off again after the release.
    QTimer *docDrag = form->timer(QStringLiteral("DocDrag"));
    ASSERT_NE(docDrag, nullptr);
    EXPECT_FALSE(docDrag->isActive());
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(docDrag->isActive());
    EXPECT_EQ(docDrag->interval(), 250);

    const QRect outer = form->frameGeometry();
    const float left0 = form->ContLeft(), top0 = form->ContTop();
    const int hs0 = form->hs()->value();
    // Against the right edge: 600 twips to the left per tick.
    QCursor::setPos(outer.right() - 2, outer.center().y());
    // The tick is called directly and not awaited, which makes the number of steps exact. It reads
    // the real cursor position, hence the setPos before it, and not the place where the press was
    // sent.
    form->DocDrag_Timer();
    EXPECT_EQ(form->ContLeft(), left0 - 600);
    EXPECT_EQ(form->ContTop(), top0);
    form->DocDrag_Timer();
    EXPECT_EQ(form->ContLeft(), left0 - 1200);
    // Auto-scroll shifts the page itself. The bar's value is left behind, so it cannot be used to
    // tell where the page is at this moment.
    EXPECT_EQ(form->hs()->value(), hs0) << "the bars are not moved";
    // Against the bottom edge: up.
    QCursor::setPos(outer.center().x(), outer.bottom() - 2);
    form->DocDrag_Timer();
    EXPECT_EQ(form->ContTop(), top0 - 600);
    // In the middle: nothing.
    QCursor::setPos(outer.center());
    form->DocDrag_Timer();
    // The two earlier ticks at the right and the one at the bottom still count; the tick in the
    // middle adds nothing to either axis.
    EXPECT_EQ(form->ContLeft(), left0 - 1200);
    EXPECT_EQ(form->ContTop(), top0 - 600);

    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(docDrag->isActive());
}

// ----------------------------------------------------------------- keys

TEST_F(Mouse, ArrowKeysMoveEverySelectedBox45Twips)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 4500);
    const int still = AddBox(9000, 4500);
    Select({a, b});
    const struct
    {
        Qt::Key key;
        float dx, dy;
    } cases[] = {{Qt::Key_Left, -45, 0}, {Qt::Key_Right, 45, 0}, {Qt::Key_Up, 0, -45}, {Qt::Key_Down, 0, 45}};
    // Four keys by two routes. Every key must move the boxes the same way whether a box has the
    // keyboard or the page takes the key itself.
    for (const auto &c : cases) {
        // The keys reach the page; it hands them to the box that has the
        // keyboard (given by name here), or takes them itself.
        for (qzmBox *target : {form->cuadro(a), static_cast<qzmBox *>(nullptr)}) {
            if (target)
                rf::Dispatch::call(target, QStringLiteral("SetFocus"));
            else
                page->SetFocusBox(nullptr);
            // Made anew in each round, so it holds only this round's keys.
            QSignalSpy boxKeys(form->cuadro(a), &qzmBox::KeyDown);
            // Read before the key, because the positions carry over from round to round and are
            // not reset.
            const float la = doc().Box(a).Left, ta = doc().Box(a).Top;
            const float lb = doc().Box(b).Left, tb = doc().Box(b).Top;
            QTest::keyClick(page, c.key, Qt::ShiftModifier);  // Shift is not looked at
            if (target) {
                ASSERT_FALSE(boxKeys.isEmpty());
                // QTest also presses Shift itself when that modifier is given, so other entries
                // may come first. The arrow is the last one.
                EXPECT_EQ(boxKeys.last()[0].toInt(), rf::KeyCodeOf(c.key));
            } else {
                EXPECT_TRUE(boxKeys.isEmpty());
            }
            EXPECT_EQ(doc().Box(a).Left, la + c.dx);
            EXPECT_EQ(doc().Box(a).Top, ta + c.dy);
            EXPECT_EQ(doc().Box(b).Left, lb + c.dx);
            EXPECT_EQ(doc().Box(b).Top, tb + c.dy);
        }
    }
    EXPECT_EQ(doc().Box(still).Left, 9000);
    EXPECT_EQ(doc().Box(still).Top, 4500);
}

TEST_F(Mouse, DeleteRemovesTheSelectedBoxesAndTheirLinks)
{
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    const int c = AddBox(9000, 3000);
    // The three links cover the cases: the first two each have a deleted box at one end and must
    // go, while the third joins the two boxes that stay.
    form->Ligar(0, a);
    form->Ligar(b, c);
    form->Ligar(0, c);
    doc().SetBoxValue(c, rf::BoxProp::Caption, QStringLiteral("kept"));
    Select({a, b});
    // On a box whose face stays (the last face goes, not this one).
    rf::Dispatch::call(form->cuadro(a), QStringLiteral("SetFocus"));
    QTest::keyClick(page, Qt::Key_Delete);
    ASSERT_EQ(doc().Count(), 2);
    EXPECT_EQ(form->CuadroCount(), 2);
    EXPECT_EQ(doc().Box(1).Caption, QStringLiteral("kept"));
    // c was box 3 and becomes box 1 once 1 and 2 are gone. The surviving link "0,3" has to be
    // renumbered with it.
    EXPECT_EQ(doc().lista(), QStringList({QStringLiteral("0,1")}));
    EXPECT_TRUE(Selected().isEmpty());
    // On the page, every box selected: the last one stays, with a message.
    form->SeleccionarTodo();
    expectMessages = true;
    // Queued before the key, since the message box asks for its answer while the key is being
    // handled.
    m_messages->answerMessage(rf::AnswerOk);
    QTest::keyClick(page, Qt::Key_Delete);
    EXPECT_EQ(doc().Count(), 1);
    // The survivor is the box with the highest index, now renumbered to 0. Its link goes because
    // the box at the other end was removed.
    EXPECT_EQ(doc().Box(0).Caption, QStringLiteral("kept"));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(doc().ListCount(), 0);
    // Nothing pending means the prepared answer was used, and the log size shows that the message
    // came once and not once for each box.
    EXPECT_EQ(m_messages->pending(), 0);
    EXPECT_EQ(m_messages->log().size(), 1);
}

// ---------------------------------------------------------- double click

TEST_F(Mouse, DoubleClickFollowsTheHyperlinkOrInEasyModeMakesABox)
{
    UrlCatcher catcher;
    // From here on https addresses go to the catcher and not to the desktop. The registration
    // holds for the whole process and keeps a pointer to a local object, so it must be undone
    // before the test ends.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    const int a = AddBox(3000, 3000);
    // No hyperlink: nothing.
    QTest::mouseDClick(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    EXPECT_TRUE(catcher.urls.isEmpty());
    // Still two boxes: outside easy mode a double click makes no new one.
    EXPECT_EQ(doc().Count(), 2);

    doc().SetBoxValue(a, rf::BoxProp::Hyperlink, QStringLiteral("https://example.org/a"));
    doc().SetBoxValue(a, rf::BoxProp::LinkType, 0);
    QTest::mouseDClick(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://example.org/a")));

    // Easy mode: a new box beside the current one, even with a hyperlink.
    doc().Facil = true;
    // The new box is placed from the current one, 120 twips further right and down: 3000 + 120 =
    // 3120.
    doc().SetCuadrosel(a);
    QTest::mouseDClick(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    EXPECT_EQ(doc().Count(), 3);
    EXPECT_EQ(doc().Box(2).Left, 3120);
    EXPECT_EQ(doc().Box(2).Top, 3120);
    // Still the one address from before, so easy mode takes the double click before the hyperlink
    // is looked at.
    EXPECT_EQ(catcher.urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Guards: with a real double click, a link named "readme.pdf" that leads
// to "payload.jar" went to the desktop (which runs it) without a question.
// The question names where the link leads; No opens nothing.
TEST_F(Mouse, DoubleClickOnALinkToAProgramAsksFirst)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTemporaryDir dir;
    const QString jar = dir.filePath(QStringLiteral("payload.jar"));
    {
        QFile f(jar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\3\4", 4));
    }
    const QString link = dir.filePath(QStringLiteral("readme.pdf"));
    // The first argument is the existing file, the second the name of the link. The hyperlink
    // below holds the link's name, so the ending that the user sees is .pdf.
    ASSERT_TRUE(QFile::link(jar, link));
    const int a = AddBox(3000, 3000);
    doc().SetBoxValue(a, rf::BoxProp::Hyperlink, link);
    doc().SetBoxValue(a, rf::BoxProp::LinkType, 0);
    expectMessages = true;
    // Both answers are queued before their double click, because the question is asked and
    // answered within it.
    m_messages->answerMessage(rf::AnswerNo);
    QTest::mouseDClick(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    ASSERT_EQ(m_messages->log().size(), 1);
    // The text shows both ends, the link as written and the file it leads to. The name alone would
    // show only the harmless ending.
    EXPECT_EQ(m_messages->log().at(0).text, modIdioma::LeerMensaje(QStringLiteral("openlink"))
                                                 + QStringLiteral("\n\n") + link + QStringLiteral(" \u2192 ") + jar);
    // The second button, No, is the default, so pressing Enter without reading opens nothing.
    EXPECT_EQ(m_messages->log().at(0).style, rf::MsgYesNo | rf::MsgQuestion | rf::MsgDefaultButton2);
    EXPECT_TRUE(catcher.urls.isEmpty());
    // Yes opens it.
    m_messages->answerMessage(rf::AnswerYes);
    QTest::mouseDClick(page, Qt::LeftButton, {}, At(a, QPoint(10, 10)));
    ASSERT_EQ(catcher.urls.size(), 1);
    // What is opened is the link itself and not the resolved file; the target serves only for the
    // decision and the question.
    EXPECT_EQ(catcher.urls.first(), QUrl::fromLocalFile(link));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// In easy mode nearness makes links: a box let go within radiofacil of another one is linked to
// it.
TEST_F(Mouse, EasyModeShowsTheCircleWhileDraggingAndRelinksAtTheRelease)
{
    doc().Facil = true;
    doc().radiofacil = 2000;
    const int a = AddBox(3000, 3000);
    const int b = AddBox(6000, 3000);
    form->cuadro_mouseDown(b, 1, 0, 150, 150);
    // b goes from 6000 to 4500, which is 1500 from a and inside the radius of 2000.
    form->cuadro_mouseMove(b, 1, 0, 150 - 1500, 150);  // to 4500: 1500 from a
    ASSERT_TRUE(Sele()->isVisible());
    EXPECT_EQ(Sele()->Shape(), CanvasShape::kCircle);
    // The circle is centred on the dragged box: 4500 plus half the width of 1500 is 5250, and less
    // the radius gives 3250. Its width is twice the radius.
    EXPECT_EQ(Sele()->Left(), 4500 + 750 - 2000);
    EXPECT_EQ(Sele()->Width(), 4000);
    form->cuadro_MouseUp(b, 1, 0, 150, 150);
    EXPECT_FALSE(Sele()->isVisible());
    // The shape is shared with the rubber band, so it has to be turned back, or the next band
    // would be drawn as a circle.
    EXPECT_EQ(Sele()->Shape(), CanvasShape::kRoundedRectangle);
    // Both directions are expected, a to b and b to a. Only these two are looked for, so the test
    // says nothing about links to other boxes.
    EXPECT_TRUE(doc().lista().contains(QStringLiteral("%1,%2").arg(a).arg(b)));
    EXPECT_TRUE(doc().lista().contains(QStringLiteral("%1,%2").arg(b).arg(a)));
}

#include "mouse_test.moc"
