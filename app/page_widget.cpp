#include "app/page_widget.h"

#include "app/box_control.h"
#include "model/document.h"
#include "graphics/surface.h"
#include "render/redraw.h"
#include "platform/rounding.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

PageWidget::PageWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cont"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    FitImage();
}

void PageWidget::setBackColor(qint32 c)
{
    // Setting the back colour clears the page to it, as Cls does: what was
    // drawn on the old background does not stay.
    m_backColor = c;
    Cls();
}

void PageWidget::Cls()
{
    m_image.fill(rf::OleColorToQColor(m_backColor));
    update();
}

float PageWidget::ScaleWidth() const
{
    return float(width() * rf::kTwipsPerPixel);
}

float PageWidget::ScaleHeight() const
{
    return float(height() * rf::kTwipsPerPixel);
}

void PageWidget::FitImage()
{
    rf::render::FitPageImage(m_image, size(), m_backColor);
}

void PageWidget::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.drawImage(event->rect(), m_image, event->rect());
}

void PageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitImage();
    emit Resized();
}

void PageWidget::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(rf::VbButton(event->button()), rf::VbShift(event->modifiers()),
                   float(event->position().x() * rf::kTwipsPerPixel),
                   float(event->position().y() * rf::kTwipsPerPixel));
}

void PageWidget::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMove(rf::VbButton(event->buttons()), rf::VbShift(event->modifiers()),
                   float(event->position().x() * rf::kTwipsPerPixel),
                   float(event->position().y() * rf::kTwipsPerPixel));
}

void PageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    emit MouseUp(rf::VbButton(event->button()), rf::VbShift(event->modifiers()),
                 float(event->position().x() * rf::kTwipsPerPixel),
                 float(event->position().y() * rf::kTwipsPerPixel));
}

void PageWidget::keyPressEvent(QKeyEvent *event)
{
    emit KeyDown(rf::VbKeyCode(event->key()), rf::VbShift(event->modifiers()));
}
