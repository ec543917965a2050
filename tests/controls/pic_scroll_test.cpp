// The picture scroller: fitting, the fifteen zoom steps, centring and
// dragging a picture larger than the control.
#include "controls/pic_scroll.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QImage Pic(int w, int h, QColor c = Qt::darkGreen)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A control of the given inner size, shown.
std::unique_ptr<ucPicScroll> Control(int w, int h)
{
    auto c = std::make_unique<ucPicScroll>();
    c->resize(w, h);
    c->show();
    return c;
}

void Send(QWidget *view, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF global = view->mapToGlobal(QPointF(local));
    QMouseEvent e(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

} // namespace

TEST(PicScroll, BestFitFillsOneSideKeepingProportionsAndCentres)
{
    struct Case
    {
        QSize picture;
        QSize control;
        QSize fitted;
    };
    const Case cases[] = {
        {{50, 50}, {153, 153}, {153, 153}},   // small pictures are enlarged
        {{306, 153}, {153, 153}, {153, 76}},  // the whole part of 0.5 x 153
        {{153, 153}, {153, 153}, {153, 153}}, // exactly the control's size
        {{100, 400}, {200, 100}, {25, 100}},  // tall picture: fills the height
    };
    for (const Case &c : cases) {
        auto s = Control(c.control.width(), c.control.height());
        s->setPicture(Pic(c.picture.width(), c.picture.height()));
        s->BestFit();
        const QRect v = s->ViewGeometry();
        EXPECT_EQ(v.size(), c.fitted) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(s->ViewImage().size(), c.fitted);
        // Centred: offsets are half the difference, truncated toward zero.
        EXPECT_EQ(v.x(), -((c.fitted.width() - c.control.width()) / 2));
        EXPECT_EQ(v.y(), -((c.fitted.height() - c.control.height()) / 2));
        EXPECT_EQ(s->ZoomStep(), 10);  // fitting does not change the step
    }
}

TEST(PicScroll, ZoomStepsRunFromFiveToTwoHundredPercentAndStopAtTheEnds)
{
    auto s = Control(100, 100);
    s->setPicture(Pic(40, 20));
    EXPECT_EQ(s->ZoomPercent(), 100);
    const int expected[] = {125, 150, 175, 200, 200};
    for (int pct : expected) {
        s->ZoomIn();
        EXPECT_EQ(s->ZoomPercent(), pct);
    }
    EXPECT_EQ(s->ZoomStep(), 14);
    EXPECT_EQ(s->ViewGeometry().size(), QSize(80, 40));

    for (int i = 0; i < 20; ++i)
        s->ZoomOut();
    EXPECT_EQ(s->ZoomStep(), 0);
    EXPECT_EQ(s->ZoomPercent(), 5);
    EXPECT_EQ(s->ViewGeometry().size(), QSize(2, 1));  // 40 x 5 % and 20 x 5 %
    s->ZoomOut();
    EXPECT_EQ(s->ZoomStep(), 0);

    // Halves round to the even neighbour: 30 x 0.05 = 1.5 -> 2, 50 x 0.05 = 2.5 -> 2.
    s->setPicture(Pic(30, 50));
    s->ZoomPrevious();
    EXPECT_EQ(s->ViewGeometry().size(), QSize(2, 2));

    s->ZoomReal();
    EXPECT_EQ(s->ZoomStep(), 10);
    EXPECT_EQ(s->ViewGeometry().size(), QSize(30, 50));
}

TEST(PicScroll, ANewPictureShowsAtItsOwnSizeButKeepsTheZoomStep)
{
    auto s = Control(100, 100);
    QSignalSpy loaded(s.get(), &ucPicScroll::PictureLoaded);
    s->setPicture(Pic(40, 40));
    s->ZoomIn();
    s->ZoomIn();
    EXPECT_EQ(s->ZoomPercent(), 150);
    s->setPicture(Pic(60, 30));
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_EQ(s->ZoomPercent(), 150);
    EXPECT_EQ(s->ViewGeometry(), QRect(20, 35, 60, 30));
    EXPECT_EQ(s->NaturalSize(), QSize(60, 30));
}

TEST(PicScroll, WithoutAPictureNothingDrawsAndNothingDrags)
{
    auto s = Control(120, 90);
    QSignalSpy moves(s.get(), &ucPicScroll::mouseMove);
    s->BestFit();
    s->ZoomIn();
    s->ZoomOut();
    EXPECT_EQ(s->ZoomStep(), 10);
    EXPECT_EQ(s->ViewGeometry(), QRect(0, 0, 120, 90));
    QWidget *view = s->PicScroll();
    Send(view, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    Send(view, QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, {30, 20}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moves.count(), 0);

    s->setPicture(Pic(10, 10));
    s->Clear();
    EXPECT_TRUE(s->Picture().isNull());
    EXPECT_EQ(s->ViewGeometry(), QRect(0, 0, 120, 90));
}

TEST(PicScroll, DraggingPansWithinThePictureAndNeverShowsPastAnEdge)
{
    auto s = Control(100, 100);
    s->setPicture(Pic(400, 300));
    EXPECT_EQ(s->LargestOffset(), QPoint(300, 200));
    EXPECT_EQ(s->PanOffset(), QPoint(150, 100));
    QSignalSpy moves(s.get(), &ucPicScroll::mouseMove);
    QSignalSpy clicks(s.get(), &ucPicScroll::Click);
    QWidget *view = s->PicScroll();
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);

    // The view moves with the mouse: its own coordinates stay under the
    // pointer, so each move is given relative to where the view is now.
    auto moveBy = [&](int dx, int dy) {
        const QPoint at(200, 150);
        const QPointF global = view->mapToGlobal(QPointF(at)) + QPointF(dx, dy);
        QMouseEvent e(QEvent::MouseMove, view->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    Send(view, QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(s->Dragging());
    EXPECT_EQ(view->cursor().shape(), Qt::ClosedHandCursor);
    moveBy(-20, 10);  // mouse left and down: the picture follows
    EXPECT_EQ(s->PanOffset(), QPoint(170, 90));
    EXPECT_EQ(s->ViewGeometry().topLeft(), QPoint(-170, -90));
    moveBy(-1000, -1000);  // far beyond the right and bottom edges
    EXPECT_EQ(s->PanOffset(), QPoint(300, 200));
    moveBy(5000, 5000);  // and beyond the left and top ones
    EXPECT_EQ(s->PanOffset(), QPoint(0, 0));
    EXPECT_EQ(moves.count(), 3);
    Send(view, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(s->Dragging());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);

    // A right-button drag moves nothing.
    Send(view, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    Send(view, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(s->PanOffset(), QPoint(0, 0));
    Send(view, QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton, Qt::NoButton);
}

TEST(PicScroll, APictureSmallerThanTheControlDoesNotMove)
{
    auto s = Control(200, 200);
    s->setPicture(Pic(50, 40));
    QWidget *view = s->PicScroll();
    const QRect before = s->ViewGeometry();
    EXPECT_EQ(before, QRect(75, 80, 50, 40));
    EXPECT_NE(view->cursor().shape(), Qt::OpenHandCursor);
    Send(view, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    Send(view, QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, {40, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s->ViewGeometry(), before);
}

// Sizes of the view are 16-bit: a zoom step that would pass 32767 pixels
// is not taken (the view keeps the last size that fits) instead of failing.
TEST(PicScroll, AZoomStepBeyondSixteenBitsIsNotTaken)
{
    auto s = Control(100, 100);
    s->setPicture(Pic(20000, 4));
    s->ZoomIn();  // 125 %: 25000
    s->ZoomIn();  // 150 %: 30000
    EXPECT_EQ(s->ZoomPercent(), 150);
    s->ZoomIn();  // 175 % would be 35000
    EXPECT_EQ(s->ZoomPercent(), 150);
    EXPECT_EQ(s->ViewGeometry().width(), 30000);
}

TEST(PicScroll, BackColorPaintsTheControlAroundTheView)
{
    auto s = Control(60, 60);
    EXPECT_EQ(s->BackColor(), s->palette().color(QPalette::Button));
    s->setBackColor(QColor(10, 20, 30));
    s->setPicture(Pic(20, 20, Qt::red));
    const QImage shot = s->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(10, 20, 30));
    EXPECT_EQ(shot.pixelColor(30, 30), QColor(Qt::red));
}
