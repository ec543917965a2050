#include "render/redraw.h"

#include "graphics/cont.h"
#include "graphics/surface.h"
#include "pictures/picture_loader.h"
#include "platform/bands.h"
#include "platform/large_image.h"
#include "platform/rounding.h"
#include "render/background.h"
#include "model/settings.h"
#include "platform/system_info.h"
#include "render/borders.h"
#include "render/kept_page.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "render/stages.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <vector>

namespace rf::render {

namespace {

void Log(RedrawHost &hooks, const char *line)
{
    hooks.Logd(QString::fromLatin1(line));
}

// The picture bytes of the boxes that show one. For a drawing at the
// page's scale, with the copies the page draws of each (its stretched copy
// and its shadow's scratch picture, when not kept), not those it has every
// copy of (a print draws at its own size, from the pictures whole).
struct WantedPictures
{
    QList<QByteArray> pictures;
    QList<QList<pictures::PictureCopyForm>> copies;
};

// What the page's copies of the pictures and the shadows of picture boxes
// depend on beyond the boxes themselves.
PicturesSettled::Stamp PicturesStamp(const Document &doc, int32_t back)
{
    PicturesSettled::Stamp s;
    s.copyDrops = KeptPictureCopies().Drops();
    s.shadowDrops = AlphaShadowDrops();
    s.back = back;
    s.transImage = doc.TransImage;
    s.shadows = doc.DoSh;
    s.kind = doc.TipoSombra;
    s.offX = doc.ASHOffsetX;
    s.offY = doc.ASHOffsetY;
    s.blur = doc.ASHBlur;
    s.opacity = doc.ASHOpacity;
    s.colour = doc.ASHColor;
    return s;
}

WantedPictures CurrentPictures(const Document &doc, RedrawHost &hooks, bool page)
{
    WantedPictures wanted;
    const int32_t back = hooks.PictempBackColor;
    // At the page's scale, the boxes known to need nothing are passed over.
    KeptPage *kept = page ? hooks.Kept() : nullptr;
    PicturesSettled *settled = kept ? &kept->Pictures() : nullptr;
    if (settled)
        settled->Under(PicturesStamp(doc, back));
    for (int i = 0; i <= doc.UBound(); ++i) {
        const quint64 change = settled ? doc.BoxChange(i) : 0;
        if (settled && settled->Settled(i, change))
            continue;
        const BoxData &b = doc.Box(i);
        if (!b.UsePicture || b.PicArray.isEmpty()) {
            if (settled)
                settled->Settle(i, change);
            continue;
        }
        QList<pictures::PictureCopyForm> forms;
        if (page) {
            // The copy at the box's drawn size, unless kept.
            const PictureCopyState copy = PictureCopyAt(doc, i, back);
            const auto shadow = ShadowCopyWanted(doc, i);
            if (copy.kept && !shadow) {
                if (settled)
                    settled->Settle(i, change);
                continue;
            }
            // A box drawn without a copy (a very large one) takes the
            // picture whole: no copies are asked for.
            if (copy.wanted)
                forms.append(*copy.wanted);
            if (shadow && copy.copied)
                forms.append(*shadow);
        }
        if (settled)
            settled->Settle(i, 0);
        // The type of the file the picture came from, for bytes that do
        // not tell their own; for the rest only their leading bytes are
        // looked at.
        pictures::NamePictureBytes(b.PicArray, b.PictureName);
        wanted.pictures.append(b.PicArray);
        wanted.copies.append(forms);
    }
    return wanted;
}

// The distinct pixel positions of a grid axis: 0, step, 2 x step, ... up
// to `limit` (included), in twips, turned into pixels. Dots closer than a
// pixel land on the same pixel, so each is drawn once. The work is bounded
// by the page's pixels, whatever the step: a step under a pixel puts a dot
// on every pixel up to the last dot, so those pixels are listed without
// walking through the dots (a step of 1e-300 twips would never get there).
std::vector<int> GridPixels(double limit, double step)
{
    std::vector<int> px;
    if (!(step > 0) || !(limit >= 0))
        return px;
    if (step < kTwipsPerPixel) {
        // Two dots in a row are less than a pixel apart, so their rounded
        // pixels are the same or neighbours: no pixel is left out.
        const double dots = std::floor(limit / step);
        const double last = std::isfinite(dots) ? std::min(dots * step, limit) : limit;
        const int lastPx = CLng(last / kTwipsPerPixel);
        px.reserve(size_t(std::max(0, lastPx) + 1));
        for (int p = 0; p <= lastPx; ++p)
            px.push_back(p);
        return px;
    }
    // A step of a pixel or more: at most one dot a pixel.
    int lastPx = -1;
    for (double v = 0; v <= limit; v += step) {
        const int p = CLng(v / kTwipsPerPixel);
        if (p != lastPx) {
            px.push_back(p);
            lastPx = p;
        }
    }
    return px;
}

// The page's background picture file, when the page shows one.
QString BackgroundFile(const Document &doc)
{
    return doc.FondoTipo == 1 ? doc.ImgFondoRuta : QString();
}

} // namespace

DocumentSettings DrawingSettings(const DocumentSettings &s)
{
    DocumentSettings d = s;
    const DocumentSettings none;
    d.HTitulo = none.HTitulo;
    d.HFuente = none.HFuente;
    d.HTamano = none.HTamano;
    d.HTituloColor = none.HTituloColor;
    d.HFondoColor = none.HFondoColor;
    d.HFormatH = none.HFormatH;
    d.idioma = none.idioma;
    d.NombreActual = none.NombreActual;
    d.NivelUndo = none.NivelUndo;
    d.UltimaRuta = none.UltimaRuta;
    d.ThOperation = none.ThOperation;
    d.lhWnd = none.lhWnd;
    d.LsSp = none.LsSp;
    d.eMenu = none.eMenu;
    d.eMenuCustomFont = none.eMenuCustomFont;
    d.doPrint = none.doPrint;
    d.isPF = none.isPF;
    d.isPFQual = none.isPFQual;
    d.VersionActual = none.VersionActual;
    return d;
}

void ComprobarEspacio(Document &doc, int &PageGrown, BoxEdges *known)
{
    // The growth is worked out box by box on the page size as it would be
    // after each step, and the page takes its new size once at the end:
    // every resize of the page reallocates and repaints the page picture.
    if (known && known->Unchanged(doc))
        return;
    float width = doc.ContWidth();
    float height = doc.ContHeight();
    // The page grows up to its limit (kMaxPageTwips): a box beyond it stays
    // partly off the page rather than asking for a page picture no machine
    // can hold.
    const auto grow = [&](float right, float bottom) {
        if (bottom > height - 240) {
            const float before = height;
            height = bottom + 240;
            Document::FitContSize(width, height);
            if (height > before)
                PageGrown = 1;
        }
        if (right > width - 240) {
            const float before = width;
            width = right + 240;
            Document::FitContSize(width, height);
            if (width > before)
                PageGrown = PageGrown == 1 ? 3 : 2;
        }
    };
    if (known) {
        known->ForEach(doc, grow);
    } else {
        const int last = doc.UBound();
        for (int i = 0; i <= last; ++i) {
            const BoxData &b = doc.Box(i);
            grow(b.Left + b.Width, b.Top + b.Height);
        }
    }
    const bool changed = width != doc.ContWidth() || height != doc.ContHeight();
    if (changed)
        doc.SetContSize(width, height);
    if (known)
        known->Checked(doc, changed);
}

namespace {

// The page picture of a page surface, when one-pixel grid dots can be
// written into its rows: a 32-bit picture not being painted on. The
// painter draws such a dot as the one pixel it lies on.
QImage *DotsTarget(clsSurface &Disp)
{
    if (typeid(Disp) != typeid(clsCont) || std::max(1, Disp.DrawWidth()) != 1)
        return nullptr;
    QImage *img = static_cast<clsCont &>(Disp).DestObject();
    if (!img || img->isNull() || img->paintingActive())
        return nullptr;
    const QImage::Format f = img->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return img;
}

} // namespace

void GridDotsUnder::Clear(bool keepRoom)
{
    m_xs.clear();
    m_ys.clear();
    m_under.clear();
    if (!keepRoom) {
        m_xs.shrink_to_fit();
        m_ys.shrink_to_fit();
        m_under.shrink_to_fit();
    }
    m_key = 0;
}

bool GridDotsUnder::Follow(const std::vector<int> &xs, const std::vector<int> &ys, QSize size)
{
    if (m_key == 0)
        return false;
    if (xs == m_xs && ys == m_ys) {
        m_size = size;
        return true;
    }
    // The dots of the part kept, before the first column (row) at or beyond
    // its far edge, must be those recorded.
    const auto keptPrefix = [](const std::vector<int> &was, const std::vector<int> &now,
                               int edge) -> std::optional<size_t> {
        const size_t n = size_t(std::lower_bound(now.begin(), now.end(), edge) - now.begin());
        const size_t m = size_t(std::lower_bound(was.begin(), was.end(), edge) - was.begin());
        if (n != m || !std::equal(now.begin(), now.begin() + qsizetype(n), was.begin()))
            return std::nullopt;
        return n;
    };
    const auto columns = keptPrefix(m_xs, xs, std::min(m_size.width(), size.width()));
    const auto rows = keptPrefix(m_ys, ys, std::min(m_size.height(), size.height()));
    if (!columns || !rows)
        return false;
    // Any column (row) past the kept prefix lies in the part the page
    // gained: a shrunk page has none left beyond its edge.
    std::vector<QRgb> under(xs.size() * ys.size(), qRgb(0, 0, 0));
    for (size_t r = 0; r < *rows; ++r)
        std::copy_n(m_under.begin() + qsizetype(r * m_xs.size()), *columns, under.begin() + qsizetype(r * xs.size()));
    m_under = std::move(under);
    m_xs = xs;
    m_ys = ys;
    m_size = size;
    return true;
}

void GridDotsUnder::Anew(const std::vector<int> &xs, const std::vector<int> &ys, QSize size, qint64 key)
{
    ++m_generation;
    // What each dot covers is written as its part is drawn; no face reads
    // a dot of a part not drawn yet (its turn comes with that part).
    m_under.assign(xs.size() * ys.size(), qRgb(0, 0, 0));
    m_xs = xs;
    m_ys = ys;
    m_size = size;
    m_key = key;
}

void GridDotsUnder::NoDots()
{
    Clear(false);  // no dots: nor the room for them
    ++m_generation;
}

void GridDotsUnder::PutBack(QImage &face, QPoint at) const
{
    if (m_xs.empty() || m_ys.empty() || face.isNull() || face.depth() != 32)
        return;
    // The dots within the face, found in the sorted columns and rows.
    const auto x0 = std::lower_bound(m_xs.begin(), m_xs.end(), at.x());
    const auto x1 = std::lower_bound(x0, m_xs.end(), at.x() + face.width());
    const auto y0 = std::lower_bound(m_ys.begin(), m_ys.end(), at.y());
    const auto y1 = std::lower_bound(y0, m_ys.end(), at.y() + face.height());
    const size_t columns = m_xs.size();
    for (auto y = y0; y != y1; ++y) {
        auto *row = reinterpret_cast<QRgb *>(face.scanLine(*y - at.y()));
        const QRgb *under = m_under.data() + size_t(y - m_ys.begin()) * columns;
        for (auto x = x0; x != x1; ++x)
            row[*x - at.x()] = under[x - m_xs.begin()];
    }
}

void GridLayout(const Document &doc, QSize size, std::vector<int> &xs, std::vector<int> &ys)
{
    xs = GridPixels(doc.ContWidth(), doc.GridX);
    ys = GridPixels(doc.ContHeight(), doc.GridY);
    if (xs.empty() || ys.empty()) {
        xs.clear();
        ys.clear();
        return;
    }
    // Only the dots on the picture: the painter leaves out the others.
    const auto inside = [](std::vector<int> &v, int limit) {
        v.erase(std::remove_if(v.begin(), v.end(), [limit](int p) { return p < 0 || p >= limit; }), v.end());
    };
    inside(xs, size.width());
    inside(ys, size.height());
}

namespace {

// The painter's dots (wider than a pixel, or on a surface other than a
// page picture), those of the columns and rows between the limits.
void PaintDots(clsSurface &Disp, const std::vector<int> &xs, const std::vector<int> &ys, int xFirst, int xLast,
               int yFirst, int yLast)
{
    SurfacePainter p(Disp);
    const int w = std::max(1, Disp.DrawWidth());
    // Wider dots are centred on their pixel, so they grow evenly around it.
    const double c = w > 1 ? 0.5 : 0.0;
    QPen pen(Qt::black);
    pen.setWidth(w);
    pen.setCapStyle(w > 1 ? Qt::RoundCap : Qt::SquareCap);
    p->setPen(pen);
    // A column of dots at a time: a fine grid on a large page has as many
    // dots as the page has pixels, too many to gather at once.
    const auto y0 = std::lower_bound(ys.begin(), ys.end(), yFirst);
    const auto y1 = std::upper_bound(y0, ys.end(), yLast);
    if (y0 == y1)
        return;
    QPolygonF dots(qsizetype(y1 - y0));
    const auto x0 = std::lower_bound(xs.begin(), xs.end(), xFirst);
    const auto x1 = std::upper_bound(x0, xs.end(), xLast);
    for (auto x = x0; x != x1; ++x) {
        for (auto y = y0; y != y1; ++y)
            dots[qsizetype(y - y0)] = QPointF(*x + c, *y + c);
        p->drawPoints(dots);
    }
}

} // namespace

void GrillaWithin(const Document &doc, clsSurface &Disp, GridDotsUnder *under, const PageClip &clip)
{
    QImage *img = DotsTarget(Disp);
    std::vector<int> xs = GridPixels(doc.ContWidth(), doc.GridX);
    std::vector<int> ys = GridPixels(doc.ContHeight(), doc.GridY);
    if (!img) {
        if (xs.empty() || ys.empty())
            return;
        // Wide dots reach a few pixels beyond their own.
        const int m = std::max(1, Disp.DrawWidth()) + 2;
        const QRect b = clip.Bounds();
        PaintDots(Disp, xs, ys, b.left() - m, b.right() + m, b.top() - m, b.bottom() + m);
        return;
    }
    GridLayout(doc, img->size(), xs, ys);
    if (xs.empty() || ys.empty())
        return;
    if (!under || under->m_xs != xs || under->m_ys != ys || under->m_under.size() != xs.size() * ys.size()) {
        // Nothing recorded for these dots: written within the clip alone.
        for (const QRect &r : clip.Rects()) {
            const auto x0 = std::lower_bound(xs.begin(), xs.end(), r.left());
            const auto x1 = std::upper_bound(x0, xs.end(), r.right());
            const auto y0 = std::lower_bound(ys.begin(), ys.end(), r.top());
            const auto y1 = std::upper_bound(y0, ys.end(), r.bottom());
            for (auto y = y0; y != y1; ++y) {
                auto *row = reinterpret_cast<QRgb *>(img->scanLine(*y));
                for (auto x = x0; x != x1; ++x)
                    row[*x] = qRgb(0, 0, 0);
            }
        }
        if (under)
            under->Clear();
        return;
    }
    const size_t columns = xs.size();
    uchar *bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    for (const QRect &r : clip.Rects()) {
        const auto x0 = std::lower_bound(xs.begin(), xs.end(), r.left());
        const auto x1 = std::upper_bound(x0, xs.end(), r.right());
        const auto y0 = std::lower_bound(ys.begin(), ys.end(), r.top());
        const auto y1 = std::upper_bound(y0, ys.end(), r.bottom());
        for (auto y = y0; y != y1; ++y) {
            auto *row = reinterpret_cast<QRgb *>(bits + stride * *y);
            QRgb *was = under->m_under.data() + size_t(y - ys.begin()) * columns;
            for (auto x = x0; x != x1; ++x) {
                was[x - xs.begin()] = row[*x];
                row[*x] = qRgb(0, 0, 0);
            }
        }
    }
    under->m_size = img->size();
    under->m_key = img->cacheKey();
}

void Grilla(const Document &doc, clsSurface &Disp, GridDotsUnder *under)
{
    if (under) {
        under->Clear();
        ++under->m_generation;
    }
    std::vector<int> xs = GridPixels(doc.ContWidth(), doc.GridX);
    std::vector<int> ys = GridPixels(doc.ContHeight(), doc.GridY);
    if (xs.empty() || ys.empty())
        return;
    if (QImage *img = DotsTarget(Disp)) {
        GridLayout(doc, img->size(), xs, ys);
        if (under)
            under->m_under.resize(xs.size() * ys.size());
        const QRgb black = qRgb(0, 0, 0);
        uchar *const bits = img->bits();
        const qsizetype stride = img->bytesPerLine();
        // A dot a cache line or two apart: the rows of dots side by side,
        // each recording what its dots cover in its own part of m_under.
        InBands(int(ys.size()), 16, [&](int first, int last) {
            for (int k = first; k < last; ++k) {
                auto *row = reinterpret_cast<QRgb *>(bits + stride * ys[size_t(k)]);
                QRgb *was = under ? under->m_under.data() + size_t(k) * xs.size() : nullptr;
                for (size_t j = 0; j < xs.size(); ++j) {
                    if (was)
                        was[j] = row[xs[j]];
                    row[xs[j]] = black;
                }
            }
        });
        if (under) {
            under->m_xs = std::move(xs);
            under->m_ys = std::move(ys);
            under->m_size = img->size();
            under->m_key = img->cacheKey();
        }
        return;
    }
    PaintDots(Disp, xs, ys, INT_MIN, INT_MAX, INT_MIN, INT_MAX);
}

void DibujarLimites(const Document &doc, clsSurface &Disp)
{
    const double ancho = 15 * PaperPixels(doc.AnchoPapel);
    const double alto = 15 * PaperPixels(doc.AltoPapel);
    const int oldStyle = Disp.DrawStyle();
    Disp.setDrawStyle(kDrawDot);
    Disp.DLine(float(ancho), 0, float(ancho), float(alto), 0, QString());
    Disp.DLine(0, float(alto), float(ancho), float(alto), 0, QString());
    Disp.setDrawStyle(oldStyle);
}

void PintarFondoPagina(const Document &doc, clsSurface &Screen, RedrawHost &hooks)
{
    const double kind = doc.FondoTipo;
    if (kind == 0) {
        hooks.SetPageBackColor(doc.fondocolor);
    }
    if (kind == 1) {
        // Read from its file as the redraw's batch of pictures read it (off
        // the window's thread), and kept while the file stays the same;
        // what cannot be loaded is shown as the placeholder picture,
        // stretched like any other. A file still being read is drawn as
        // nothing until it arrives.
        const globalImage::Picture pic = pictures::BackgroundPicture(doc.ImgFondoRuta, hooks.DocumentThumbnails());
        if (pic.skipped)
            return;
        const QImage img = pic.isNull() ? pictures::PlaceholderPicture() : pic.image;
        const QRect target(0, 0, CLng(doc.ContWidth() / kTwipsPerPixel),
                           CLng(doc.ContHeight() / kTwipsPerPixel));
        SurfacePainter p(Screen);
        p->fillRect(target, OleColorToQColor(hooks.PictempBackColor));
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        p->drawImage(target, img);
    }
    if (kind == 99) {
        hooks.SetPageBackColor(0xFFFFFF);
    }
}

namespace {

// `page`: the drawing is at the page's scale (PictureScale 1), where kept
// copies are drawn from.
std::unique_ptr<pictures::PictureBatch> DecodeForDrawing(const Document &doc, RedrawHost &hooks, bool budget,
                                                         bool page)
{
    if (pictures::CurrentPictureBatch())
        return nullptr;
    const WantedPictures wanted = CurrentPictures(doc, hooks, page);
    return pictures::DecodePictures(wanted.pictures, hooks.PictureWait(), budget, BackgroundFile(doc), wanted.copies);
}

} // namespace

std::unique_ptr<pictures::PictureBatch> DecodeDocumentPictures(const Document &doc, RedrawHost &hooks, bool budget)
{
    return DecodeForDrawing(doc, hooks, budget, budget);
}

namespace {

// The page's screen surface over a page picture of 15 twips a pixel, which
// a redraw may draw again in part; null for any other surface.
clsCont *PageSurfaceOf(clsSurface &Screen)
{
    if (typeid(Screen) != typeid(clsCont))
        return nullptr;
    auto *cont = static_cast<clsCont *>(&Screen);
    const QImage *page = cont->DestObject();
    if (!page || page->isNull() || page->devicePixelRatio() != 1.0)
        return nullptr;
    const QImage::Format f = page->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return cont;
}

// Whether the gradient preset is painted over the background (stretched
// over the whole page).
bool GradientShown(const Document &doc, bool SinFondo)
{
    if (doc.FondoTipo == 99 || SinFondo)
        return false;
    const double sel = doc.SelGradient;
    return sel >= 0 && sel == std::floor(sel) && GradientPresetRow(CLng(sel)).has_value();
}

// What the drawing of the page comes from now, besides its boxes and links.
PageDrawState StateNow(const Document &doc, clsCont &surface, RedrawHost &hooks, bool SinCuadricula, int NumOpt,
                       bool SinFondo)
{
    PageDrawState d;
    d.settings = DrawingSettings(doc);
    d.imgTransparent = GS(QStringLiteral("misc"), QStringLiteral("imgtransparent"), QString()).toString();
    d.sinCuadricula = SinCuadricula;
    d.sinFondo = SinFondo;
    d.forPrint = NumOpt == kRedrawForPrint;
    d.platform = modMisc::GetPlatformId();
    d.pageSize = surface.DestObject()->size();
    d.pageBack = hooks.PageBackColor();
    d.pictureBack = hooks.PictempBackColor;
    d.drawStyle = surface.DrawStyle();
    d.drawWidth = surface.DrawWidth();
    d.fillStyle = surface.FillStyle();
    d.fillColor = surface.FillColor();
    d.foreColor = surface.ForeColor();
    d.surfaceBack = surface.BackColor();
    d.fontSize = surface.FontSize();
    d.fontName = surface.FontName();
    d.fontBold = surface.FontBold();
    d.fontItalic = surface.FontItalic();
    d.fontUnderline = surface.FontUnderline();
    d.fontStrikethru = surface.FontStrikethru();
    d.fontTransparent = surface.FontTransparent();
    d.useGdip = surface.UseGDIP();
    d.anySize = (doc.FondoTipo == 0 || doc.FondoTipo == 99) && !GradientShown(doc, SinFondo);
    // Grid dots recorded by the last redraw must lie where this one's would.
    // A page that grew or shrank keeps the dots of the part it kept.
    GridDotsUnder *dots = hooks.PageGridDots();
    if (!SinCuadricula && doc.Grid && doc.GridP && dots && dots->Recorded()) {
        std::vector<int> xs, ys;
        GridLayout(doc, surface.DestObject()->size(), xs, ys);
        d.dotsAsDrawn = dots->Follow(xs, ys, surface.DestObject()->size());
    }
    return d;
}

// Sets a clip on the page's surface for the life of this object.
class ClipScope
{
public:
    ClipScope(clsCont &surface, const PageClip &clip) : m_surface(surface) { m_surface.setClip(&clip); }
    ~ClipScope() { m_surface.setClip(nullptr); }
    ClipScope(const ClipScope &) = delete;
    ClipScope &operator=(const ClipScope &) = delete;

private:
    clsCont &m_surface;
};

// The gradient preset over the background, unless the kind or SinFondo
// leaves it out; false when none was painted.
bool Gradient(const Document &doc, clsSurface &Screen, bool SinFondo)
{
    if (!GradientShown(doc, SinFondo))
        return false;
    RedibujarFondo(CLng(doc.SelGradient), Screen);
    return true;
}

// The five stages, each followed by its log line.
Notices Stages(Document &doc, clsSurface &Screen, RedrawHost &hooks, int NumOpt)
{
    Log(hooks, "redraw_before");
    RedibujarSombras(doc, Screen, hooks);
    hooks.PageColourOnly.reset();
    Log(hooks, "redraw_shadows");
    RedibujarLineas(doc, Screen, hooks);
    Log(hooks, "redraw_lines");
    RedibujarFlechas(doc, Screen, hooks);
    Log(hooks, "redraw_arrows");
    RedibujarBorde(doc, Screen);
    Log(hooks, "redraw_borders");
    // What a box paints on the page at its turn (BoxesPaintShapes): its
    // shape and border, when it shows no picture, is not see-through and
    // repaints.
    const auto paintShape = [&](int i) {
        const BoxData &b = doc.Box(i);
        if (!b.LetUpdate || b.TRANSPARENT || b.BackStyle != 1 || b.UsePicture)
            return;
        DibujarFormaCuadro(doc, Screen, i);
        RedibujarBordeCuadro(doc, Screen, i);
    };
    Notices failures = RedibujarImagenes(doc, Screen, NumOpt == kRedrawForPrint, hooks, paintShape);
    Log(hooks, "redraw_images");
    return failures;
}

// The pictures of the page, read before the page is touched: the waiting
// may run the window's events, which must not see half a page. A live drag
// waits for nothing: what is not decoded yet stays out until the drop. The
// page of a window that decodes in the background waits a moment at most;
// what is still being read is drawn when it arrives. The flattening of an
// export or a backup's thumbnail at the page's scale draws from the page's
// kept copies too. The batch is the current one while it lives.
std::unique_ptr<pictures::PictureBatch> ReadPictures(const Document &doc, clsSurface &Screen, RedrawHost &hooks,
                                                     bool SinCuadricula, int NumOpt)
{
    const bool pageScale = PictureScale(Screen) == 1;
    if (NumOpt == kRedrawDragLive) {
        const WantedPictures wanted = CurrentPictures(doc, hooks, pageScale);
        return pictures::LeaveUnread(hooks.PictureWait().Work(), wanted.pictures, BackgroundFile(doc), wanted.copies);
    }
    return DecodeForDrawing(doc, hooks, !SinCuadricula, pageScale);
}

// Grows the page to fit every box and brings the scroll bars up to date.
// `page` is the page's surface when it may be drawn again in part (null
// otherwise), and the boxes' edges are then kept with the page's record
// `kept`. For the
// colour backgrounds (FondoTipo 0 and 99) setting the page's colour later
// clears the page before anything is painted, so it is cleared once, not
// twice; a page that may be drawn again in part is cleared once what is
// drawn again is known.
void FitPageToBoxes(Document &doc, RedrawHost &hooks, KeptPage *kept, clsCont *page, int NumOpt)
{
    const bool coloured = doc.FondoTipo == 0 || doc.FondoTipo == 99;
    if (!coloured && !page)
        hooks.Cls();
    ComprobarEspacio(doc, hooks.PageGrown(), page ? &kept->Edges() : nullptr);
    hooks.FitPage();
    if (NumOpt != kRedrawDragLive)
        hooks.ComprobarScrolls(NumOpt == kRedrawDragEnd ? 1 : 0);
}

// The whole page drawn anew: background, gradient, the five stages, the
// grid dots and the paper limits.
Notices DrawWholePage(Document &doc, clsSurface &Screen, RedrawHost &hooks, bool keptPage, bool SinCuadricula,
                      int NumOpt, bool SinFondo)
{
    const bool coloured = doc.FondoTipo == 0 || doc.FondoTipo == 99;
    if (!coloured && keptPage)
        hooks.Cls();
    GridDotsUnder *dots = hooks.PageGridDots();
    // The page is drawn anew: what earlier grid dots covered is gone.
    if (dots) {
        dots->Clear();
        dots->DrawingInPart(false);
    }
    PintarFondoPagina(doc, Screen, hooks);
    const bool gradient = Gradient(doc, Screen, SinFondo);
    // A page of one colour so far (not a picture, no gradient): the shadow
    // stage lays kept shadows on it ready blended.
    if (const clsCont *surface = PageSurfaceOf(Screen); surface && !gradient && doc.FondoTipo != 1) {
        const QImage &img = *surface->DestObject();
        hooks.PageColourOnly = *reinterpret_cast<const quint32 *>(img.constScanLine(0));
    }
    Notices failures;
    try {
        failures = Stages(doc, Screen, hooks, NumOpt);
    } catch (...) {
        hooks.PageColourOnly.reset();
        throw;
    }
    if (!SinCuadricula && doc.Grid && doc.GridP) {
        hooks.GridDotsNext(dots && DotsTarget(Screen));
        Grilla(doc, Screen, dots);
    } else if (dots) {
        dots->NoDots();
    }
    if (!SinCuadricula && doc.dibujarlimites)
        DibujarLimites(doc, Screen);
    return failures;
}

// The page drawn again only where something changed (the plan's region);
// the rest of the page holds what this redraw would draw there. The drawing
// is that of the whole page, clipped, and the page's back colour is the one
// it has.
Notices DrawChangedParts(Document &doc, clsCont &page, RedrawHost &hooks, KeptPage::Plan &plan,
                         bool SinCuadricula, int NumOpt, bool SinFondo)
{
    const RedrawClip clip = plan.near ? RedrawClip(plan.region, std::move(plan.boxes), std::move(plan.links),
                                                   std::move(plan.nearBoxes), std::move(plan.nearLinks))
                                      : RedrawClip(plan.region, std::move(plan.boxes), std::move(plan.links));
    if (clip.IsEmpty()) {
        // Nothing to draw again here: the page holds what this redraw
        // draws. What the picture stage sets on a box is set all the same:
        // a box without a picture gets BackStyle 1 (its repaint paints
        // nothing on the page, clipped to nothing). The surface's drawing
        // state is what the last redraw started from and what it ended
        // with, and so what this one ends with.
        {
            const ClipScope clipped(page, clip);
            for (int i = 0; i <= doc.UBound(); ++i) {
                const BoxData &b = doc.Box(i);
                if (!b.UsePicture && b.BackStyle != 1)
                    doc.SetBoxValue(i, BoxProp::BackStyle, QVariant::fromValue<qint16>(1));
            }
        }
        for (const char *line :
             {"redraw_before", "redraw_shadows", "redraw_lines", "redraw_arrows", "redraw_borders", "redraw_images"})
            Log(hooks, line);
        return {};
    }
    GridDotsUnder *dots = hooks.PageGridDots();
    const bool gridShown = !SinCuadricula && doc.Grid && doc.GridP;
    // The dots' columns and rows when they are written into the page.
    const QImage *dotsTarget = gridShown && dots ? DotsTarget(page) : nullptr;
    std::vector<int> xs, ys;
    if (dotsTarget)
        GridLayout(doc, dotsTarget->size(), xs, ys);
    if (plan.anew && dots) {
        // The page is drawn anew, this part now and the rest later: a new
        // drawing of its dots, recorded part by part.
        if (dotsTarget)
            dots->Anew(xs, ys, dotsTarget->size(), dotsTarget->cacheKey());
        else
            dots->NoDots();
    }
    const ClipScope clipped(page, clip);
    if (dots)
        dots->DrawingInPart(true);
    hooks.FillPageWithin(plan.region);
    Gradient(doc, page, SinFondo);
    Notices failures = Stages(doc, page, hooks, NumOpt);
    if (gridShown) {
        // The dots are written into the page, what they cover recorded,
        // where the last redraw recorded them too.
        hooks.GridDotsNext(dotsTarget && dots->Recorded() && dots->Columns() == xs && dots->Rows() == ys);
        GrillaWithin(doc, page, dots, clip);
    }
    if (!SinCuadricula && doc.dibujarlimites)
        DibujarLimites(doc, page);
    if (dots)
        dots->DrawingInPart(false);
    return failures;
}

// The page's record told what was drawn: a box known to need nothing of
// the decoding was drawn from what is kept; so is one whose copy and
// shadow are kept now.
void RecordDrawnPage(const Document &doc, RedrawHost &hooks, KeptPage &kept, const clsCont &page)
{
    PicturesSettled &settled = kept.Pictures();
    settled.Under(PicturesStamp(doc, hooks.PictempBackColor));
    kept.Drawn(
        page.DestObject()->cacheKey(),
        [&](int i) {
            const quint64 change = doc.BoxChange(i);
            if (settled.Settled(i, change))
                return true;
            const bool complete = PictureCopyKept(doc, i, hooks.PictempBackColor) && !ShadowCopyWanted(doc, i);
            if (complete)
                settled.Settle(i, change);
            return complete;
        },
        doc.Revision());
}

} // namespace

Notices RedibujarTodo(Document &doc, clsSurface &Screen, RedrawHost &hooks, bool SinCuadricula, int NumOpt,
                      bool SinFondo)
{
    const std::unique_ptr<pictures::PictureBatch> batch = ReadPictures(doc, Screen, hooks, SinCuadricula, NumOpt);

    // The page may be drawn again in part when its record is kept and its
    // background is not a picture (read from its file).
    KeptPage *kept = hooks.Kept();
    clsCont *page = kept && doc.FondoTipo != 1 ? PageSurfaceOf(Screen) : nullptr;
    FitPageToBoxes(doc, hooks, kept, page, NumOpt);

    KeptPage::Plan plan;
    if (page) {
        std::vector<int> waiting;
        // A face of an unchanged document lying within what is owed takes
        // its turn when that is drawn: it is not looked at now.
        if (const std::function<bool(int)> owed = kept->FaceOwedTest(doc))
            hooks.FacesWaiting(waiting, owed);
        else
            hooks.FacesWaiting(waiting);
        plan = kept->Prepare(doc, StateNow(doc, *page, hooks, SinCuadricula, NumOpt, SinFondo),
                             page->DestObject()->cacheKey(), waiting, hooks.DrawFirst(NumOpt, SinCuadricula, SinFondo));
    } else if (kept) {
        kept->Forget();
        kept->NothingOwed();
    }

    const Notices failures = plan.whole
                                 ? DrawWholePage(doc, Screen, hooks, page != nullptr, SinCuadricula, NumOpt, SinFondo)
                                 : DrawChangedParts(doc, *page, hooks, plan, SinCuadricula, NumOpt, SinFondo);
    if (page)
        RecordDrawnPage(doc, hooks, *kept, *page);
    if (NumOpt != kRedrawNoUndo)
        hooks.CrearUndo();
    hooks.PageRedrawn(SinCuadricula, NumOpt, SinFondo, failures.isEmpty());
    return failures;
}

// ---- PageImage -----------------------------------------------------------

PageImage::PageImage(const Document &doc, int32_t backColor) : m_doc(doc), m_backColor(backColor)
{
    Fit();
}

void PageImage::setBackColor(int32_t c)
{
    m_backColor = c;
    Cls();
}

void PageImage::Cls()
{
    m_image.Fill(OleColorToQColor(m_backColor));
}

bool FitPageImage(RoomyImage &image, QSize want, int32_t backColor, RoomyImage::Keep keep)
{
    return image.Fit(want.expandedTo(QSize(1, 1)), QImage::Format_RGB32, OleColorToQColor(backColor), keep);
}

void PageImage::Fit()
{
    FitPageImage(m_image, QSize(CLng(m_doc.ContWidth() / kTwipsPerPixel), CLng(m_doc.ContHeight() / kTwipsPerPixel)),
                 m_backColor);
}

RedrawHost::~RedrawHost() = default;

} // namespace rf::render
