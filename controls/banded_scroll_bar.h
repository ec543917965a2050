#pragma once
// A scroll bar painted in short bands, without Qt's painting threads.
//
// Qt's raster painter hands every fill of a hundred rows or more, and every
// line or outline of a hundred pixels or more drawn in a see-through pen, to
// its GUI thread pool and waits for the pool's threads; a scroll bar as long
// as the window makes several such fills and lines (its groove, its slider
// and their outlines) at each paint, and waking those threads costs far
// more than the drawing. Painted through BandedScrollBarStyle the bar is
// drawn by the same style into images of a few dozen rows, each a little
// taller than the rows it gives, and those rows are copied to the bar; a
// wide bar is low enough to be one band. A band is drawn with the groove and
// only those other parts of the bar (arrows, slider) that reach it, on an
// image of its size kept from paint to paint. The painter of a band is
// clipped to the whole band, which makes it write the pixels of a line
// straight into the image instead of going through the pool. A band holds
// whole rows, so every span the painter fills is the one it fills when the
// bar is drawn at once, started at the same pixel: the pixels are the
// style's own. (Bands across a row would cut spans, and gradients and lines
// then come out a shade different.) A band in the middle of the parts that
// reach it, drawn with all its rows alike, gives its pixels to the later
// such bands under the same parts.
//
// Bands are used only where that holds: a Fusion style (whose groove covers
// the whole bar with an opaque fill, so nothing under the bar shows
// through), a painter on an image of scale 1 with no transform, full
// opacity and plain drawing. Anything else is drawn by the style as it is.
#include <QImage>
#include <QProxyStyle>

#include <vector>

class QScrollBar;
class QStyleOptionSlider;

namespace rf {

class BandedScrollBarStyle : public QProxyStyle
{
public:
    // Rows of the bar given by one band.
    static constexpr int kBandRows = 64;
    // Rows drawn above and below a band's own rows and then dropped.
    static constexpr int kMarginRows = 8;
    // Rows kept clear of a part's edges by a band that takes the pixels of
    // an earlier band under the same parts.
    static constexpr int kEdgeRows = 4;

    // `base`: the style the bar is drawn with; the proxy takes it.
    explicit BandedScrollBarStyle(QStyle *base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    // Whether drawComplexControl draws this scroll bar in bands.
    bool DrawsInBands(const QStyleOptionComplex *option, const QPainter *painter) const;

    // Gives `bar` a style of this kind over a new copy of the application's
    // style, owned by the bar. Leaves the bar as it is when that style
    // cannot be made.
    static void Install(QScrollBar *bar);

protected:
    // Draws the bar as `option` says (the parts that reach one band) on the
    // painter of that band: the base style's drawing.
    virtual void DrawBand(const QStyleOptionSlider &option, QPainter &painter, const QWidget *widget) const;

private:
    // The image of a band of `size`, kept from paint to paint with its
    // paint engine.
    QImage &BandImage(QSize size, QImage::Format format) const;

    bool m_fusion = false;
    mutable std::vector<QImage> m_bands;
};

} // namespace rf
