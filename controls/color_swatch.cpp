/*
 * Keeps the button as a ready image that is rebuilt whenever a colour, the style, the size or the
 * press state changes; painting only copies it. A mouse press and release switch the press state,
 * which turns the 3-D edges round, and the release then raises Click.
 */
#include "controls/color_swatch.h"

#include "platform/rounding.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor Ole(qint32 c)
{
    // Unsigned, so the shifts bring in zeros. 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF;
    // the top byte is ignored.
    const auto u = quint32(c);
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// 3-D edges: raised inner (light top-left, shadow bottom-right) or sunken
// outer (the reverse), one pixel, right and bottom exclusive.
void Edge(QPainter &p, const QRect &r, bool raised, const QPalette &pal)
{
    const QColor tl = raised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    const QColor br = raised ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    p.setPen(tl);
    p.drawLine(l, t, rr, t);
    p.drawLine(l, t, l, b);
    // The second pair is drawn over the first, so the top-right and bottom-left corners take this
    // colour.
    p.setPen(br);
    p.drawLine(l, b, rr, b);
    p.drawLine(rr, t, rr, b);
}

} // namespace

ctlColorSel::ctlColorSel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlColorSel"));
    resize(35, 22);
    Redraw();
}

void ctlColorSel::setColor(qint32 v)
{
    m_color = v;
    Redraw();
}

void ctlColorSel::setStyle(qint32 v)
{
    m_style = v;
    Redraw();
}

void ctlColorSel::setBackColor(qint32 v)
{
    m_backColor = v;
    Redraw();
}

void ctlColorSel::setBorderColor(qint32 v)
{
    m_borderColor = v;
    Redraw();
}

void ctlColorSel::Redraw()
{
    const int W = width();
    const int H = height();
    // A widget without area would give a null image that cannot be painted on.
    if (W <= 0 || H <= 0)
        return;
    m_backing = QImage(W, H, QImage::Format_RGB32);
    m_backing.fill(palette().color(QPalette::Button));
    QPainter p(&m_backing);
    if (m_style != 0) {
        p.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, H - 1)), Ole(m_backColor));
        p.setPen(Ole(m_borderColor));
        // An outline reaches one pixel past its rectangle's size, hence the minus one: at width 35
        // the edges fall on columns 0 and 34.
        p.drawRect(QRect(0, 0, W - 1, H - 1));
    }
    // Swatch, both corners included.
    if (W - 16 >= 6 && H - 6 >= 6)
        p.fillRect(QRect(QPoint(6, 6), QPoint(W - 16, H - 6)), Ole(m_color));
    // Drop arrow.
    const int x0 = W - 11;
    // At 35 x 22 the arrow starts at (24, 10) and narrows from five pixels to three to one, ending
    // at row 12.
    const int y0 = rf::CInt(double(H) / 2.0) - 1;
    p.setPen(Qt::black);
    p.drawLine(x0, y0, x0 + 4, y0);
    p.drawLine(x0 + 1, y0 + 1, x0 + 3, y0 + 1);
    p.drawPoint(x0 + 2, y0 + 2);
    if (m_style == 0) {
        // No themed button here: the 3-D edges stand for it.
        const bool pressed = m_press == 3;
        Edge(p, QRect(0, 0, W, H), !pressed, palette());
        // Always the opposite of the outer edge: the swatch looks sunken while the button is up
        // and raised while it is pressed.
        Edge(p, QRect(QPoint(6, 6), QPoint(W - 16, H - 6)), pressed, palette());
    }
    p.end();
    update();
}

void ctlColorSel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_backing);
}

void ctlColorSel::resizeEvent(QResizeEvent *)
{
    Redraw();
}

void ctlColorSel::mousePressEvent(QMouseEvent *event)
{
    m_press = 3;
    Redraw();
    event->accept();
}

void ctlColorSel::mouseReleaseEvent(QMouseEvent *event)
{
    // The press grabbed the mouse, so the release comes here wherever it is.
    m_press = 1;
    // Redrawn before the signal, so a Click handler already finds the button in its normal state.
    Redraw();
    event->accept();
    emit Click();
}
