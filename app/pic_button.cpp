/*
 * A label showing one icon cell becomes a button: a left press arms it, and the next release
 * decides whether that was a click.
 */
#include "app/pic_button.h"

#include "app/icon_strip.h"

#include <QMouseEvent>

PicButton::PicButton(const QString &name, int icon, int x, int y, QWidget *parent) : QLabel(parent)
{
    setObjectName(name);
    setGeometry(x, y, 16, 16);
    setPixmap(QPixmap::fromImage(rf::IconStrip::Cell(icon)));
    // Without tracking, Qt delivers moves only while a button is held.
    setMouseTracking(true);
}

void PicButton::mouseMoveEvent(QMouseEvent *event)
{
    emit Hovered();
    event->accept();
}

void PicButton::mousePressEvent(QMouseEvent *event)
{
    m_down = event->button() == Qt::LeftButton;
    event->accept();
}

void PicButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_down && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_down = false;
    event->accept();
    if (click)
        emit Clicked();
}
