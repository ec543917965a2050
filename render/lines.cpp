// Link lines: the line stage of the full redraw in its nine styles.
#include "render/lines.h"

#include "graphics/bezier.h"
#include "graphics/raster.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/redraw_clip.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rf::render {

namespace {

// Lines a page batch hands to the painter at once at most (a few pages of
// memory, used again and again).
constexpr size_t kLinesAtOnce = 2048;

// Anti-aliased work (about a pixel blended each) from which the kept pieces
// are drawn in bands on several threads: below it, starting the threads
// costs more than they save.
constexpr double kBandWork = 20000;
// Rows of a band at least, and bands per thread (more bands than threads,
// so that a thread done with a sparse band takes another).
constexpr int kBandRows = 16;
constexpr int kBandsPerThread = 4;

// R(x): to the nearest integer, halves to even.
int32_t R(double v) { return CLng(v); }

// a + b kept within the 32-bit range (coordinates of a damaged document may
// lie near its ends).
int32_t Add(int32_t a, int64_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// A link's two boxes, with the measures every style reads.
struct LinkBoxes
{
    const BoxData &p;
    const BoxData &c;
    double cxp, cyp, cxc, cyc;
};

// ---- curves kept between redraws ------------------------------------------
//
// The points of a link's curve depend only on its control points and step
// count; while the boxes stay where they are, every redraw would compute
// the same thousands of points again. They are kept from one run of the
// stage to the next; a run drops the curves it did not draw.

struct CurveKey
{
    std::array<int32_t, 11> v{};
    bool operator==(const CurveKey &) const = default;
};

size_t qHash(const CurveKey &k, size_t seed = 0) { return qHashRange(k.v.begin(), k.v.end(), seed); }

struct CurveCache
{
    struct Entry
    {
        std::vector<int32_t> pts;
        uint64_t run = 0;
    };
    QHash<CurveKey, Entry> entries;
    uint64_t run = 0;

    // The points for `key`, made by `make` when they are not kept yet.
    template <typename F> const std::vector<int32_t> &Get(const CurveKey &key, F &&make)
    {
        auto it = entries.find(key);
        if (it == entries.end())
            it = entries.insert(key, Entry{make(), run});
        it->run = run;
        return it->pts;
    }
    void Sweep()
    {
        entries.removeIf([this](const QHash<CurveKey, Entry>::iterator &it) { return it->run != run; });
    }
};

CurveCache &Curves()
{
    static CurveCache cache;
    return cache;
}

CurveKey KeyOf(int kind, const BezierControls &c, int16_t n, int32_t extra = 0)
{
    return CurveKey{{kind, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, n, extra}};
}

// DibujarBezier with the curve's points kept: the surface's position goes
// to the first point, then one plain line to each point in turn.
void DrawCurve(clsSurface &Disp, int kind, const BezierControls &ctrl, int16_t n, int32_t colour)
{
    const std::vector<int32_t> &pts = Curves().Get(KeyOf(kind, ctrl, n), [&] {
        std::vector<int32_t> flat;
        for (const LPoint &q : PuntosBezier(ctrl, n, false, false)) {
            flat.push_back(q.x);
            flat.push_back(q.y);
        }
        return flat;
    });
    if (pts.empty())
        return;
    Disp.setCurrentX(float(pts[0]));
    Disp.setCurrentY(float(pts[1]));
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        Disp.DLine(Disp.CurrentX(), Disp.CurrentY(), float(pts[i]), float(pts[i + 1]), colour);
}

void Triangle(clsSurface &Disp, std::vector<int32_t> &pts, int32_t colour)
{
    TwipsToPixels(pts);
    Disp.DPolygon(pts, 3, colour);
}

void Direct(clsSurface &Disp, const Document &doc, const LinkBoxes &k, float b, int32_t colour)
{
    if (doc.Flechas && k.c.Shape != 3) {
        const double bb = b;
        int32_t ix = 0, iy = 0;
        if (Intersect_Line_Rect(R(k.c.Left - bb), R(k.c.Top - bb), R(k.c.Width + 2 * bb),
                                R(k.c.Height + 2 * bb), R(k.cxp), R(k.cyp), R(k.cxc), R(k.cyc), ix,
                                iy)) {
            Disp.DLine(float(k.cxp), float(k.cyp), float(ix), float(iy), colour);
            return;
        }
        // The parent's centre lies inside the grown child, or the link
        // runs exactly through one of its corners: there is no edge point
        // (and the arrowhead stage draws no arrowhead), so the link runs to
        // the child's centre as it does without arrowheads.
    }
    Disp.DLine(float(k.cxp), float(k.cyp), float(k.cxc), float(k.cyc), colour);
}

void Trunk(clsSurface &Disp, const LinkBoxes &k, int32_t colour)
{
    const float m = float((k.cyp + k.cyc) / 2);
    Disp.DLine(float(k.cxp), float(k.cyp), float(k.cxp), m, colour);
    Disp.DLine(float(k.cxp), m, float(k.cxc), m, colour);
    Disp.DLine(float(k.cxc), m, float(k.cxc), float(k.cyc), colour);
}

void OrganicStraight(clsSurface &Disp, const Document &doc, const LinkBoxes &k, int32_t colour)
{
    const double A = doc.Ancho2Linea;
    std::vector<int32_t> t1 = {R(k.cxp - A), R(k.cyp), R(k.cxp + A), R(k.cyp), R(k.cxc), R(k.cyc)};
    Triangle(Disp, t1, colour);
    std::vector<int32_t> t2 = {R(k.cxp), R(k.cyp - A), R(k.cxp), R(k.cyp + A), R(k.cxc), R(k.cyc)};
    Triangle(Disp, t2, colour);
}

void OrganicCurved(clsSurface &Disp, const Document &doc, const LinkBoxes &k, int32_t colour)
{
    const double A = doc.Ancho2Linea;
    const double I = LineSlopeDivisor(doc);
    const int16_t n = LineCurveSteps(doc);
    const LPoint mid{R(k.cxp + (k.cxc - k.cxp) / I), R(k.cyc)};
    const BezierControls ctrl{LPoint{R(k.cxp - A), R(k.cyp)}, mid, mid, LPoint{R(k.cxc), R(k.cyc)}};
    const LPoint other{R(k.cxp + A), R(k.cyp)};
    // The outline in pixels: the first curve, then the second (from the
    // other side of the parent's centre) reversed and shifted.
    const std::vector<int32_t> &outline = Curves().Get(KeyOf(3, ctrl, n, other.x), [&] {
        BezierControls c = ctrl;
        const std::vector<LPoint> first = PuntosBezier(c, n, false, false);
        c[0] = other;
        const std::vector<LPoint> second = PuntosBezier(c, n, true, true);
        std::vector<int32_t> pts;
        pts.reserve((first.size() + second.size()) * 2);
        for (const LPoint &q : first) {
            pts.push_back(q.x);
            pts.push_back(q.y);
        }
        for (const LPoint &q : second) {
            pts.push_back(q.x);
            pts.push_back(q.y);
        }
        TwipsToPixels(pts);
        return pts;
    });
    // DPolygon may scale the array in place (the printer does).
    std::vector<int32_t> pts = outline;
    Disp.DPolygon(pts, int32_t(pts.size() / 2), colour);
}

void Brace(clsSurface &Disp, const Document &doc, const LinkBoxes &k, bool vertical, int32_t colour)
{
    const LPoint p0{R(k.cxp), R(k.cyp)};
    const LPoint p3{R(k.cxc), R(k.cyc)};
    const BezierControls ctrl =
        vertical ? BezierControls{p0, LPoint{R(k.cxp), R(k.cyc)}, LPoint{R(k.cxc), R(k.cyp)}, p3}
                 : BezierControls{p0, LPoint{R(k.cxc), R(k.cyp)}, LPoint{R(k.cxp), R(k.cyc)}, p3};
    DrawCurve(Disp, vertical ? 8 : 4, ctrl, LineCurveSteps(doc), colour);
}

// Underlines of both boxes; true when the child starts at or right of the
// parent's right edge.
bool Underlines(clsSurface &Disp, const LinkBoxes &k, int32_t colour)
{
    const double py = double(k.p.Top) + k.p.Height + 45;
    const double cy = double(k.c.Top) + k.c.Height + 45;
    Disp.DLine(k.p.Left, float(py), float(double(k.p.Left) + k.p.Width), float(py), colour);
    Disp.DLine(k.c.Left, float(cy), float(double(k.c.Left) + k.c.Width), float(cy), colour);
    return double(k.c.Left) >= double(k.p.Left) + k.p.Width;
}

void StraightConnector(clsSurface &Disp, const LinkBoxes &k, int32_t colour)
{
    const double py = double(k.p.Top) + k.p.Height + 45;
    const double cy = double(k.c.Top) + k.c.Height + 45;
    if (Underlines(Disp, k, colour))
        Disp.DLine(float(double(k.p.Left) + k.p.Width), float(py), k.c.Left, float(cy), colour);
    else
        Disp.DLine(k.p.Left, float(py), float(double(k.c.Left) + k.c.Width), float(cy), colour);
}

void CurvedConnector(clsSurface &Disp, const Document &doc, const LinkBoxes &k, int32_t colour)
{
    const double py = double(k.p.Top) + k.p.Height + 45;
    const double cy = double(k.c.Top) + k.c.Height + 45;
    LPoint p0, p3;
    double x;
    if (Underlines(Disp, k, colour)) {
        p0 = {R(double(k.p.Left) + k.p.Width), R(py)};
        p3 = {R(k.c.Left), R(cy)};
        x = (double(k.c.Left) + k.p.Left + k.p.Width) / 2;
    } else {
        p0 = {R(double(k.c.Left) + k.c.Width), R(cy)};
        p3 = {R(k.p.Left), R(py)};
        x = (double(k.p.Left) + k.c.Left + k.c.Width) / 2;
    }
    const BezierControls ctrl{p0, LPoint{R(x), p0.y}, LPoint{R(x), p3.y}, p3};
    DrawCurve(Disp, 6, ctrl, LineCurveSteps(doc), colour);
}

void Elbow(clsSurface &Disp, const Document &doc, const LinkBoxes &k, int32_t colour)
{
    const double w = std::floor((double(k.p.Height) + k.p.Width) / 2 * double(doc.PAnchura) / 100);
    const double ye = k.cyp > k.cyc ? k.cyc + w : k.cyc - w;
    Disp.DLine(float(k.cxp - w / 2), float(k.cyp), float(k.cxp + w / 2), float(ye), colour,
               QStringLiteral("BF"));

    const int32_t XL = R(k.cxp - w / 2);
    const int32_t XR = R(k.cxp + w / 2);
    const int32_t Y = R(k.cyc);
    const int64_t W = int64_t(std::clamp(w, double(INT32_MIN), double(INT32_MAX)));
    const bool right = k.cxp < k.cxc;
    const bool below = k.cyp < k.cyc;
    std::vector<int32_t> tri;
    int32_t sx = 0;
    if (right && below) {
        tri = {XL, Add(Y, -W), Add(XR, 15), Y, Add(XR, 15), Add(Y, -W)};
        sx = Add(XR, 15);
    } else if (right) {
        tri = {XR, Add(Y, W), XR, Y, XL, Add(Y, W)};
        sx = XR;
    } else if (below) {
        tri = {XL, Add(Y, -W), XL, Y, XR, Add(Y, -W)};
        sx = XL;
    } else {
        tri = {XL, Add(Y, W), XL, Y, XR, Add(Y, W)};
        sx = XL;
    }
    Disp.DLine(float(sx), float(Y), float(k.cxc), float(Y), colour);
    Triangle(Disp, tri, colour);
}

// The style number of TipoLinea, or -1 for a value that names none.
int Style(double tipo)
{
    if (!(tipo >= 0 && tipo <= 8) || tipo != std::floor(tipo))
        return -1;
    return int(tipo);
}

} // namespace

double DameCentro(const BoxData &box, bool WoH)
{
    return WoH ? double(box.Left) + double(box.Width) / 2 : double(box.Top) + double(box.Height) / 2;
}

double DameCentro(const Document &doc, int index, bool WoH) { return DameCentro(doc.Box(index), WoH); }

bool Intersect_Line_Rect(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t x1,
                         int32_t y1, int32_t x2, int32_t y2, int32_t &IX, int32_t &IY)
{
    // A rectangle near the end of the 32-bit range must not wrap around.
    const int32_t r = Add(Left, Width);
    const int32_t bt = Add(Top, Height);
    return SegmentIntersect(Left, Top, Left, bt, x1, y1, x2, y2, IX, IY)
           || SegmentIntersect(Left, Top, r, Top, x1, y1, x2, y2, IX, IY)
           || SegmentIntersect(r, Top, r, bt, x1, y1, x2, y2, IX, IY)
           || SegmentIntersect(Left, bt, r, bt, x1, y1, x2, y2, IX, IY);
}

int16_t LineCurveSteps(const DocumentSettings &s)
{
    const double n = s.CalidadLineasOrganicas;
    if (!(n >= 1))
        return 1;
    return CInt(n) < 1 ? 1 : CInt(n);
}

int LineSlopeDivisor(const DocumentSettings &s)
{
    return std::max(1, int(s.InclinacionLineasOrganicas));
}

void ClearLineCurves()
{
    Curves().entries.clear();
}

void RedibujarLineas(Document &doc, clsSurface &Disp, RedrawHost &)
{
    RedibujarLineasB(doc, Disp, GetBorderW(doc));
}

void RedibujarLineasB(const Document &doc, clsSurface &Disp, float b)
{
    // The page keeps this pen after the stage: the arrowhead stage strokes
    // with it.
    Disp.setDrawWidth(CInt(doc.GrosorLinea));
    Disp.setDrawStyle(CInt(doc.EstiloLinea));

    const int style = Style(doc.TipoLinea);
    if (style < 0 || doc.ListCount() == 0)
        return;

    ++Curves().run;
    // Drawing again part of the page: the links outside it are left out,
    // and the curves kept for them stay kept.
    const RedrawClip *clip = RedrawClipOf(Disp);
    WithPageBatch(Disp, [&](clsSurface &S) {
        const std::vector<Document::LinkPair> &links = doc.Links();
        ForEachLinkDrawn(links.size(), clip, [&](size_t j) {
            const Document::LinkPair &link = links[j];
            const int pi = link.parent, ci = link.child;
            if (!doc.IsValidIndex(pi) || !doc.IsValidIndex(ci) || (clip && clip->LinkOutside(j)))
                return;
            const BoxData &p = doc.Box(pi);
            const BoxData &c = doc.Box(ci);
            const LinkBoxes k{p, c, DameCentro(p, true), DameCentro(p, false), DameCentro(c, true),
                              DameCentro(c, false)};

            // The colour of this link only; ColorLinea itself stays.
            int32_t colour = doc.ColorLinea;
            if (doc.UsarColorCuadro) {
                if (doc.UsarQueCuadro == 0)
                    colour = p.BackColor;
                else if (doc.UsarQueCuadro == 1)
                    colour = c.BackColor;
            }

            switch (style) {
            case 1: Trunk(S, k, colour); break;
            case 0: Direct(S, doc, k, b, colour); break;
            case 2: OrganicStraight(S, doc, k, colour); break;
            case 3: OrganicCurved(S, doc, k, colour); break;
            case 4: Brace(S, doc, k, false, colour); break;
            case 8: Brace(S, doc, k, true, colour); break;
            case 5: StraightConnector(S, k, colour); break;
            case 6: CurvedConnector(S, doc, k, colour); break;
            case 7: Elbow(S, doc, k, colour); break;
            default: break;
            }
        });
    });
    if (!clip)
        Curves().Sweep();
}

// ---- menu ------------------------------------------------------------------

const std::array<LineStyleCommand, 9> &LineStyleCommands()
{
    static const std::array<LineStyleCommand, 9> commands = {{
        {"mDirectaLineas", "Líneas directas", "F4", 38, 0, false},
        {"mTroncoLineas", "Líneas de tronco", "", 39, 1, false},
        {"mLineas2", "Lineas orgánicas directas", "", 40, 2, false},
        {"mLineas3", "Líneas orgánicas curvas", "F5", 41, 3, false},
        {"mLineasLlave", "Líneas de llave (esquema horizontal)", "", 42, 4, false},
        {"mLineasLlaveEx", "Líneas de llave (esquema vertical)", "", 42, 8, false},
        {"mLineasT2", "Conectores rectos", "", 43, 5, true},
        {"mLineasT2C", "Conectores curvos", "", 46, 6, false},
        {"mElbow", "Unión de codo", "", 47, 7, true},
    }};
    return commands;
}

const LineStyleCommand *LineStyleCommandFor(const QString &menuItem)
{
    for (const LineStyleCommand &c : LineStyleCommands()) {
        if (menuItem.compare(QString::fromUtf8(c.menuItem), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

void SetTipoLinea(Document &doc, int value) { doc.TipoLinea = value; }

// ---- PageBatch -------------------------------------------------------------

PageBatch::PageBatch(clsCont &owner, QImage *page, float tx, float ty)
    : clsCont(page, tx, ty), m_owner(owner), m_pieces(PagePieces::Borrow()), m_tx(tx),
      m_ty(ty), m_invX(1.0 / double(tx)),
      m_invY(1.0 / double(ty)), m_fifteen(tx == 15 && ty == 15)
{
    setUseGDIP(owner.UseGDIP());
    setDrawWidth(owner.DrawWidth());
    setDrawStyle(owner.DrawStyle());
    setFillColor(owner.FillColor());
    setFillStyle(owner.FillStyle());
    setCurrentX(owner.CurrentX());
    setCurrentY(owner.CurrentY());
    setBackColor(owner.BackColor());
}

std::unique_ptr<PageBatch> PageBatch::Open(clsSurface &Disp)
{
    auto *cont = dynamic_cast<clsCont *>(&Disp);
    if (!cont || dynamic_cast<PageBatch *>(&Disp))
        return nullptr;
    QImage *page = cont->DestObject();
    if (!page || page->isNull() || page->paintingActive())
        return nullptr;
    // The page's twips per pixel, as the surface measures its page.
    const float tx = cont->ScaleWidth() / float(page->width());
    const float ty = cont->ScaleHeight() / float(page->height());
    if (!(tx > 0) || !(ty > 0))
        return nullptr;
    std::unique_ptr<PageBatch> batch(new PageBatch(*cont, page, tx, ty));
    batch->m_lines.reserve(kLinesAtOnce);
    batch->m_painter = std::make_unique<QPainter>();
    if (!batch->m_painter->begin(page))
        return nullptr;
    // Drawing again only part of the page: the batch keeps to it too.
    if (const PageClip *clip = cont->Clip()) {
        batch->setClip(clip);
        batch->m_painter->setClipRegion(clip->Region());
    }
    return batch;
}

PageBatch::~PageBatch()
{
    if (m_painter && m_painter->isActive()) {
        Flush();
        m_painter->end();
    }
    PagePieces::Return(std::move(m_pieces));
    m_owner.setDrawWidth(DrawWidth());
    m_owner.setDrawStyle(DrawStyle());
    m_owner.setFillColor(FillColor());
    m_owner.setFillStyle(FillStyle());
    m_owner.setCurrentX(CurrentX());
    m_owner.setCurrentY(CurrentY());
}

QPainter *PageBatch::OpenPainter()
{
    Flush();
    m_painter->save();
    // clsCont's own members expect a painter as a new one starts.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setPen(QPen());
    m_painter->setBrush(Qt::NoBrush);
    return m_painter.get();
}

void PageBatch::ClosePainter(QPainter *p)
{
    // Pen, brush and hints as they were before.
    p->restore();
}

namespace {

constexpr double kShift = 6755399441055744.0;  // 1.5 x 2^52
constexpr int kFarPixel = 1 << 28;

// v / t taken to the nearest integer with halves to even, as CLng(v / t)
// gives it, from v times the reciprocal 1 / t: the product differs from the
// quotient only in its last bits, which matters only next to a half, and
// there the division itself decides.
int32_t PxDiv(double v, double t, double inv)
{
    const double q = v * inv;
    if (!(std::fabs(q) < 1.0e9))
        return CLng(v / t);
    const double r = (q + kShift) - kShift;  // halves to even
    if (std::fabs(std::fabs(q - r) - 0.5) < 1.0e-6) {
        const double e = v / t;
        return int32_t((e + kShift) - kShift);
    }
    return int32_t(r);
}

// The same for the page's usual 15 twips a pixel, where the value is a
// whole or half twip (as box coordinates and their halves are): v / 15 is
// then n / 30 for a whole n, rounded by whole-number arithmetic.
int32_t PxDiv15(double v, double inv)
{
    const double d = v * 2;
    if (d >= -1.0e9 && d <= 1.0e9) {
        const int64_t n = int64_t(d);
        if (double(n) == d) {
            int64_t q = n / 30;
            int64_t rem = n % 30;
            if (rem < 0) {
                rem += 30;
                --q;
            }
            if (rem > 15 || (rem == 15 && (q & 1) != 0))
                ++q;
            return int32_t(q);
        }
    }
    return PxDiv(v, 15.0, inv);
}

} // namespace

int32_t PageBatch::PxX(float x) const
{
    return m_fifteen ? PxDiv15(double(x), m_invX) : PxDiv(double(x), m_tx, m_invX);
}

int32_t PageBatch::PxY(float y) const
{
    return m_fifteen ? PxDiv15(double(y), m_invY) : PxDiv(double(y), m_ty, m_invY);
}

QPoint PageBatch::Px(float x, float y) const
{
    return QPoint(PxX(x), PxY(y));
}

const QColor &PageBatch::Colour(int32_t c)
{
    if (!m_colourSet || c != m_lastColour) {
        m_colour = OleColorToQColor(c);
        m_lastColour = c;
        m_colourSet = true;
    }
    return m_colour;
}

void PageBatch::FillRow(const QRect &r, const QColor &colour)
{
    // Rows of one colour and extent, each on or right under the last, make
    // one rectangle; nothing else is drawn in between, so the pixels are
    // the same.
    if (m_pending.isValid() && colour == m_pendingColour && r.left() == m_pending.left()
        && r.right() == m_pending.right() && r.top() >= m_pending.top() && r.top() <= m_pending.bottom() + 1) {
        m_pending.setBottom(std::max(m_pending.bottom(), r.bottom()));
        return;
    }
    Flush();
    m_pending = r;
    m_pendingColour = colour;
}

void PageBatch::Flush()
{
    FlushPieces();
    FlushPlain();
}

// Device pixels a stroke or filled box between two points (twips) may
// reach with a pen `width` pixels wide, round ends and the anti-aliased edge
// included, with a pixel to spare; everything for points far beyond any
// page.
QRect PageBatch::Reach(float x1, float y1, float x2, float y2, int width) const
{
    const double m = std::max(1, width) / 2.0 + 3;
    const double left = std::floor(std::min(double(x1), double(x2)) * m_invX - m);
    const double right = std::ceil(std::max(double(x1), double(x2)) * m_invX + m);
    const double top = std::floor(std::min(double(y1), double(y2)) * m_invY - m);
    const double bottom = std::ceil(std::max(double(y1), double(y2)) * m_invY + m);
    constexpr double kFar = 1 << 28;
    if (!(left > -kFar && right < kFar && top > -kFar && bottom < kFar))
        return QRect(QPoint(-kFarPixel, -kFarPixel), QPoint(kFarPixel, kFarPixel));
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

void PageBatch::FlushPieces()
{
    if (m_pieces->empty())
        return;
    const int threads = std::min(QThread::idealThreadCount(), 64);
    const int bands = threads < 2 || m_pieces->Work() < kBandWork
                          ? 1
                          : m_pieces->UsefulBands(m_target->height(),
                                                  std::min(threads * kBandsPerThread, m_target->height() / kBandRows),
                                                  threads);
    if (bands < 2 || !m_pieces->DrawInBands(*m_target, bands, threads, Clip())) {
        m_pieces->Draw(*m_painter);
        m_smooth = m_painter->testRenderHint(QPainter::Antialiasing);
    }
    m_penSet = false;
    m_pieces->clear();
}

void PageBatch::FlushPlain()
{
    if (m_pending.isValid()) {
        m_painter->fillRect(m_pending, m_pendingColour);
        m_pending = QRect();
    }
    if (!m_lines.empty()) {
        m_painter->drawLines(m_lines.data(), int(m_lines.size()));
        m_lines.clear();
    }
}

void PageBatch::Smooth(bool on)
{
    if (m_smooth != on) {
        m_painter->setRenderHint(QPainter::Antialiasing, on);
        m_smooth = on;
    }
}

void PageBatch::DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle)
{
    const bool plain = sStyle.isEmpty();
    if (!plain && sStyle != QLatin1String("BF")) {
        // Outlines and unknown styles: clsCont's own way.
        clsCont::DLine(x1, y1, x2, y2, lColor, sStyle);
        return;
    }
    if (Clip() && AllFinite({x1, y1, x2, y2}) && !Clip()->Touches(Reach(x1, y1, x2, y2, DrawWidth()))) {
        // Wholly outside the part of the page drawn again.
        setCurrentX(x2);
        setCurrentY(y2);
        return;
    }
    if (plain && UseGDIP()) {
        // The anti-aliased line of the screen surface (SmoothLine): the
        // colour's bytes as they stand, the pen width, round ends, points
        // taken as pixel centres. Kept with the others.
        FlushPlain();
        m_pieces->Line(x1 / m_tx, y1 / m_ty, x2 / m_tx, y2 / m_ty, lColor, DrawWidth());
        setCurrentX(x2);
        setCurrentY(y2);
        return;
    }
    // A filled box among anti-aliased pieces is kept with them.
    const bool keep = !plain && UseGDIP();
    if (!keep)
        FlushPieces();
    Smooth(false);
    // A chain of lines (a curve) starts each line where the last ended.
    const QPoint a = m_endSet && x1 == m_endX && y1 == m_endY ? m_end : Px(x1, y1);
    // A row (the drop shadow's) needs its height once.
    const QPoint b = y2 == y1 ? QPoint(PxX(x2), a.y()) : Px(x2, y2);
    m_endSet = true;
    m_endX = x2;
    m_endY = y2;
    m_end = b;
    const QColor &colour = Colour(lColor);
    const int width = std::max(1, DrawWidth());
    const bool solidThin = width == 1 && DrawStyle() == kDrawSolid;
    const bool chain = !m_lines.empty() && m_penSet && !m_penSmooth && m_penColor == colour.rgba()
                       && m_penWidth == width && m_penStyle == DrawStyle();
    if (!plain || (solidThin && !chain && (a.y() == b.y() || a.x() == b.x()))) {
        // A filled box; or a one-pixel solid line along a row or a column,
        // which covers exactly the pixels between its ends, both included.
        // Corners far beyond any page are brought nearer: the same pixels
        // are filled, and the rectangle's size stays within range.
        const auto near = [](int v) { return std::clamp(v, -kFarPixel, kFarPixel); };
        const QRect r(QPoint(near(std::min(a.x(), b.x())), near(std::min(a.y(), b.y()))),
                      QPoint(near(std::max(a.x(), b.x())), near(std::max(a.y(), b.y()))));
        if (keep) {
            FlushPlain();
            m_pieces->Box(r, lColor);
        } else if (plain && a.y() == b.y()) {
            FillRow(r, colour);
        } else {
            Flush();
            m_painter->fillRect(r, colour);
        }
    } else {
        if (!m_penSet || m_penSmooth || m_penColor != colour.rgba() || m_penWidth != width
            || m_penStyle != DrawStyle()) {
            Flush();
            m_painter->setPen(surface_paint::MakePen(colour, width, DrawStyle()));
            m_painter->setBrush(Qt::NoBrush);
            m_penSet = true;
            m_penSmooth = false;
            m_penColor = colour.rgba();
            m_penWidth = width;
            m_penStyle = DrawStyle();
        } else if (m_pending.isValid()) {
            Flush();
        }
        // Solid lines of one pen are handed over together. A dashed line
        // is drawn at once: handed over with others, its dashes would go on
        // from where the last line's ended. Drawn as the surface draws it,
        // a part of the page drawn again gets the pixels the whole page
        // gets.
        if (DrawStyle() != kDrawSolid) {
            Flush();
            surface_paint::Line(*m_painter, a, b, m_painter->pen());
        } else {
            m_lines.emplace_back(a, b);
            if (m_lines.size() >= kLinesAtOnce)
                Flush();
        }
    }
    setCurrentX(x2);
    setCurrentY(y2);
}

void PageBatch::DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor)
{
    const int32_t n = surface_paint::UsablePoints(lpPoints, lCount);
    if (Clip() && n > 0) {
        const std::optional<QRect> reach = surface_paint::PointsReach(lpPoints, n, kFarPixel);
        if (reach && !Clip()->Touches(*reach))
            return;
    }
    if (UseGDIP()) {
        // The anti-aliased polygon of the screen surface (SmoothPolygon),
        // kept with the other pieces.
        FlushPlain();
        m_pieces->Polygon(lpPoints, n, hColor);
        return;
    }
    Flush();
    FillPolygon(*m_painter, std::span<const int32_t>(lpPoints.data(), lpPoints.size()), n, hColor);
}

} // namespace rf::render
