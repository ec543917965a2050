#include "controls/banded_scroll_bar.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstring>
#include <vector>

namespace rf {

namespace {

// The pixel format of the image the painter draws on, when Qt's raster
// painter draws on it and bands can be images of that format; otherwise
// Format_Invalid.
QImage::Format BandFormat(const QPainter *painter)
{
    QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return QImage::Format_Invalid;
    const QImage::Format format = static_cast<const QImage *>(engine->paintDevice())->format();
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8)
        return QImage::Format_Invalid;
    return format;
}

// Whether every row of `image` is the same as its first.
bool RowsAlike(const QImage &image)
{
    const qsizetype bytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 1; y < image.height(); ++y)
        if (std::memcmp(image.constScanLine(y), image.constScanLine(0), size_t(bytes)) != 0)
            return false;
    return true;
}

} // namespace

BandedScrollBarStyle::BandedScrollBarStyle(QStyle *base)
    : QProxyStyle(base),
      m_fusion(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
{
}

bool BandedScrollBarStyle::DrawsInBands(const QStyleOptionComplex *option, const QPainter *painter) const
{
    if (!m_fusion || !qstyleoption_cast<const QStyleOptionSlider *>(option) || !painter || !painter->isActive())
        return false;
    // The groove is what covers the whole bar; without it, or with a see-
    // through button colour or a bar that fades, what lies under the bar
    // would show and a band would not know it.
    if (!(option->subControls & SC_ScrollBarGroove) || option->palette.button().color().alpha() != 255
        || styleHint(SH_ScrollBar_Transient, option, nullptr))
        return false;
    if (painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || !painter->worldTransform().isIdentity() || painter->device()->devicePixelRatio() != 1.0)
        return false;
    // The bands are images of the target's own format, which must be one
    // Qt's painter draws on.
    return BandFormat(painter) != QImage::Format_Invalid;
}

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                              QPainter *painter, const QWidget *widget) const
{
    if (control != CC_ScrollBar || !DrawsInBands(option, painter)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect bar = option->rect;
    // Bands in the target's own pixel format, so that every blend is done
    // as it would be on the target.
    const QImage::Format format = BandFormat(painter);
    // The parts of the bar, each where it draws (with two pixels to spare
    // for an outline just outside it). A part drawn on a band it does not
    // reach would leave no pixel there; the groove is drawn on every band.
    const QStyleOptionSlider &whole = *qstyleoption_cast<const QStyleOptionSlider *>(option);
    struct Part
    {
        SubControl sc;
        QRect rect;   // where the style puts it
        QRect reach;  // where it may leave pixels
    };
    std::vector<Part> parts;
    for (const SubControl sc : {SC_ScrollBarAddLine, SC_ScrollBarSubLine, SC_ScrollBarAddPage, SC_ScrollBarSubPage,
                                SC_ScrollBarFirst, SC_ScrollBarLast, SC_ScrollBarSlider, SC_ScrollBarGroove})
        if (whole.subControls & sc) {
            const QRect rect = subControlRect(control, &whole, sc, widget);
            parts.push_back({sc, rect, rect.adjusted(-2, -2, 2, 2)});
        }
    // A band whose image lies inside every part that reaches it, with
    // kEdgeRows to spare at both ends, holds no edge of any part: a middle
    // band. When the style draws one with all its rows alike, the middle
    // of those parts is drawn alike all along them, and every later middle
    // band under the same parts takes its pixels.
    struct Middle
    {
        unsigned parts;
        QImage image;
    };
    std::vector<Middle> middles;
    for (int y = bar.top(); y <= bar.bottom(); y += kBandRows) {
        // The band's image reaches kMarginRows beyond its own rows, but
        // never beyond the bar: there the image ends the drawing as the
        // bar's own clip does when it is drawn at once.
        const int from = std::max(bar.top(), y - kMarginRows);
        const int to = std::min(bar.bottom() + 1, y + kBandRows + kMarginRows);
        const int rows = std::min(y + kBandRows, bar.bottom() + 1) - y;
        const QRect image(bar.left(), from, bar.width(), to - from);
        // The parts that reach the band, and whether it is a middle band.
        unsigned reaching = 0;
        bool inMiddle = true;
        for (const Part &part : parts)
            if (part.reach.intersects(image)) {
                reaching |= part.sc;
                inMiddle = inMiddle && part.rect.top() + kEdgeRows <= from && to + kEdgeRows <= part.rect.bottom() + 1;
            }
        if (inMiddle) {
            const auto same = std::find_if(middles.begin(), middles.end(), [&](const Middle &m) {
                return m.parts == reaching && m.image.size() == image.size();
            });
            if (same != middles.end()) {
                painter->drawImage(QPoint(bar.left(), y), same->image, QRect(0, y - from, bar.width(), rows));
                continue;
            }
        }
        QImage &band = BandImage(image.size(), format);
        {
            band.fill(Qt::transparent);
            QPainter p(&band);
            // With a clip rectangle of its own the painter writes the pixels
            // of a line or an outline straight into the image; without one
            // it passes each pixel as a span to its fill functions, which
            // hand a line of a hundred pixels or more to the thread pool.
            // The clip is the whole image, so nothing is cut.
            p.setClipRect(band.rect());
            p.setRenderHints(painter->renderHints());
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            p.setFont(painter->font());
            p.setBackground(painter->background());
            p.setBackgroundMode(painter->backgroundMode());
            p.setLayoutDirection(painter->layoutDirection());
            p.setBrushOrigin(painter->brushOrigin());
            p.translate(-bar.left(), -from);
            // Only the parts that reach this band's image are drawn on it;
            // the groove always does.
            QStyleOptionSlider inBand = whole;
            for (const Part &part : parts)
                if (part.sc != SC_ScrollBarGroove && !(reaching & part.sc))
                    inBand.subControls &= ~part.sc;
            DrawBand(inBand, p, widget);
        }
        if (inMiddle && RowsAlike(band))
            middles.push_back({reaching, band.copy()});
        painter->drawImage(QPoint(bar.left(), y), band, QRect(0, y - from, bar.width(), rows));
    }
}

void BandedScrollBarStyle::DrawBand(const QStyleOptionSlider &option, QPainter &painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(CC_ScrollBar, &option, &painter, widget);
}

QImage &BandedScrollBarStyle::BandImage(QSize size, QImage::Format format) const
{
    for (QImage &image : m_bands)
        if (image.size() == size && image.format() == format)
            return image;
    // A bar has bands of three sizes at most (its first, its middle ones
    // and its last); more means the bar was resized, and the old ones go.
    if (m_bands.size() >= 3)
        m_bands.clear();
    m_bands.reserve(3);
    m_bands.emplace_back(size, format);
    return m_bands.back();
}

void BandedScrollBarStyle::Install(QScrollBar *bar)
{
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    auto *style = new BandedScrollBarStyle(base);
    style->setParent(bar);
    bar->setStyle(style);
}

} // namespace rf
