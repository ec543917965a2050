/*
 * Shows one picture through a child widget that is resized to zoom and moved to pan. A zoom call
 * picks a size, StretchToSize() scales the untouched m_loaded into m_view and gives the child that
 * size, and Layout() then works out the pan limits, centres the child and shows it. The child
 * passes its mouse events back to the control, which changes m_panX and m_panY and moves the child
 * to their negatives. Since Layout() sets the pan afresh, a resize or a new drawing drops the
 * place the user had dragged to.
 */
#include "controls/pic_scroll.h"

#include "pictures/picture_loader.h"
#include "platform/input_codes.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

// The visible view: paints the drawn picture and hands the mouse to its
// control.
class PicScrollView : public QWidget
{
public:
    explicit PicScrollView(ucPicScroll *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("PicScroll"));
        // With this attribute Qt does not clear the widget before painting, so paintEvent() has to
        // fill the whole rectangle itself, also where no picture covers it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_owner->m_backColor);
        if (!m_owner->m_view.isNull())
            p.drawImage(QPoint(0, 0), m_owner->m_view);
    }
    void mousePressEvent(QMouseEvent *e) override { m_owner->ViewPressed(e); }
    void mouseMoveEvent(QMouseEvent *e) override { m_owner->ViewMoved(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { m_owner->ViewReleased(e); }
    void mouseDoubleClickEvent(QMouseEvent *) override { m_owner->ViewDoubleClicked(); }

private:
    ucPicScroll *m_owner;
};

namespace {

constexpr int kMax16 = std::numeric_limits<qint16>::max();

// Rounds to the nearest whole number, halves to the even neighbour.
qint64 RoundEven(double v)
{
    return qint64(std::nearbyint(v));
}

// The cursors of the view: a closed hand while grabbing, an open hand over
// a picture that can be moved.
QCursor GrabCursor()
{
    return QCursor(Qt::ClosedHandCursor);
}

QCursor ReleaseCursor()
{
    return QCursor(Qt::OpenHandCursor);
}

} // namespace

const std::array<int, 15> &ucPicScroll::ZoomTable()
{
    static const std::array<int, 15> table = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 125, 150, 175, 200};
    return table;
}

ucPicScroll::ucPicScroll(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ucPicScroll"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_backColor = palette().color(QPalette::Button);
    m_scroll = new PicScrollView(this);
    m_step = 10;
    // Layout() uses m_scroll, so the view has to exist before this call.
    Layout();
}

ucPicScroll::~ucPicScroll() = default;

void ucPicScroll::setBackColor(const QColor &color)
{
    m_backColor = color;
    update();
    m_scroll->update();
}

int ucPicScroll::ZoomPercent() const
{
    return ZoomTable()[size_t(m_step)];
}

QRect ucPicScroll::ViewGeometry() const
{
    return m_scroll->geometry();
}

void ucPicScroll::setPicture(const QImage &picture)
{
    // The view stays hidden until Layout() shows it again, so its new size and its new place
    // appear together.
    m_scroll->hide();
    m_loaded = picture;
    m_view = picture;
    m_natural = picture.isNull() ? QSize() : picture.size();
    if (!picture.isNull())
        m_scroll->resize(picture.size());
    // Raised once the new picture is stored but before the final Layout(). A handler may therefore
    // call a zoom method such as BestFit(); the Layout() that follows just centres whatever size
    // it left.
    emit PictureLoaded();
    Layout();
}

void ucPicScroll::Clear()
{
    setPicture(QImage());
}

bool ucPicScroll::StretchToSize(int w, int h)
{
    if (!HasPicture())
        return true;
    // Sizes from 0 to 32767 are accepted. A refused size changes nothing, neither the drawing nor
    // the cursor, and having no picture counts as success.
    if (w > kMax16 || h > kMax16 || w < 0 || h < 0)
        return false;
    // Override cursors form a stack, so this call must be matched by the restore below on every
    // path; a return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_scroll->hide();
    // A strong reduction can round a side to 0, and scaling to an empty size gives a null image,
    // so each side keeps at least one pixel.
    const int dw = std::max(1, w);
    const int dh = std::max(1, h);
    // Averaging only when reducing, where it matters for quality.
    const bool reducing = w < m_natural.width() || h < m_natural.height();
    QImage drawn = (dw == m_natural.width() && dh == m_natural.height())
                       ? m_loaded
                       : m_loaded.scaled(dw, dh, Qt::IgnoreAspectRatio,
                                         reducing ? Qt::SmoothTransformation : Qt::FastTransformation);
    if (drawn.isNull()) {
        // The copy failed (no memory for it): the picture at its own size.
        m_step = 10;
        drawn = m_loaded;
    }
    m_view = drawn;
    m_scroll->resize(drawn.size());
    Layout();
    QApplication::restoreOverrideCursor();
    return true;
}

void ucPicScroll::DrawAtStep()
{
    const double f = ZoomTable()[size_t(m_step)] / 100.0;
    const qint64 w = RoundEven(m_natural.width() * f);
    const qint64 h = RoundEven(m_natural.height() * f);
    // The cap at 32768 keeps the conversion to int from overflowing and is still one above the
    // limit, so StretchToSize() refuses the size instead of drawing a wrong one.
    StretchToSize(int(std::min<qint64>(w, kMax16 + 1)), int(std::min<qint64>(h, kMax16 + 1)));
}

void ucPicScroll::ZoomIn()
{
    if (!HasPicture() || m_step > 13)
        return;
    ++m_step;
    // The new size is tested before drawing. A picture 20000 pixels wide reaches 30000 at 150 %
    // (step 12), but 175 % would need 35000, so m_step goes back to 12 and the view is left alone.
    const double f = ZoomTable()[size_t(m_step)] / 100.0;
    if (RoundEven(m_natural.width() * f) > kMax16 || RoundEven(m_natural.height() * f) > kMax16) {
        // A view wider or taller than 16 bits allow: the step is not taken.
        --m_step;
        return;
    }
    DrawAtStep();
}

void ucPicScroll::ZoomOut()
{
    if (!HasPicture() || m_step < 1)
        return;
    --m_step;
    DrawAtStep();
}

void ucPicScroll::ZoomPrevious()
{
    if (!HasPicture())
        return;
    const double f = ZoomTable()[size_t(m_step)] / 100.0;
    if (RoundEven(m_natural.width() * f) > kMax16 || RoundEven(m_natural.height() * f) > kMax16)
        return;
    DrawAtStep();
}

void ucPicScroll::ZoomReal()
{
    if (!HasPicture())
        return;
    m_step = 10;
    StretchToSize(m_natural.width(), m_natural.height());
}

void ucPicScroll::BestFit()
{
    if (!HasPicture())
        return;
    const int W = width();
    const int H = height();
    const int nw = m_natural.width();
    const int nh = m_natural.height();
    if (nw <= 0 || nh <= 0 || W <= 0 || H <= 0) {
        // Nothing to fit into: the placeholder picture stands in.
        setPicture(rf::pictures::PlaceholderPicture());
        return;
    }
    if (nw == W && nh == H) {
        StretchToSize(nw, nh);
        return;
    }
    // The smaller ratio decides, so that the other side fits too. An 800 x 400 picture in a 400 x
    // 300 control has the ratios 0.5 and 0.75: the width becomes 400 and the height 0.5 * 400 =
    // 200. The computed side is cut down, not rounded.
    const float rw = float(W) / float(nw);
    const float rh = float(H) / float(nh);
    int w = 0;
    int h = 0;
    if (rw < rh) {
        w = W;
        h = int(std::trunc(rw * float(nh)));
    } else {
        h = H;
        w = int(std::trunc(rh * float(nw)));
    }
    if (!StretchToSize(w, h))
        setPicture(rf::pictures::PlaceholderPicture());
}

void ucPicScroll::Layout()
{
    const int W = width();
    const int H = height();
    if (HasPicture()) {
        // The limits go negative when the view is the smaller one. In a control 400 wide, a view
        // of 1000 gives m_maxX 600 and pan 300, so it sits at -300; a view of 200 gives -200 and
        // -100, so it sits at +100.
        m_maxX = m_scroll->width() - W;
        m_maxY = m_scroll->height() - H;
        // Centred, whether the view is larger or smaller than the control.
        m_panX = m_maxX / 2;
        m_panY = m_maxY / 2;
        m_scroll->move(-m_panX, -m_panY);
    } else {
        m_maxX = m_maxY = 0;
        m_panX = m_panY = 0;
        m_view = QImage();
        m_scroll->setGeometry(0, 0, W, H);
    }
    if (m_scroll->width() > W || m_scroll->height() > H)
        m_scroll->setCursor(ReleaseCursor());
    else
        m_scroll->unsetCursor();
    m_scroll->show();
    m_scroll->update();
}

void ucPicScroll::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void ucPicScroll::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Layout();
}

void ucPicScroll::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
}

void ucPicScroll::ViewPressed(QMouseEvent *event)
{
    m_dragging = true;
    m_pressed = true;
    if (event->button() == Qt::LeftButton)
        m_scroll->setCursor(GrabCursor());
    // Global positions are used because the view moves under the pointer while dragging, which
    // would shift positions measured inside it.
    m_cursorNow = m_cursorBefore = event->globalPosition().toPoint();
    emit mouseDown(rf::ButtonBitsOf(event->button()), rf::ShiftBitsOf(event->modifiers()), float(event->position().x()),
                   float(event->position().y()));
}

void ucPicScroll::ViewMoved(QMouseEvent *event)
{
    if (!HasPicture() || event->buttons() != Qt::LeftButton || !m_dragging)
        return;
    m_cursorNow = event->globalPosition().toPoint();
    const int W = width();
    const int H = height();
    if (m_scroll->width() > W) {
        const int d = m_cursorNow.x() - m_cursorBefore.x();
        const int candidate = m_panX - d;
        // The pan is limited on the side it moves towards: with m_maxX 600 and m_panX 590, a
        // pointer going 20 pixels left gives 610, held at 600. An axis on which the view fits is
        // skipped and keeps its centring offset.
        m_panX = d <= 0 ? std::min(candidate, m_maxX) : std::max(candidate, 0);
    }
    if (m_scroll->height() > H) {
        const int d = m_cursorNow.y() - m_cursorBefore.y();
        const int candidate = m_panY - d;
        m_panY = d <= 0 ? std::min(candidate, m_maxY) : std::max(candidate, 0);
    }
    m_cursorBefore = m_cursorNow;
    m_scroll->move(-m_panX, -m_panY);
    emit mouseMove(rf::ButtonBitsOf(event->buttons()), rf::ShiftBitsOf(event->modifiers()), float(event->position().x()),
                   float(event->position().y()));
}

void ucPicScroll::ViewReleased(QMouseEvent *event)
{
    m_dragging = false;
    m_scroll->setCursor(ReleaseCursor());
    emit MouseUp(rf::ButtonBitsOf(event->button()), rf::ShiftBitsOf(event->modifiers()), float(event->position().x()),
                 float(event->position().y()));
    // Click follows MouseUp, and only if a press is still pending. ViewDoubleClicked() clears
    // m_pressed, so the second release of a double click raises MouseUp without another Click.
    if (m_pressed) {
        m_pressed = false;
        emit Click();
    }
}

void ucPicScroll::ViewDoubleClicked()
{
    m_pressed = false;
    emit dblClick();
}
