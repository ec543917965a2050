/*
 * Wraps one push button whose icon is drawn in code, keeps it as large as the control and passes
 * its click on.
 */
#include "controls/help_button.h"

#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

hP::hP(QWidget *parent, bool eMenu) : QWidget(parent)
{
    setObjectName(QStringLiteral("hP"));
    m_b = new QPushButton(this);
    m_b->setObjectName(QStringLiteral("b"));
    m_b->setIcon(QIcon(Picture(16)));
    m_b->setIconSize(QSize(16, 16));
    m_b->setFlat(eMenu);
    m_b->setGeometry(0, 0, width(), height());
    connect(m_b, &QPushButton::clicked, this, &hP::Click);
}

QPixmap hP::Picture(int size)
{
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, so the area around the badge has to be cleared.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x9A), 1));
    p.setBrush(QColor(0x3A, 0x78, 0xD0));
    // The half-pixel inset keeps the one-pixel outline inside the picture.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // Three quarters of the picture: 12 pixels at size 16, and never below 6.
    f.setPixelSize(qMax(6, size * 3 / 4));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

void hP::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button always covers the whole control.
    m_b->setGeometry(0, 0, event->size().width(), event->size().height());
}
