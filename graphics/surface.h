#pragma once
// The drawing surface: the one member set every drawing routine receives as
// `Disp`. The renderer, the caption fitter, the Bezier drawer, the exporters
// and the printout draw through it and never ask which kind of target they
// hold (the printer is told apart by ClassName() == "clsPrint" where pixel
// amounts of a routine's own must be scaled).
//
// Units: page coordinates are twips (15 a screen pixel); pen widths and
// polygon points are screen pixels of the page. Colours are 32-bit values
// 0x00BBGGRR (red in the low byte) or system colour numbers (top bit set);
// they are turned into QColor only where the drawing happens.
//
// Implementations: clsCont (a page QImage), clsPrint (any QPaintDevice,
// scaled to the paper) and clsTDraw (the scratch QImage).
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;
class QPaintDevice;

namespace rf {

// Raised by a surface for a member its class does not carry (the scratch
// surface has no text members) and for drawing that cannot start on the
// target. Callers that trap surface failures (the caption fitter) catch it.
class SurfaceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A colour number as the surface's own drawing reads it: an RGB value
// 0x00BBGGRR, or a system colour number translated to the current system
// colour (black when it names none). The polygon fill and the anti-aliased
// line read the bytes as they stand instead (rf::ColorFromBytes).
QColor OleColorToQColor(int32_t color);

// Dash styles of the pen (DrawStyle).
enum DrawStyleValue : int {
    kDrawSolid = 0,
    kDrawDash = 1,
    kDrawDot = 2,
    kDrawDashDot = 3,
    kDrawDashDotDot = 4,
    kDrawInvisible = 5,
    kDrawInsideSolid = 6,
};

// Fill styles (FillStyle): 0 solid, 1 transparent (the initial value).
enum FillStyleValue : int { kFillSolid = 0, kFillTransparent = 1 };

class clsSurface
{
public:
    virtual ~clsSurface();

    // "clsCont", "clsPrint", "clsTDraw" (or a test surface's own name).
    virtual QString ClassName() const = 0;

    // A line (sStyle ""), the outline of a box ("B") or a filled box ("BF",
    // filled with lColor whatever FillStyle/FillColor say), from (x1, y1) to
    // (x2, y2) in page units. Compared exactly: any other sStyle draws nothing
    // and leaves the position alone. After drawing, CurrentX/Y = (x2, y2).
    virtual void DLine(float x1, float y1, float x2, float y2, int32_t lColor,
                       const QString &sStyle = QString()) = 0;

    // Circle of radius Radio around (x1, y1), an ellipse when aRel is given
    // (ratio of vertical to horizontal radius: below 1 Radio is the horizontal
    // radius, above 1 the vertical one), an arc when aStart and aEnd are given
    // (radians, 0 at 3 o'clock, counter-clockwise as seen on the page). A
    // negative angle also draws a radius line from the centre to that end of
    // the arc (its absolute value being the angle). Full circles and ellipses
    // are filled with FillColor when FillStyle is 0; arcs are never filled.
    virtual void DCircle(float x1, float y1, float Radio, int32_t lColor,
                         std::optional<double> aStart = std::nullopt,
                         std::optional<double> aEnd = std::nullopt,
                         std::optional<double> aRel = std::nullopt) = 0;

    // Pen dash style, 0 solid .. 4 dash-dot-dot.
    virtual int DrawStyle() const = 0;
    virtual void setDrawStyle(int v) = 0;
    virtual int32_t FillColor() const = 0;
    virtual void setFillColor(int32_t v) = 0;
    virtual int FillStyle() const = 0;
    virtual void setFillStyle(int v) = 0;
    // Pen width in screen pixels; a value of 0 or less is ignored.
    virtual int DrawWidth() const = 0;
    virtual void setDrawWidth(int v) = 0;

    // The target's device: the page or scratch QImage, or the printer's
    // paint device. Drawing through it goes straight onto the target; open a
    // SurfacePainter to draw in step with the surface's own painting.
    virtual QPaintDevice *hdc() const = 0;

    // Current drawing position, page units.
    virtual float CurrentX() const = 0;
    virtual void setCurrentX(float v) = 0;
    virtual float CurrentY() const = 0;
    virtual void setCurrentY(float v) = 0;

    // Text members. The base versions raise SurfaceError: a surface that
    // does not carry them (the scratch surface) refuses them.
    virtual bool FontTransparent() const;
    virtual void setFontTransparent(bool v);
    virtual QString FontName() const;
    virtual void setFontName(const QString &v);
    virtual bool FontBold() const;
    virtual void setFontBold(bool v);
    virtual bool FontItalic() const;
    virtual void setFontItalic(bool v);
    virtual bool FontUnderline() const;
    virtual void setFontUnderline(bool v);
    virtual bool FontStrikethru() const;
    virtual void setFontStrikethru(bool v);
    // Points.
    virtual float FontSize() const;
    virtual void setFontSize(float v);
    virtual int32_t ForeColor() const;
    virtual void setForeColor(int32_t v);
    // Prints sText with its top-left corner at (CurrentX, CurrentY); then
    // CurrentX is 0 and CurrentY is one text line lower (DPrint("") only
    // moves down a line). Line breaks inside sText start new lines at x 0.
    virtual void DPrint(const QString &sText);
    // Width (of the widest line) and height (of all lines) of sText in the
    // current font, page units.
    virtual float TextWidth(const QString &sText);
    virtual float TextHeight(const QString &sText);

    // Fills the polygon of the first lCount points (x, y alternating, screen
    // pixels) with hColor by the even-odd rule, no outline. The printer
    // surface scales the caller's array in place to printer pixels first.
    // lCount above the number of points in the array is limited to it.
    virtual void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) = 0;

    // Inner size of the document page in page units (page and printer).
    virtual float ScaleWidth() const;
    virtual float ScaleHeight() const;

protected:
    clsSurface() = default;
    clsSurface(const clsSurface &) = delete;
    clsSurface &operator=(const clsSurface &) = delete;

    // Painter for one drawing step on the target: a new one on hdc() by
    // default; a surface that keeps a painter open (a print job) returns it
    // with its state saved. Each OpenPainter is matched by one ClosePainter.
    virtual QPainter *OpenPainter();
    virtual void ClosePainter(QPainter *p);

    [[noreturn]] void NotCarried(const char *member) const;

    friend class SurfacePainter;
};

// Opens drawing on a surface's target for one scope: helpers that paint
// bitmaps or copy pixels onto a surface (transparent copy, alpha pictures)
// use it so that they meet the printer's open job as well as a page image.
class SurfacePainter
{
public:
    explicit SurfacePainter(clsSurface &s);
    ~SurfacePainter();
    SurfacePainter(const SurfacePainter &) = delete;
    SurfacePainter &operator=(const SurfacePainter &) = delete;

    QPainter *get() const { return m_p; }
    QPainter *operator->() const { return m_p; }
    QPainter &operator*() const { return *m_p; }

private:
    clsSurface &m_s;
    QPainter *m_p;
};

// ---- shared painting of the three surfaces (device pixels) -------------
namespace surface_paint {

// The box between two corners, both included (a one-pixel box when they
// are equal), with the corners as given.
QRect Normalised(QPoint a, QPoint b);

// Font members as a surface keeps them.
struct FontState
{
    QString name;
    float size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
};

// The pen of the surfaces: `width` device pixels (at least 1), dashed by a
// DrawStyle value (5 draws nothing), round caps and joins.
QPen MakePen(const QColor &color, int width, int drawStyle);

// A straight line between two device points. A painter with a clip sets
// each pixel within it as the same line drawn without a clip does (what a
// redraw of part of the page relies on).
void Line(QPainter &p, QPoint a, QPoint b, const QPen &pen);
// Outline of the box with the opposite corners a and b (both on the outline).
void Box(QPainter &p, QPoint a, QPoint b, const QPen &pen);
// The box with the opposite corners a and b filled, both corners included.
void FilledBox(QPainter &p, QPoint a, QPoint b, const QColor &color);

// Horizontal and vertical radius (page units) of DCircle's figure.
void Radii(double radio, std::optional<double> aRel, double &rx, double &ry);

// Circle, ellipse or arc (see clsSurface::DCircle) inside `bounds` (device
// pixels). `fill` is painted inside full figures (and closed pies) only.
void Circle(QPainter &p, const QRect &bounds, std::optional<double> aStart,
            std::optional<double> aEnd, const QPen &pen, const QBrush &fill);

// The same figure drawn by a device whose pen is wider than a pixel of the
// page (the printer): the outline lies inside `bounds`, so the figure covers
// the same area as on the page, whatever the pen's width.
void CircleWithin(QPainter &p, const QRect &bounds, std::optional<double> aStart,
                  std::optional<double> aEnd, const QPen &pen, const QBrush &fill);

// Anti-aliased solid line with round caps, floating-point device points
// taken as pixel centres.
void SmoothLine(QPainter &p, QPointF a, QPointF b, const QColor &color, double width);
// Anti-aliased even-odd polygon of the first `count` points, points taken
// as pixel centres, no outline.
void SmoothPolygon(QPainter &p, const std::vector<int32_t> &pts, int32_t count, const QColor &color);

// Number of whole points of `pts` usable for `count` (limited to the array).
int32_t UsablePoints(const std::vector<int32_t> &pts, int32_t count);
// The pixels a polygon of the first `count` (> 0) points of `pts` can
// touch: their bounds grown by 3 pixels; nothing when a point lies `far`
// or farther from the origin (the polygon then reaches anything).
std::optional<QRect> PointsReach(const std::vector<int32_t> &pts, int32_t count, int64_t far);

// A font whose size is `state.size` points at `pixelsPerPoint` device pixels
// a point on `device` (whatever logical resolution the device reports).
QFont MakeFont(const FontState &state, double pixelsPerPoint, const QPaintDevice *device);

// Lines of a text for printing and measuring: CR LF, CR and LF each end a line.
QStringList SplitLines(const QString &text);
// Widest line and height of all lines, device pixels.
double TextWidthPx(const QFont &font, const QPaintDevice *device, const QString &text);
double TextHeightPx(const QFont &font, const QPaintDevice *device, const QString &text);
// Height of one text line, device pixels.
double LineHeightPx(const QFont &font, const QPaintDevice *device);

// Prints the lines of `text`, the first with its top-left corner at `pos`,
// later ones at x `lineStartX`; fills behind each line with `back` unless
// `transparent`. Returns the y below the last line.
double PrintText(QPainter &p, const QFont &font, QPointF pos, double lineStartX,
                 const QString &text, const QColor &fore, bool transparent, const QColor &back);

} // namespace surface_paint

} // namespace rf
