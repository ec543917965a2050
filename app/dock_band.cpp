/*
 * Draws a gripper at the band's left edge and turns presses, releases and double-clicks there into
 * calls on the owner, which does the docking and moving.
 */
#include "app/dock_band.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

DockBand::DockBand(DockBandOwner *strip, const QString &key, QWidget *parent)
    : QWidget(parent), m_strip(strip), m_key(key)
{
    setObjectName(QStringLiteral("band_") + key);
}

void DockBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Two etched lines make the gripper.
    for (int x : {2, 5}) {
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x, 3, x, height() - 4);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(x + 1, 3, x + 1, height() - 4);
    }
}

void DockBand::mousePressEvent(QMouseEvent *event)
{
    if (event->position().x() < kGrip) {
        m_dragging = true;
        setCursor(Qt::SizeAllCursor);
    }
}

void DockBand::mouseReleaseEvent(QMouseEvent *event)
{
    // A press right of the gripper never set the flag, so its release must not count as a drop.
    if (!m_dragging)
        return;
    m_dragging = false;
    unsetCursor();
    // A floating band can be pressed too, but its release moves nothing.
    if (m_strip->BandDocked(m_key))
        m_strip->GripperDropped(this, event->globalPosition().toPoint());
}

void DockBand::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->position().x() < kGrip)
        m_strip->SetBandDocked(m_key, !m_strip->BandDocked(m_key));
}
