/*
 * Paints four coloured strips along the edges of a widget and signals mouse movement off them.
 * Layout keeps the strips in twips on every resize; painting divides by kTwips to get pixels,
 * while mouse positions are multiplied by it.
 */
#include "controls/separator.h"

#include "graphics/raster.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kTwips = 15.0;    // twips a pixel on this screen
constexpr double kThick = 15.0;    // line thickness, twips

// An OLE colour holds red in its low byte, so 0x0000FF is red; one that cannot be translated
// becomes black.
QColor Rgb(qint32 ole)
{
    uint32_t rgb = 0;
    if (!rf::TranslateColor(ole, rgb))
        rgb = 0;
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

} // namespace

FlatApply::FlatApply(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FlatApply"));
    setMouseTracking(true);
    Layout();
}

QStringList FlatApply::ChangedKeys() const
{
    QStringList keys;
    for (int i = 0; i < 4; ++i)
        if (m_changed[i])
            keys << QStringLiteral("FlatColor%1").arg(i + 1);
    return keys;
}

void FlatApply::SetColor(int i, qint32 v)
{
    m_color[i] = v;
    // Marked even when the new colour equals the old one.
    m_changed[i] = true;
    update();
}

void FlatApply::Layout()
{
    // At 100 pixels wide W is 1500, so the right strip starts at 1485, which is pixel 99.
    const double W = width() * kTwips, H = height() * kTwips;
    m_line[0] = QRectF(0, 0, kThick, H);
    m_line[1] = QRectF(0, 0, W, kThick);
    m_line[2] = QRectF(W - kThick, 0, kThick, H);
    m_line[3] = QRectF(0, H - kThick, W, kThick);
}

void FlatApply::resizeEvent(QResizeEvent *)
{
    Layout();
    update();
}

void FlatApply::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Drawn in order, so the right and bottom lines lie over the others
    // where they cross.
    for (int i = 0; i < 4; ++i) {
        const QRectF &r = m_line[i];
        p.fillRect(QRectF(r.x() / kTwips, r.y() / kTwips, r.width() / kTwips, r.height() / kTwips),
                   Rgb(m_color[i]));
    }
}

void FlatApply::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF tw = event->position() * kTwips;
    // QRectF::contains counts the edges, so x = 1 (15 twips) is still on the left strip.
    for (const QRectF &r : m_line)
        if (r.contains(tw))
            return;
    emit FlatHover();
}
