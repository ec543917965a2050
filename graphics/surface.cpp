/*
 * Gives the drawing surfaces their common base behaviour and the Qt painting steps they can share.
 * A SurfacePainter borrows a painter from a surface through OpenPainter and hands it back through
 * ClosePainter when its scope ends. The functions in surface_paint take such a painter, or only a
 * font and a device, with coordinates already in pixels, and keep no state of their own. Those
 * that draw shapes with a pen or brush leave it set in the painter, and the smooth ones also leave
 * antialiasing on, so a caller that mixes them must not count on earlier painter settings.
 */
#include "graphics/surface.h"

#include "graphics/raster.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace rf {

// Translates system colour numbers first; a value that cannot be translated becomes black. Red
// sits in the low byte, so 0x0000FF gives QColor(255, 0, 0).
QColor OleColorToQColor(int32_t color)
{
    uint32_t rgb = 0;
    if (!TranslateColor(color, rgb))
        rgb = 0;
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// ---- clsSurface ------------------------------------------------------------

clsSurface::~clsSurface() = default;

// Leaves only by throwing. The stubs below that have a return type contain no return statement and
// depend on this; if it ever came back, they would run off their end, which is undefined
// behaviour.
void clsSurface::NotCarried(const char *member) const
{
    throw SurfaceError(QStringLiteral("%1 does not support %2")
                           .arg(ClassName(), QString::fromLatin1(member))
                           .toStdString());
}

// Base versions of the text and scale members. Getter and setter report the same member name, and
// ClassName() in the message tells which kind of surface was asked.
bool clsSurface::FontTransparent() const { NotCarried("FontTransparent"); }
void clsSurface::setFontTransparent(bool) { NotCarried("FontTransparent"); }
QString clsSurface::FontName() const { NotCarried("FontName"); }
void clsSurface::setFontName(const QString &) { NotCarried("FontName"); }
bool clsSurface::FontBold() const { NotCarried("FontBold"); }
void clsSurface::setFontBold(bool) { NotCarried("FontBold"); }
bool clsSurface::FontItalic() const { NotCarried("FontItalic"); }
void clsSurface::setFontItalic(bool) { NotCarried("FontItalic"); }
bool clsSurface::FontUnderline() const { NotCarried("FontUnderline"); }
void clsSurface::setFontUnderline(bool) { NotCarried("FontUnderline"); }
bool clsSurface::FontStrikethru() const { NotCarried("FontStrikethru"); }
void clsSurface::setFontStrikethru(bool) { NotCarried("FontStrikethru"); }
float clsSurface::FontSize() const { NotCarried("FontSize"); }
void clsSurface::setFontSize(float) { NotCarried("FontSize"); }
int32_t clsSurface::ForeColor() const { NotCarried("ForeColor"); }
void clsSurface::setForeColor(int32_t) { NotCarried("ForeColor"); }
void clsSurface::DPrint(const QString &) { NotCarried("DPrint"); }
float clsSurface::TextWidth(const QString &) { NotCarried("TextWidth"); }
float clsSurface::TextHeight(const QString &) { NotCarried("TextHeight"); }
float clsSurface::ScaleWidth() const { NotCarried("ScaleWidth"); }
float clsSurface::ScaleHeight() const { NotCarried("ScaleHeight"); }

// Returns a started painter that the caller owns and must give to ClosePainter. Qt allows one
// active painter per device, so a device already being painted on is refused here, as is a null
// one.
QPainter *clsSurface::OpenPainter()
{
    QPaintDevice *dev = hdc();
    if (!dev || dev->paintingActive())
        throw SurfaceError(QStringLiteral("%1: the target cannot be drawn on").arg(ClassName()).toStdString());
    auto *p = new QPainter;
    if (!p->begin(dev)) {
        // The painter is not yet owned by anyone, so it has to be freed before the throw.
        delete p;
        throw SurfaceError(QStringLiteral("%1: the target cannot be drawn on").arg(ClassName()).toStdString());
    }
    return p;
}

void clsSurface::ClosePainter(QPainter *p)
{
    p->end();
    delete p;
}

// If OpenPainter throws, the constructor does not finish and the destructor does not run, so no
// painter is closed that was never opened.
SurfacePainter::SurfacePainter(clsSurface &s) : m_s(s), m_p(s.OpenPainter()) {}

SurfacePainter::~SurfacePainter() { m_s.ClosePainter(m_p); }

// ---- shared painting -------------------------------------------------------

namespace surface_paint {

// Builds a round, solid pen unless drawStyle names a dashed or invisible one; unknown styles stay
// solid. setDashPattern also switches the pen to a custom dash style, which Line later tests for.
QPen MakePen(const QColor &color, int width, int drawStyle)
{
    QPen pen(color);
    // At least 1, because Qt treats width 0 as a cosmetic pen that ignores the painter's scaling.
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Dash lengths of the thin dashed pens, in pen widths.
    switch (drawStyle) {
    case kDrawDash:
        // At width 2 this is a 36-pixel dash and a 12-pixel gap. The flat cap matters: round caps
        // would lengthen every dash by half a pen width at both ends and eat into the gaps.
        pen.setDashPattern({18, 6});
        pen.setCapStyle(Qt::FlatCap);
        break;
    case kDrawDot:
        pen.setDashPattern({3, 3});
        pen.setCapStyle(Qt::FlatCap);
        break;
    case kDrawDashDot:
        pen.setDashPattern({9, 6, 3, 6});
        pen.setCapStyle(Qt::FlatCap);
        break;
    case kDrawDashDotDot:
        pen.setDashPattern({9, 3, 3, 3, 3, 3});
        pen.setCapStyle(Qt::FlatCap);
        break;
    case kDrawInvisible:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        break;
    }
    return pen;
}

namespace {

// The picture a painter draws on, when it draws on one as it is (no
// transformation).
QImage *PictureOf(QPainter &p)
{
    QPaintDevice *dev = p.device();
    // Transformed painters are turned away because DashedLineWithin uses the same coordinates for
    // the painter and for the picture's pixels.
    if (!dev || dev->devType() != QInternal::Image || p.transform().type() != QTransform::TxNone)
        return nullptr;
    return static_cast<QImage *>(dev);
}

// A dashed line wider than a pixel stroked by a clipped painter. The toolkit
// first cuts such a line to the bounds of the painter's clip, which moves
// its ends by a fraction of a pixel and so sets a pixel or two along its
// edges otherwise than the same line drawn without a clip. Here the clip's
// bounds are widened to all the picture the line can reach: the line is cut
// where it leaves the picture, as it is without a clip, and nowhere else.
// The pixels added to widen them (the corners of that reach, outside the
// clip) are put back as they were.
void DashedLineWithin(QPainter &p, QImage &picture, QPoint a, QPoint b, const QPen &pen)
{
    // Half the pen plus 3 spare pixels, so a pen of width 5 gives 5. The pen itself was already
    // set on the painter by Line; here it only supplies its width.
    const int margin = pen.width() / 2 + 3;
    const QRect reach = Normalised(a, b).adjusted(-margin, -margin, margin, margin) & picture.rect();
    QRegion within = p.clipRegion() & reach;
    if (within.isEmpty())
        return;
    struct Kept
    {
        QPoint at;
        QImage pixel;
    };
    // Four slots suffice, one per corner. Where the reach is a single pixel wide or high, corners
    // coincide; the second is then already inside the region and is skipped, so no pixel is kept
    // twice.
    std::array<Kept, 4> kept;
    size_t count = 0;
    for (const QPoint c : {reach.topLeft(), reach.topRight(), reach.bottomLeft(), reach.bottomRight()}) {
        if (within.contains(c))
            continue;
        // The copy must be taken before the line is drawn, or the line's own pixels would be put
        // back.
        kept[count++] = Kept{c, picture.copy(QRect(c, QSize(1, 1)))};
        within += QRect(c, QSize(1, 1));
    }
    // Saves the caller's clip and composition mode, both changed below.
    p.save();
    p.setClipRegion(within);
    p.drawLine(a, b);
    p.setClipping(false);
    // Source mode replaces the pixel outright, alpha included. Blending would leave traces of the
    // line wherever the kept pixel is not opaque.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (size_t i = 0; i < count; ++i)
        p.drawImage(kept[i].at, kept[i].pixel);
    p.restore();
}

} // namespace

void Line(QPainter &p, QPoint a, QPoint b, const QPen &pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Solid, invisible, one-pixel and zero-length lines need no special care, and neither do
    // unclipped painters. A device that is not a plain picture also falls through to the ordinary
    // drawLine.
    if (p.hasClipping() && pen.width() > 1 && pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen && a != b) {
        if (QImage *picture = PictureOf(p)) {
            DashedLineWithin(p, *picture, a, b, pen);
            return;
        }
    }
    p.drawLine(a, b);
}

// Accepts the corners in any order and covers both corner pixels: (2, 5) and (6, 1) give left 2,
// top 1 and a size of 5 x 5.
QRect Normalised(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void Box(QPainter &p, QPoint a, QPoint b, const QPen &pen)
{
    // For corners at x = 2 and x = 6 the width here is 5, and the 4 passed to drawRect puts the
    // outline on columns 2 to 6.
    const QRect r = Normalised(a, b);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A 1-pixel outline of QRect(x, y, w, h) runs through x .. x + w, so the
    // size is the distance between the corners.
    p.drawRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
}

// Fills both corner pixels as well, so it covers the same area as a Box with a one-pixel pen.
void FilledBox(QPainter &p, QPoint a, QPoint b, const QColor &color)
{
    p.fillRect(Normalised(a, b), color);
}

// The larger radius stays at radio and the other shrinks. With radio 100, a ratio of 0.5 gives 100
// across and 50 down, while 2 gives 50 across and 100 down; no ratio, or 1, gives a circle.
void Radii(double radio, std::optional<double> aRel, double &rx, double &ry)
{
    rx = radio;
    ry = radio;
    if (!aRel)
        return;
    const double rel = *aRel;
    if (rel < 1)
        ry = radio * rel;
    else if (rel > 1)
        rx = rel != 0 ? radio / rel : radio;
}

static void EllipseOrArc(QPainter &p, const QRectF &r, std::optional<double> aStart, std::optional<double> aEnd,
                         const QPen &pen, const QBrush &fill);

void Circle(QPainter &p, const QRect &bounds, std::optional<double> aStart,
            std::optional<double> aEnd, const QPen &pen, const QBrush &fill)
{
    p.setPen(pen);
    // An arc needs both angles; with either one missing the whole ellipse is drawn and filled.
    if (!aStart || !aEnd) {
        p.setBrush(fill);
        // drawEllipse(QRect) with a 1-pixel pen spans x .. x + w.
        p.drawEllipse(QRect(bounds.topLeft(), QSize(bounds.width() - 1, bounds.height() - 1)));
        return;
    }
    EllipseOrArc(p, QRectF(bounds.topLeft(), QSizeF(bounds.width() - 1, bounds.height() - 1)), aStart, aEnd, pen,
                 fill);
}

void CircleWithin(QPainter &p, const QRect &bounds, std::optional<double> aStart, std::optional<double> aEnd,
                  const QPen &pen, const QBrush &fill)
{
    // The outline runs half a pen inside the pixels the figure covers, so
    // that a pen of any width ends where a one-pixel pen ends on the page.
    const double half = pen.style() == Qt::NoPen ? 0.0 : std::max(1.0, pen.widthF()) / 2.0;
    // Without a pen there is no outline to make room for, so half is 0 and the fill reaches the
    // full bounds.
    const QRectF outer(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    // With bounds 10 wide and a pen of 4, the outline's centre runs from 2 to 8 and its ink from 0
    // to 10.
    QRectF r = outer.adjusted(half, half, -half, -half);
    // A pen thicker than the figure would turn the size negative, so it stops at 0.
    if (r.width() < 0)
        r.setWidth(0);
    if (r.height() < 0)
        r.setHeight(0);
    if (!aStart || !aEnd) {
        p.setPen(pen);
        p.setBrush(fill);
        p.drawEllipse(r);
        return;
    }
    EllipseOrArc(p, r, aStart, aEnd, pen, fill);
}

// Draws a whole ellipse, or an arc whose angles come in radians and run counter-clockwise. An
// angle's size gives the position; a minus sign asks for a radius line from that end to the
// centre.
static void EllipseOrArc(QPainter &p, const QRectF &r, std::optional<double> aStart, std::optional<double> aEnd,
                         const QPen &pen, const QBrush &fill)
{
    p.setPen(pen);
    if (!aStart || !aEnd) {
        p.setBrush(fill);
        p.drawEllipse(r);
        return;
    }
    const double rad2deg = 180.0 / std::numbers::pi;
    // Zero does not count as negative, so a radius line at 0 degrees has to be asked for with a
    // full turn, -2 pi.
    const bool lineStart = *aStart < 0;
    const bool lineEnd = *aEnd < 0;
    // The span is brought into (0, 360] in one step: angles of any size
    // (the callers' own, or a plug-in's) take no loop of their size.
    const double s = std::fmod(std::fabs(*aStart) * rad2deg, 360.0);
    double span = std::fmod((std::fabs(*aEnd) - std::fabs(*aStart)) * rad2deg, 360.0);
    // From 270 to 90 degrees the difference is -180, which becomes a span of 180 through 0. Equal
    // angles give 0 and so a full turn.
    if (!(span > 0))
        span += 360.0;
    QPainterPath path;
    if (lineStart) {
        path.moveTo(r.center());
        path.arcTo(r, s, span);  // the radius line to the start comes with it
    } else {
        // Moves to the arc's start first; arcTo on an empty path would draw a line from the
        // origin.
        path.arcMoveTo(r, s);
        path.arcTo(r, s, span);
    }
    if (lineEnd)
        path.lineTo(r.center());
    // Only a closed pie slice is filled. Qt closes open paths by itself when filling, so the other
    // cases must clear the brush.
    if (lineStart && lineEnd) {
        path.closeSubpath();
        p.setBrush(fill);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(path);
}

void SmoothLine(QPainter &p, QPointF a, QPointF b, const QColor &color, double width)
{
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Whole coordinates name pixels, but Qt's antialiased grid puts them on pixel edges. Without
    // the shift, a one-pixel horizontal line at y = 10 would spread over rows 9 and 10 at half
    // strength.
    const QPointF half(0.5, 0.5);
    p.drawLine(a + half, b + half);
}

// Cuts count to the whole pairs present: 7 values hold 3 points, and a negative count becomes 0.
int32_t UsablePoints(const std::vector<int32_t> &pts, int32_t count)
{
    const int32_t have = int32_t(pts.size() / 2);
    return std::clamp(count, 0, have);
}

// Needs at least one point and no more than pts holds, since the first pair is read unchecked and
// UsablePoints is not called here. Points (10, 20) and (14, 25) give columns 7 to 17 and rows 17
// to 28.
std::optional<QRect> PointsReach(const std::vector<int32_t> &pts, int32_t count, int64_t far)
{
    int64_t left = pts[0], right = left, top = pts[1], bottom = top;
    for (int32_t i = 1; i < count; ++i) {
        left = std::min<int64_t>(left, pts[size_t(2 * i)]);
        right = std::max<int64_t>(right, pts[size_t(2 * i)]);
        top = std::min<int64_t>(top, pts[size_t(2 * i + 1)]);
        bottom = std::max<int64_t>(bottom, pts[size_t(2 * i + 1)]);
    }
    // Tested before the values are narrowed to int and widened by 3, so a far well inside the int
    // range keeps those sums from overflowing.
    if (left <= -far || right >= far || top <= -far || bottom >= far)
        return std::nullopt;
    return QRect(QPoint(int(left) - 3, int(top) - 3), QPoint(int(right) + 3, int(bottom) + 3));
}

void SmoothPolygon(QPainter &p, const std::vector<int32_t> &pts, int32_t count, const QColor &color)
{
    const int32_t n = UsablePoints(pts, count);
    if (n < 3)
        return;
    QPolygonF poly;
    poly.reserve(n);
    for (int32_t i = 0; i < n; ++i)
        poly << QPointF(pts[size_t(2 * i)] + 0.5, pts[size_t(2 * i + 1)] + 0.5);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Under the odd-even rule, an area that the outline encloses twice stays empty.
    p.drawPolygon(poly, Qt::OddEvenFill);
}

QFont MakeFont(const FontState &state, double pixelsPerPoint, const QPaintDevice *device)
{
    QFont f;
    if (!state.name.isEmpty())
        f.setFamily(state.name);
    // Without a usable device resolution, 72 makes one point equal one pixel.
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    // QFont takes points at the device's own resolution.
    double pt = double(state.size) * pixelsPerPoint * 72.0 / dpi;
    // Written as a negated test so that NaN is caught along with zero and negative sizes, which
    // setPointSizeF would reject, leaving the default size.
    if (!(pt > 0.01))
        pt = 0.01;
    f.setPointSizeF(pt);
    f.setBold(state.bold);
    f.setItalic(state.italic);
    f.setUnderline(state.underline);
    f.setStrikeOut(state.strikethru);
    return f;
}

// CR, LF and the pair CR LF each end one line. The last piece is added even when empty, so the
// result has at least one entry: "a\r\nb\n" gives "a", "b" and "".
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines << cur;
            cur.clear();
        } else if (c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    lines << cur;
    return lines;
}

double LineHeightPx(const QFont &font, const QPaintDevice *device)
{
    return QFontMetricsF(font, device).lineSpacing();
}

double TextWidthPx(const QFont &font, const QPaintDevice *device, const QString &text)
{
    const QFontMetricsF fm(font, device);
    double w = 0;
    for (const QString &line : SplitLines(text))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// Empty text counts as one line, and a trailing line break adds another.
double TextHeightPx(const QFont &font, const QPaintDevice *device, const QString &text)
{
    return LineHeightPx(font, device) * double(SplitLines(text).size());
}

double PrintText(QPainter &p, const QFont &font, QPointF pos, double lineStartX,
                 const QString &text, const QColor &fore, bool transparent, const QColor &back)
{
    p.setFont(font);
    // Measured against the painter's own device, so that advances and line height match its
    // resolution.
    const QFontMetricsF fm(font, p.device());
    const double lh = fm.lineSpacing();
    double x = pos.x();
    double y = pos.y();
    for (const QString &line : SplitLines(text)) {
        if (!transparent && !line.isEmpty())
            p.fillRect(QRectF(x, y, fm.horizontalAdvance(line), lh), back);
        if (!line.isEmpty()) {
            p.setPen(fore);
            // drawText places the baseline, while y is the top of the line, hence the added
            // ascent.
            p.drawText(QPointF(x, y + fm.ascent()), line);
        }
        // Empty lines paint nothing but still move down. The returned y lies below the last line:
        // two lines of 15 from y = 10 give 40.
        y += lh;
        // Only the first line starts at pos.x; later ones return to lineStartX.
        x = lineStartX;
    }
    return y;
}

} // namespace surface_paint

} // namespace rf
