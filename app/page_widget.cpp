#include "app/page_widget.h"

#include "app/box_control.h"
#include "model/document.h"
#include "graphics/surface.h"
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
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (m_image.size() == want)
        return;
    QImage grown(want, QImage::Format_RGB32);
    grown.fill(rf::OleColorToQColor(m_backColor));
    if (!m_image.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
    }
    // Keep the object: the screen surface holds a pointer to it.
    m_image = grown;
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
