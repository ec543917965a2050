/*
 * Keeps a shape or a line in page twips and turns it into a child widget that draws itself. The
 * geometry setters store their values and call Place, which derives the widget's pixel rectangle
 * and asks for a repaint; setShape only repaints, since the outline does not move the widget.
 * paintEvent draws in the widget's own pixels and goes back to the twips only for a line, whose
 * slope the rectangle does not tell.
 */
#include "app/canvas_shape.h"

#include "platform/rounding.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CanvasShape::CanvasShape(Kind kind, const QString &name, QWidget *page) : QWidget(page), m_kind(kind)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    Place();
}

void CanvasShape::setShape(int v)
{
    m_shape = v;
    update();
}

void CanvasShape::setLeft(float v)
{
    m_left = v;
    Place();
}

void CanvasShape::setTop(float v)
{
    m_top = v;
    Place();
}

void CanvasShape::setWidth(float v)
{
    m_width = v;
    Place();
}

void CanvasShape::setHeight(float v)
{
    m_height = v;
    Place();
}

void CanvasShape::SetRect(float left, float top, float width, float height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    Place();
}

void CanvasShape::setX1(float v)
{
    m_x1 = v;
    Place();
}

void CanvasShape::setY1(float v)
{
    m_y1 = v;
    Place();
}

void CanvasShape::setX2(float v)
{
    m_x2 = v;
    Place();
}

void CanvasShape::setY2(float v)
{
    m_y2 = v;
    Place();
}

void CanvasShape::SetLine(float x1, float y1, float x2, float y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    Place();
}

void CanvasShape::Place()
{
    QRect r;
    if (m_kind == LineControl) {
        const int x1 = rf::TwipsToPixels(m_x1), y1 = rf::TwipsToPixels(m_y1), x2 = rf::TwipsToPixels(m_x2), y2 = rf::TwipsToPixels(m_y2);
        // Both corners belong to the rectangle, so a level line is still one pixel high; ends at
        // 150 and 300 twips give pixels 10 to 20, a width of 11.
        r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    } else {
        r = QRect(rf::TwipsToPixels(m_left), rf::TwipsToPixels(m_top), std::max(0, rf::TwipsToPixels(m_width)) + 1, std::max(0, rf::TwipsToPixels(m_height)) + 1);
    }
    setGeometry(r);
    // A line flipped to the other diagonal keeps its rectangle, and setGeometry alone would then
    // repaint nothing.
    update();
}

void CanvasShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // White under "difference" inverts what lies below: the inverting pen.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    QPen pen(Qt::white, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (m_kind == LineControl) {
        const QPoint a(rf::TwipsToPixels(m_x1) - x(), rf::TwipsToPixels(m_y1) - y());
        const QPoint b(rf::TwipsToPixels(m_x2) - x(), rf::TwipsToPixels(m_y2) - y());
        p.drawLine(a, b);
        return;
    }
    // The half pixel centres the pen on whole pixels: a widget 11 wide gets an outline from 0.5 to
    // 10.5, which stays inside it.
    const QRectF r(0.5, 0.5, std::max(0, width() - 1), std::max(0, height() - 1));
    if (m_shape == kCircle) {
        // A circle as wide as the shorter side, centred.
        const double d = std::min(r.width(), r.height());
        p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    } else {
        const double radius = std::min(r.width(), r.height()) / 8.0;
        p.drawRoundedRect(r, radius, radius);
    }
}
