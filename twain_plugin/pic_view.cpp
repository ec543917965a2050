/*
 * Shows one picture in a label inside a scroll area. The zoom methods only work out a factor; Show
 * limits it, scales the picture and resizes the label.
 */
#include "twain_plugin/pic_view.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace qzmtwain {

namespace {
constexpr double kStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 8.0;
// Shown pictures stay below this many pixels a side.
constexpr int kMaxSide = 32767;
} // namespace

PicView::PicView(QWidget *parent) : QScrollArea(parent), m_label(new QLabel)
{
    m_label->setAlignment(Qt::AlignCenter);
    setWidget(m_label);
    setAlignment(Qt::AlignCenter);
    // The label keeps the size Show gives it, so the scroll bars appear once it outgrows the
    // viewport.
    setWidgetResizable(false);
}

void PicView::setPicture(const QImage &picture)
{
    m_picture = picture;
    Show(1.0);
}

QSize PicView::ShownSize() const { return m_label->pixmap().size(); }

void PicView::Show(double zoom)
{
    if (m_picture.isNull()) {
        m_label->clear();
        m_label->resize(0, 0);
        m_zoom = 1.0;
        return;
    }
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // A side never rounds down to nothing: 5 pixels at zoom 0.05 give 0.25, which rounds to 0 and
    // is raised to 1.
    const int w = std::max(1, int(std::lround(m_picture.width() * zoom)));
    const int h = std::max(1, int(std::lround(m_picture.height() * zoom)));
    if (w > kMaxSide || h > kMaxSide)
        return;  // too large to show: the zoom stays as it was
    m_zoom = zoom;
    // Scaling starts from the stored picture, not from the shown one, so repeated zooming does not
    // add up losses.
    const QImage shown = zoom == 1.0 ? m_picture
                                     : m_picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_label->setPixmap(QPixmap::fromImage(shown));
    m_label->resize(shown.size());
}

void PicView::ZoomIn() { Show(m_zoom * kStep); }
void PicView::ZoomOut() { Show(m_zoom / kStep); }
void PicView::RealSize() { Show(1.0); }

void PicView::BestFit()
{
    if (m_picture.isNull())
        return;
    const QSize room = viewport()->size();
    // A picture of 1600 x 900 in a viewport of 800 x 600 gives 0.5 and 0.667; the smaller factor
    // makes both sides fit.
    const double zx = double(std::max(1, room.width())) / m_picture.width();
    const double zy = double(std::max(1, room.height())) / m_picture.height();
    Show(std::min(zx, zy));
}

} // namespace qzmtwain
