// The drop shadow, the second kind of the shadow stage (render/shadows.h):
// nine nested rectangles with bevelled corners per box, drawn row by row,
// or written straight into the page picture with the same pixels.
#include "render/shadow_kinds.h"
#include "render/shadows.h"

#include "graphics/cont.h"
#include "graphics/raster.h"
#include "platform/rounding.h"
#include "render/lines.h"
#include "render/redraw_clip.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rf::render {

namespace {

// The rows of DrawRect's rectangle, top to bottom, as row(x1, y, x2) in
// twips (the line from (x1, y) to (x2, y) is one pixel row). `pageH` is the
// page's height in twips, 0 when it has none.
template <typename F>
void ForEachShadowRow(const DocumentSettings &s, double pageH, double l, double t, double w, double h, F &&row)
{
    const double c = s.ShDesX;
    if (!(h >= 0))
        return;
    // Rows k = 0, 15, 30, ... up to h. Rows beyond the page show nothing: a
    // damaged document's huge box must not cost a line for each of them.
    double first = 0;
    double last = std::floor(h / kTwipsPerPixel);
    if (pageH > 0) {
        first = std::max(first, std::ceil((-kTwipsPerPixel - t) / kTwipsPerPixel));
        last = std::min(last, std::floor((pageH + kTwipsPerPixel - t) / kTwipsPerPixel));
    }
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > 1.0e6)
        return;
    for (double j = first; j <= last; ++j) {
        const double k = j * kTwipsPerPixel;
        const double y = t + k;
        double x1, x2;
        if (k < c) {
            x1 = l + c - k;
            x2 = l + w + k - c;
        } else if (k > h - c) {
            x1 = l + (k - (h - c));
            x2 = l + w - (k - (h - c));
        } else {
            x1 = l;
            x2 = l + w;
        }
        row(float(x1), float(y), float(x2));
    }
}

double PageHeightOf(clsSurface &Disp)
{
    try {
        return Disp.ScaleHeight();
    } catch (const SurfaceError &) {
        // A surface without a page size (the scratch surface): every row.
        return 0;
    }
}

// The nine rectangles of one box's drop shadow, largest first, as
// rect(l, t, w, h, colour).
template <typename F> void ForEachDropRect(const Document &doc, int index, F &&rect)
{
    for (int i = 0; i <= 120; i += 15) {
        const BoxData &b = doc.Box(index);
        const int g = std::min<int>(255, CInt(256 - (doc.ShProf + i)));
        rect(double(b.Left) + doc.ShDesY + i / 2.0, double(b.Top) + doc.ShDesY + i / 2.0, double(b.Width) - i,
             double(b.Height) - i, Grey(g));
    }
}

// Largest scratch tile of one box's drop shadow, in pixels.
constexpr int64_t kMaxDropTile = int64_t(1) << 22;

// Twips to the page's pixels, as the screen surface takes them (15 twips a
// pixel, halves to even).
int64_t PagePixel(float v)
{
    return CLng(double(v) / kTwipsPerPixel);
}

// The page picture of a screen surface over a page picture of 15 twips a
// pixel that can be written to, or null.
QImage *WritablePage(clsSurface &Disp)
{
    auto *cont = dynamic_cast<clsCont *>(&Disp);
    if (!cont || dynamic_cast<PageBatch *>(&Disp))
        return nullptr;
    QImage *page = cont->DestObject();
    if (!page || page->isNull() || page->paintingActive())
        return nullptr;
    const QImage::Format format = page->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // The page's twips per pixel, measured as the page batch measures them.
    if (cont->ScaleWidth() / float(page->width()) != kTwipsPerPixel
        || cont->ScaleHeight() / float(page->height()) != kTwipsPerPixel)
        return nullptr;
    return page;
}

// One row of a drop shadow on the page: pixels x1 to x2, both included.
struct Span
{
    int32_t y, x1, x2;
    QRgb colour;
};

// The rows of one box's drop shadow on the page, in drawing order, and the
// rectangle of pixels they reach.
struct BoxSpans
{
    std::vector<Span> spans;
    int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
};

// Where the last row drawn ended, for the surface's current point.
struct RowEnd
{
    bool any = false;
    float x = 0, y = 0;
};

// The rows of box `index`'s drop shadow that fall on the pw by ph page.
void CollectDropSpans(const Document &doc, int index, double pageH, int64_t pw, int64_t ph, BoxSpans &box,
                      RowEnd &end)
{
    box.spans.clear();
    box.top = INT32_MAX;
    box.bottom = INT32_MIN;
    box.left = INT32_MAX;
    box.right = INT32_MIN;
    ForEachDropRect(doc, index, [&](double l, double t, double w, double h, int32_t colour) {
        const QRgb rgb = OleColorToQColor(colour).rgb();
        // Most rows of a rectangle share their ends.
        float fx1 = std::nanf(""), fx2 = std::nanf("");
        int64_t px1 = 0, px2 = 0;
        ForEachShadowRow(doc, pageH, l, t, w, h, [&](float x1, float y, float x2) {
            end.any = true;
            end.x = x2;
            end.y = y;
            if (!(x1 == fx1)) {
                fx1 = x1;
                px1 = PagePixel(x1);
            }
            if (!(x2 == fx2)) {
                fx2 = x2;
                px2 = PagePixel(x2);
            }
            const int64_t py = PagePixel(y);
            int64_t a = std::min(px1, px2), b = std::max(px1, px2);
            if (py < 0 || py >= ph || b < 0 || a >= pw)
                return;
            a = std::max<int64_t>(a, 0);
            b = std::min<int64_t>(b, pw - 1);
            box.spans.push_back(Span{int32_t(py), int32_t(a), int32_t(b), rgb});
            box.top = std::min(box.top, int32_t(py));
            box.bottom = std::max(box.bottom, int32_t(py));
            box.left = std::min(box.left, int32_t(a));
            box.right = std::max(box.right, int32_t(b));
        });
    });
}

// The rows onto the page one after the other (within `clip`, when given).
void FillSpans(const std::vector<Span> &spans, uchar *bits, qsizetype stride, const PageClip *clip)
{
    for (const Span &sp : spans) {
        auto *row = reinterpret_cast<QRgb *>(bits + sp.y * stride);
        if (clip)
            clip->Row(sp.y, sp.x1, sp.x2, [&](int a, int b) { std::fill(row + a, row + b + 1, sp.colour); });
        else
            std::fill(row + sp.x1, row + sp.x2 + 1, sp.colour);
    }
}

// The rows laid into `tile` (tw by th, at the box's rectangle), then the
// tile's covered pixels onto the page once. Later rows cover earlier ones in
// the tile; pixels no row reached stay 0 (every row's colour is opaque) and
// leave the page alone.
void LayTileOnPage(const BoxSpans &box, int64_t tw, int64_t th, std::vector<QRgb> &tile, uchar *bits,
                   qsizetype stride, const PageClip *clip)
{
    tile.assign(size_t(tw * th), 0);
    for (const Span &sp : box.spans) {
        QRgb *row = tile.data() + (sp.y - box.top) * tw;
        std::fill(row + (sp.x1 - box.left), row + (sp.x2 - box.left) + 1, sp.colour);
    }
    for (int64_t y = 0; y < th; ++y) {
        const QRgb *from = tile.data() + y * tw;
        auto *to = reinterpret_cast<QRgb *>(bits + (box.top + y) * stride) + box.left;
        const auto lay = [&](int64_t a, int64_t b) {
            for (int64_t x = a; x <= b; ++x) {
                if (from[x] != 0)
                    to[x] = from[x];
            }
        };
        if (clip)
            clip->Row(int(box.top + y), box.left, int(box.left + tw - 1),
                      [&](int a, int b) { lay(a - box.left, b - box.left); });
        else
            lay(0, tw - 1);
    }
}

} // namespace

bool DropShadowsOnPage(const Document &doc, clsSurface &Disp, bool imgTransparent)
{
    QImage *page = WritablePage(Disp);
    if (!page)
        return false;

    const double pageH = PageHeightOf(Disp);
    const int64_t pw = page->width();
    const int64_t ph = page->height();
    BoxSpans box;
    std::vector<QRgb> tile;
    RowEnd end;
    uchar *bits = page->bits();
    const qsizetype stride = page->bytesPerLine();
    const RedrawClip *clip = RedrawClipOf(Disp);

    ForEachBoxDrawn(doc.Count(), clip, [&](int index) {
        if (SkipPlainShadow(doc, index, imgTransparent) || (clip && clip->BoxOutside(index)))
            return;
        CollectDropSpans(doc, index, pageH, pw, ph, box, end);
        if (box.spans.empty())
            return;
        const int64_t tw = int64_t(box.right) - box.left + 1;
        const int64_t th = int64_t(box.bottom) - box.top + 1;
        if (tw * th > kMaxDropTile) {
            // A box about as large as the page: its rows go onto the page
            // one after the other.
            FillSpans(box.spans, bits, stride, clip);
            return;
        }
        LayTileOnPage(box, tw, th, tile, bits, stride, clip);
    });
    // The page surface ends where the last row did.
    if (end.any) {
        Disp.setCurrentX(end.x);
        Disp.setCurrentY(end.y);
    }
    return true;
}

void DrawRect(const DocumentSettings &s, clsSurface &Disp, double l, double t, double w, double h,
              int32_t Color)
{
    if (!(h >= 0))
        return;
    ForEachShadowRow(s, PageHeightOf(Disp), l, t, w, h,
                     [&](float x1, float y, float x2) { Disp.DLine(x1, y, x2, y, Color); });
}

void DropShadow(const Document &doc, int index, clsSurface &Formu)
{
    ForEachDropRect(doc, index, [&](double l, double t, double w, double h, int32_t colour) {
        try {
            DrawRect(doc, Formu, l, t, w, h, colour);
        } catch (const SurfaceError &) {
            // A rectangle that cannot be drawn is simply missing.
        }
    });
}

} // namespace rf::render
