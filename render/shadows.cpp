// Box shadows: the shadow stage of the full redraw in its three kinds.
#include "render/shadows.h"

#include "platform/bands.h"
#include "platform/system_info.h"
#include "model/settings.h"
#include "graphics/alpha_dib.h"
#include "graphics/cont.h"
#include "graphics/image_surface.h"
#include "graphics/print_surface.h"
#include "graphics/raster.h"
#include "graphics/shadow_creator.h"
#include "graphics/surface.h"
#include "graphics/tdraw.h"
#include "pictures/picture_batch.h"
#include "pictures/picture_loader.h"
#include "platform/rounding.h"
#include "render/lines.h"
#include "render/picture_copies.h"
#include "render/redraw_clip.h"
#include "render/redraw_host.h"
#include "render/shapes.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rf::render {

namespace {

int32_t Grey(int g)
{
    g = std::clamp(g, 0, 255);
    return RGBColor(g, g, g);
}

// "imgtransparent" of section "misc" equals the number 1.
bool ImgTransparentIsOne()
{
    const QString v = GS(QStringLiteral("misc"), QStringLiteral("imgtransparent"), QString())
                          .toString()
                          .trimmed();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1;
}

// Kinds 0 and 1 leave out see-through boxes, and see-through pictures when
// the settings say pictures are keyed.
bool SkipPlainShadow(const Document &doc, int i, bool imgTransparent)
{
    const BoxData &b = doc.Box(i);
    return b.TRANSPARENT || (imgTransparent && IsTransEx(doc, i));
}

// ---- kind 0, stepped -------------------------------------------------------

void SteppedShadows(const Document &doc, clsSurface &Disp, bool imgTransparent)
{
    // A depth of 0 gives the one rectangle right under the box; a depth
    // beyond the limit counts as the limit.
    const double prof = std::min(double(doc.ShProf), kMaxShProf);
    if (!(prof >= 0))
        return;
    const double f = prof > 0 ? 180 / prof : 0;
    const double dx = doc.ShDesX;
    const double dy = doc.ShDesY;
    const RedrawClip *clip = RedrawClipOf(Disp);
    for (int i = 0; i <= doc.UBound(); ++i) {
        if (SkipPlainShadow(doc, i, imgTransparent) || (clip && clip->BoxOutside(i)))
            continue;
        const BoxData &b = doc.Box(i);
        const double L = b.Left, T = b.Top, W = b.Width, H = b.Height;
        for (double d = prof; d >= 0; d -= 15) {
            const int g = CInt(200 - d * f);
            // Each step covers the pixels a box of its place and size would,
            // so that the step right under a box lies hidden under it.
            FillBoxArea(Disp, float(L + dx + d), float(T + dy + d), float(L + W + dx + d), float(T + H + dx + d),
                        Grey(g));
        }
    }
}

// ---- kind 2, alpha ---------------------------------------------------------

struct AlphaKey
{
    int shape = 0;
    int32_t pw = 0;
    int32_t ph = 0;
    int32_t keyColour = 0;
    float radio = 0;
    bool usePicture = false;
    // The picture by its bytes' identity (as the page's copies know it):
    // the key holds no reference to the bytes, so that a shadow kept does
    // not keep a picture the document no longer holds.
    PictureId picture;
    int32_t offX = 0;
    int32_t offY = 0;
    int32_t blur = 0;
    int32_t opacity = 0;
    int32_t colour = 0;

    bool operator==(const AlphaKey &o) const
    {
        if (shape != o.shape || pw != o.pw || ph != o.ph || keyColour != o.keyColour || radio != o.radio
            || usePicture != o.usePicture || offX != o.offX || offY != o.offY || blur != o.blur
            || opacity != o.opacity || colour != o.colour)
            return false;
        return !usePicture || picture == o.picture;
    }
};

size_t qHash(const AlphaKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.shape, k.pw, k.ph, k.keyColour, k.radio, k.usePicture, k.picture, k.offX, k.offY,
                      k.blur, k.opacity, k.colour);
}

struct AlphaEntry
{
    std::shared_ptr<cAlphaDibSection> shadow;
    uint64_t lastRun = 0;
    // The shadow blended over a page of one colour (the pixel `overPixel`),
    // ready to be laid on such a page.
    std::shared_ptr<const QImage> over;
    quint32 overPixel = 0;
    qint64 Bytes() const
    {
        return qint64(shadow->BytesPerScanline()) * shadow->Height() + (over ? over->sizeInBytes() : 0);
    }
};

// The alpha shadows of the last redraw, by what they were built from.
struct AlphaCache
{
    QHash<AlphaKey, AlphaEntry> entries;
    uint64_t run = 0;
    qint64 bytes = 0;
    quint64 drops = 0;  // entries let go so far
    // Beyond this the shadows of a run are built and not kept.
    static constexpr qint64 kBudget = qint64(256) * 1024 * 1024;
    // The rectangles the last run of the page cut its shadows into, emptied:
    // their memory serves the next run, which cuts about as many (a few per
    // box) instead of growing a new vector a step at a time, its memory new
    // to the system each time. Kept up to this many bytes.
    std::vector<QRect> parts;
    static constexpr size_t kPartsKept = size_t(8) * 1024 * 1024;

    void Sweep()
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->lastRun != run) {
                bytes -= it->Bytes();
                ++drops;
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    void Clear()
    {
        drops += quint64(entries.size());
        entries.clear();
        bytes = 0;
        parts = std::vector<QRect>();
    }
    // Lets go of what drawing alone makes again: the shadows of boxes
    // without a picture, every shadow's copy blended over the page's
    // colour, the rectangles' memory.
    void ClearDrawn()
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (!it.key().usePicture) {
                bytes -= it->Bytes();
                ++drops;
                it = entries.erase(it);
                continue;
            }
            if (it->over) {
                bytes -= it->over->sizeInBytes();
                it->over.reset();
            }
            ++it;
        }
        parts = std::vector<QRect>();
    }
};

AlphaCache &Cache()
{
    static AlphaCache cache;
    return cache;
}

// Builds the shadow of one box: its shape in the key colour (or its
// picture) on a white scratch picture of its size, blurred and offset by
// the shadow creator, the key colour then taken out.
// `incomplete` tells that the box's picture was left unread this time (a
// batch's budget or cancel): such a shadow is not kept.
// The scratch picture of a picture box's shadow: the picture stretched
// over white without smoothing, at the box's size.
pictures::PictureCopyForm ScratchForm(const AlphaKey &k)
{
    return pictures::PictureCopyForm{QSize(k.pw, k.ph), QColor(Qt::white).rgba(), false};
}

std::shared_ptr<cAlphaDibSection> BuildAlphaShadow(const AlphaKey &k, const QByteArray &picture, bool &incomplete)
{
    incomplete = false;
    QImage scratch;
    if (k.usePicture) {
        // Made with the picture's decoding, when the page asked for it; the
        // picture is decoded here only when it was not.
        if (std::optional<QImage> made = pictures::TakePictureCopy(picture, ScratchForm(k))) {
            scratch = std::move(*made);
        } else {
            const globalImage::Picture pic = globalImage::PictureFromPicArray(picture);
            incomplete = pic.skipped;
            scratch = pictures::StretchedPicture(pic.image, ScratchForm(k));
        }
        if (scratch.isNull())
            return nullptr;
    } else {
        scratch = QImage(k.pw, k.ph, QImage::Format_RGB32);
        if (scratch.isNull())
            return nullptr;
        scratch.fill(Qt::white);
        clsTDraw cTemp(&scratch);
        DibujarFormaR(k.radio, cTemp, k.shape, k.keyColour, 0, 0, float(k.pw) * kTwipsPerPixel - kTwipsPerPixel,
                      float(k.ph) * kTwipsPerPixel - kTwipsPerPixel);
    }

    const QImage bitmap = CopyDCToBitmap(scratch, k.pw, k.ph);
    auto source = std::make_shared<cAlphaDibSection>();
    source->CreateFromHBitmap(bitmap);

    cDIBShadowCreator creator;
    creator.setTransparentColor(0xFFFFFF);
    creator.setDibSource(source);
    creator.setoffsetX(k.offX);
    creator.setoffsetY(k.offY);
    creator.setMatrixSize(k.blur);
    creator.setOpacity(k.opacity);
    creator.setShadowColor(k.colour);
    creator.CreateShadow();
    std::shared_ptr<cAlphaDibSection> result = creator.DibResult();
    // The key colour becomes fully transparent, colour included: blended as
    // premultiplied colour, a key pixel keeping its colour would still add
    // it to the page.
    if (result)
        result->SetColourTransparent(k.keyColour, -1, true);
    return result;
}

// The page picture a surface draws on, when shadows can be blended onto its
// pixels in bands: a 32-bit picture the alpha blend works on as it is, not
// being painted on.
QImage *BandTarget(clsSurface &Disp)
{
    QPaintDevice *dev = Disp.hdc();
    if (!dev || dev->devType() != QInternal::Image || dev->paintingActive())
        return nullptr;
    auto *img = dynamic_cast<QImage *>(dev);
    if (!img || img->isNull()
        || (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    return img;
}

// `composed`, when given, keeps the picture handed to Qt for this shadow
// (see cAlphaDibSection::AlphaPaintPictureReusing).
// Rectangles of a shadow, from `begin` up to `end`.
struct PartList
{
    const QRect *b;
    const QRect *e;
    const QRect *begin() const { return b; }
    const QRect *end() const { return e; }
};

// The shadow blended onto the page within `part` (page pixels) of its rows
// first..last - 1: the blend of each pixel depends on that pixel alone, so
// the page is cut to the part.
void BlendPart(const cAlphaDibSection &dib, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, bool opaque,
               QPoint at, int first, int last, const QRect &part)
{
    const QRect on = part.intersected(QRect(0, 0, w, h));
    if (on.isEmpty() || on.bottom() < first || on.top() >= last)
        return;
    dib.AlphaBlendRows(bits + ptrdiff_t(on.left()) * 4, on.width(), h, stride, opaque, at.x() - on.left(), at.y(),
                       std::max(first, on.top()), std::min(last, on.bottom() + 1));
}

// The shadow blended onto the page's rows first..last - 1, within `clip`
// (all of them without one), and within `parts` of the shadow when they
// are given (the shadow's pixels outside them are covered later).
void BlendRows(const cAlphaDibSection &dib, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, bool opaque,
               QPoint at, int first, int last, const PageClip *clip, const PartList *parts = nullptr)
{
    // Wholly off the page: nothing to blend (and no rectangle worked out
    // whose numbers would run out of range).
    if (at.x() >= w || at.y() >= h || int64_t(at.x()) + dib.Width() <= 0 || int64_t(at.y()) + dib.Height() <= 0)
        return;
    const QRect reach(at, QSize(dib.Width(), dib.Height()));
    if (!clip && !parts) {
        dib.AlphaBlendRows(bits, w, h, stride, opaque, at.x(), at.y(), first, last);
        return;
    }
    if (clip && !clip->Touches(reach))
        return;
    const auto blend = [&](const QRect &part) {
        if (!clip) {
            BlendPart(dib, bits, w, h, stride, opaque, at, first, last, part);
            return;
        }
        for (const QRect &r : clip->Rects()) {
            if (r.intersects(part))
                BlendPart(dib, bits, w, h, stride, opaque, at, first, last, r.intersected(part));
        }
    };
    if (!parts) {
        blend(reach);
        return;
    }
    for (const QRect &part : *parts)
        blend(part);
}

// Where the picture stage surely covers box i's place with its shape's own
// colour, in page pixels: the box's own pixels for a plain rectangle, the
// two boxes of a rounded one (DibujarFormaR fills them whichever way it
// draws), a pixel in from their edges. None where the box does not paint
// its shape on the page (see-through, a picture, not repainting, the other
// shapes).
struct ShapeCover
{
    std::array<QRect, 2> r;
    int n = 0;
};

ShapeCover CoverOf(const Document &doc, int i, const clsImageSurface &page)
{
    ShapeCover c;
    const BoxData &b = doc.Box(i);
    if (b.TRANSPARENT || b.UsePicture || !b.LetUpdate || (b.Shape != 0 && b.Shape != 1))
        return c;
    const float x = b.Left, y = b.Top, w = b.Width, h = b.Height;
    if (!AllFinite({x, y, w, h}) || !(w > 0) || !(h > 0))
        return c;
    const auto add = [&c](const QRect &r) {
        const QRect in = r.normalized().adjusted(1, 1, -1, -1);
        if (!in.isEmpty())
            c.r[size_t(c.n++)] = in;
    };
    if (b.Shape == 0) {
        // FillBoxArea: the pixels from the first corner's up to the second
        // corner's, that one left out.
        add(page.FilledBoxPixels(x, y, x + w, y + h).adjusted(0, 0, -1, -1));
        return c;
    }
    const float r = GetRR(doc, w, h);
    add(page.FilledBoxPixels(x + r, y, x + w - r, y + h));
    add(page.FilledBoxPixels(x, y + r, x + w, y + h - r));
    return c;
}

// The pixels of `rect` outside `cover`, as rectangles appended to `out`.
void Subtract(const QRect &rect, const ShapeCover &cover, std::vector<QRect> &out)
{
    // At most four pieces a cut, two cuts.
    std::array<QRect, 32> a, b;
    size_t na = 0, nb = 0;
    a[na++] = rect;
    for (int k = 0; k < cover.n; ++k) {
        const QRect &c = cover.r[size_t(k)];
        nb = 0;
        for (size_t i = 0; i < na; ++i) {
            const QRect &r = a[i];
            if (!r.intersects(c)) {
                b[nb++] = r;
                continue;
            }
            const QRect m = r.intersected(c);
            if (m.top() > r.top())
                b[nb++] = QRect(QPoint(r.left(), r.top()), QPoint(r.right(), m.top() - 1));
            if (m.bottom() < r.bottom())
                b[nb++] = QRect(QPoint(r.left(), m.bottom() + 1), QPoint(r.right(), r.bottom()));
            if (m.left() > r.left())
                b[nb++] = QRect(QPoint(r.left(), m.top()), QPoint(m.left() - 1, m.bottom()));
            if (m.right() < r.right())
                b[nb++] = QRect(QPoint(m.right() + 1, m.top()), QPoint(r.right(), m.bottom()));
        }
        std::swap(a, b);
        na = nb;
    }
    out.insert(out.end(), a.begin(), a.begin() + ptrdiff_t(na));
}

// Where on the page rectangles were put, in blocks of 4 x 4 pixels, one bit
// a block: whether a rectangle meets one put before is told by the blocks,
// which may say so of a rectangle a few pixels off (a shadow then blended
// rather than laid, a shape's cover left blended: the same pixels), never
// the other way round. Where they meet beyond the page no pixel is drawn.
class BlockMap
{
public:
    explicit BlockMap(QSize page)
        : m_page(QPoint(0, 0), page.expandedTo(QSize(1, 1))), m_words((((m_page.width() + 3) / 4) + 63) / 64),
          m_bits(size_t(m_words) * size_t((m_page.height() + 3) / 4), 0)
    {
    }
    bool Meets(const QRect &r) const
    {
        bool meets = false;
        ForBlocks(r, [&](uint64_t &word, uint64_t mask) { meets = meets || (word & mask) != 0; });
        return meets;
    }
    void Add(const QRect &r)
    {
        ForBlocks(r, [](uint64_t &word, uint64_t mask) { word |= mask; });
    }
    // Cuts the part of `r` on the page into rectangles whose blocks are all
    // clear or all set, and calls piece(rect, set) for each: runs of blocks
    // along each row of blocks, one rectangle for the rows of blocks alike.
    template <typename F> void Pieces(const QRect &r, F &&piece) const
    {
        const QRect on = r.intersected(m_page);
        if (on.isEmpty())
            return;
        const int bx0 = on.left() / 4, bx1 = on.right() / 4;
        const int by0 = on.top() / 4, by1 = on.bottom() / 4;
        // The bits of a row of blocks from bx0 to bx1, the first in the
        // lowest bit of the first word.
        const size_t words = size_t(bx1 - bx0) / 64 + 1;
        std::vector<uint64_t> &bits = m_pattern, &before = m_patternBefore;
        bits.resize(words);
        before.resize(words);
        const auto read = [&](int by) {
            const uint64_t *row = m_bits.data() + size_t(by) * size_t(m_words);
            for (size_t k = 0; k < words; ++k) {
                const int from = bx0 + int(k) * 64;
                const int w = from / 64, shift = from % 64;
                uint64_t v = row[w] >> shift;
                if (shift != 0 && w + 1 < m_words)
                    v |= row[w + 1] << (64 - shift);
                const int left = bx1 - from + 1;
                if (left < 64)
                    v &= (uint64_t(1) << left) - 1;
                bits[k] = v;
            }
        };
        int top = by0;  // first row of blocks of the pattern in `before`
        const auto flush = [&](int bottom) {
            const int y0 = std::max(on.top(), top * 4), y1 = std::min(on.bottom(), bottom * 4 + 3);
            int first = bx0;
            bool set = (before[0] & 1) != 0;
            for (int bx = bx0 + 1; bx <= bx1 + 1; ++bx) {
                const int i = bx - bx0;
                const bool now = bx <= bx1 && ((before[size_t(i / 64)] >> (i % 64)) & 1) != 0;
                if (bx <= bx1 && now == set)
                    continue;
                piece(QRect(QPoint(std::max(on.left(), first * 4), y0), QPoint(std::min(on.right(), bx * 4 - 1), y1)),
                      set);
                first = bx;
                set = now;
            }
        };
        read(by0);
        std::swap(bits, before);
        for (int by = by0 + 1; by <= by1; ++by) {
            read(by);
            if (bits != before) {
                flush(by - 1);
                top = by;
                std::swap(bits, before);
            }
        }
        flush(by1);
    }

private:
    // Calls fn(word, mask) for the bits of the blocks `r` covers on the
    // page, word by word.
    template <typename F> void ForBlocks(const QRect &r, F &&fn) const
    {
        const QRect on = r.intersected(m_page);
        if (on.isEmpty())
            return;
        const int bx0 = on.left() / 4, bx1 = on.right() / 4;
        for (int by = on.top() / 4; by <= on.bottom() / 4; ++by) {
            uint64_t *row = const_cast<uint64_t *>(m_bits.data()) + size_t(by) * size_t(m_words);
            for (int w = bx0 / 64; w <= bx1 / 64; ++w) {
                const int lo = std::max(bx0, w * 64) - w * 64;
                const int hi = std::min(bx1, w * 64 + 63) - w * 64;
                const uint64_t mask = (hi == 63 ? ~uint64_t(0) : ((uint64_t(1) << (hi + 1)) - 1)) & ~((uint64_t(1) << lo) - 1);
                fn(row[w], mask);
            }
        }
    }

    QRect m_page;
    int m_words;
    std::vector<uint64_t> m_bits;
    // Scratch of Pieces, kept for the next call.
    mutable std::vector<uint64_t> m_pattern, m_patternBefore;
};

class EarlierFaces
{
public:
    explicit EarlierFaces(QSize page) : m_faces(page) {}
    // Whether `cover` meets a face added before; then adds box b's face.
    bool MeetsThenAdd(const ShapeCover &cover, const BoxData &b)
    {
        bool meets = false;
        for (int k = 0; k < cover.n && !meets; ++k)
            meets = m_faces.Meets(cover.r[size_t(k)]);
        const double l = std::floor(double(b.Left) / kTwipsPerPixel) - 1;
        const double t = std::floor(double(b.Top) / kTwipsPerPixel) - 1;
        const double r = std::ceil((double(b.Left) + b.Width) / kTwipsPerPixel) + 1;
        const double bt = std::ceil((double(b.Top) + b.Height) / kTwipsPerPixel) + 1;
        constexpr double kFar = 1 << 24;
        const auto fit = [kFar](double v) { return int(std::clamp(v, -kFar, kFar)); };
        if (std::isnan(l) || std::isnan(t) || std::isnan(r) || std::isnan(bt) || r < l || bt < t)
            m_faces.Add(QRect(QPoint(-(1 << 24), -(1 << 24)), QPoint(1 << 24, 1 << 24)));
        else
            m_faces.Add(QRect{QPoint(fit(l), fit(t)), QPoint(fit(r), fit(bt))});
        return meets;
    }

private:
    BlockMap m_faces;
};

void PaintOnSurface(const cAlphaDibSection &dib, clsSurface &Disp, int32_t x, int32_t y, QImage *composed = nullptr)
{
    QPaintDevice *dev = Disp.hdc();
    if (dev && dev->devType() == QInternal::Image && !dev->paintingActive()) {
        if (auto *img = dynamic_cast<QImage *>(dev)) {
            const auto *surface = dynamic_cast<const clsImageSurface *>(&Disp);
            if (const PageClip *clip = surface ? surface->Clip() : nullptr;
                clip && (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32_Premultiplied)) {
                BlendRows(dib, img->bits(), img->width(), img->height(), img->bytesPerLine(),
                          img->format() == QImage::Format_RGB32, QPoint(x, y), 0, img->height(), clip);
                return;
            }
            dib.AlphaPaintPicture(*img, x, y, -1, -1, 0, 0, 255);
            return;
        }
    }
    SurfacePainter p(Disp);
    if (composed)
        dib.AlphaPaintPictureReusing(*p, x, y, *composed);
    else
        dib.AlphaPaintPicture(*p, x, y, -1, -1, 0, 0, 255);
}

// Largest box, in pixels of its scratch picture, that gets an alpha shadow.
constexpr int64_t kMaxShadowPixels = int64_t(1) << 26;

int32_t Scaled(int32_t v, double f)
{
    return f == 1 ? v : CLng(double(v) * f);
}

// What the shadow of box i (not see-through) is built from, at scale f;
// nothing for a box without a shadow.
std::optional<AlphaKey> KeyOf(const Document &doc, int i, double f, int32_t offX, int32_t offY, int32_t blur)
{
    const BoxData &b = doc.Box(i);
    AlphaKey k;
    k.pw = CLng(double(b.Width) * f / kTwipsPerPixel);
    k.ph = CLng(double(b.Height) * f / kTwipsPerPixel);
    // A box of no size has no shadow; nor has one larger than any page
    // (a damaged document's), whose scratch picture could not be had.
    if (k.pw < 1 || k.ph < 1 || int64_t(k.pw) * k.ph > kMaxShadowPixels)
        return std::nullopt;
    k.shape = b.Shape;
    k.keyColour = b.BackColor == 255 ? 0xFF00 : 255;
    k.usePicture = b.UsePicture;
    if (k.usePicture)
        k.picture = KeptPictureCopies().Identify(b.PicArray);
    else
        k.radio = k.shape == 1 ? doc.RadioRRR : 0;
    k.offX = offX;
    k.offY = offY;
    k.blur = blur;
    k.opacity = doc.ASHOpacity;
    k.colour = doc.ASHColor;
    return k;
}

// The page's offsets and blur of the alpha shadows at scale f.
void ShadowSettings(const Document &doc, double f, int32_t &offX, int32_t &offY, int32_t &blur)
{
    offX = std::clamp(Scaled(doc.ASHOffsetX, f), -kMaxShadowOffset, kMaxShadowOffset);
    offY = std::clamp(Scaled(doc.ASHOffsetY, f), -kMaxShadowOffset, kMaxShadowOffset);
    blur = std::clamp(Scaled(doc.ASHBlur, f), 0, cDIBShadowCreator::kMaxMatrixSize);
}

// Entry's shadow blended over the page pixel `pixel`, made once and kept
// with it (within the cache's budget; null beyond it).
std::shared_ptr<const QImage> OverColour(AlphaEntry &entry, quint32 pixel, AlphaCache &cache)
{
    if (entry.over && entry.overPixel == pixel)
        return entry.over;
    const cAlphaDibSection &dib = *entry.shadow;
    const qint64 size = qint64(dib.Width()) * dib.Height() * 4;
    const qint64 before = entry.over ? entry.over->sizeInBytes() : 0;
    if (cache.bytes - before + size > AlphaCache::kBudget)
        return nullptr;
    auto over = std::make_shared<QImage>(dib.Width(), dib.Height(), QImage::Format_RGB32);
    if (over->isNull())
        return nullptr;
    over->fill(pixel);
    // The same blend as on the page, over the same pixel.
    dib.AlphaBlendRows(over->bits(), over->width(), over->height(), over->bytesPerLine(), true, 0, 0, 0,
                       over->height());
    cache.bytes += over->sizeInBytes() - before;
    entry.over = over;
    entry.overPixel = pixel;
    return entry.over;
}

// The ready-blended shadow `over` laid on the page's rows first..last - 1
// at `at`, within `parts` when given.
void LayRows(const QImage &over, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, QPoint at, int first,
             int last, const PartList *parts)
{
    if (at.x() >= w || at.y() >= h || int64_t(at.x()) + over.width() <= 0 || int64_t(at.y()) + over.height() <= 0)
        return;
    const QRect reach(at, over.size());
    const auto lay = [&](const QRect &part) {
        const QRect on = part.intersected(reach).intersected(QRect(0, std::max(0, first), w, std::min(h, last) - std::max(0, first)));
        if (on.isEmpty())
            return;
        const size_t bytes = size_t(on.width()) * 4;
        for (int y = on.top(); y <= on.bottom(); ++y)
            std::memcpy(bits + ptrdiff_t(y) * stride + ptrdiff_t(on.left()) * 4,
                        over.constScanLine(y - at.y()) + ptrdiff_t(on.left() - at.x()) * 4, bytes);
    };
    if (!parts) {
        lay(reach);
        return;
    }
    for (const QRect &part : *parts)
        lay(part);
}

void AlphaShadows(const Document &doc, clsSurface &Disp, RedrawHost &hooks)
{
    double f = 1;
    if (Disp.ClassName() == QLatin1String("clsPrint")) {
        if (auto *pr = dynamic_cast<clsPrint *>(&Disp); pr && pr->api_x() > 0)
            f = pr->api_x();
    }
    // Shadows for the printer are made at its scale once; only the page's
    // are kept between redraws.
    const bool keep = f == 1;
    AlphaCache &cache = Cache();
    ++cache.run;
    // The printer's shadows are shared for this run by the boxes that make
    // the same one, with the picture handed to the printer: drawn again, it
    // is the same picture, which the printer stores once.
    struct RunShadow
    {
        std::shared_ptr<cAlphaDibSection> shadow;
        QImage composed;
    };
    QHash<AlphaKey, RunShadow> runShadows;
    qint64 runBytes = 0;
    constexpr qint64 kRunBudget = qint64(64) * 1024 * 1024;

    int32_t offX = 0, offY = 0, blur = 0;
    ShadowSettings(doc, f, offX, offY, blur);

    // The page's shadows are blended once all are known, in bands of the
    // page's rows side by side; each band takes them in the boxes' order,
    // as drawing them one after another would. The surface is asked for
    // its picture when the first shadow is drawn, as drawing it would.
    std::optional<QImage *> bands;
    struct Queued
    {
        std::shared_ptr<cAlphaDibSection> shadow;
        QPoint at;
        // The parts of the shadow to blend, when its box's shape covers the
        // rest later: `partCount` rectangles of `parts` from `firstPart`
        // (none: all of it).
        uint32_t firstPart = 0;
        uint32_t partCount = 0;
        bool inParts = false;
        // The shadow blended over the page's one colour, to be laid on it
        // as it is where no shadow before it lies: all of it, or
        // `layCount` rectangles of `parts` from `firstLaid` (the shadow's
        // parts are then what is blended, where shadows before it lie).
        std::shared_ptr<const QImage> over;
        uint32_t firstLaid = 0;
        uint32_t layCount = 0;
    };
    std::vector<Queued> queued;
    queued.reserve(size_t(std::max(0, doc.Count())));
    // Drawing again part of the page: the boxes whose shadows lie outside
    // it are left out, and the shadows kept for them stay kept.
    const RedrawClip *clip = keep ? RedrawClipOf(Disp) : nullptr;
    // On the page, where the boxes paint their shapes at their turns, what a
    // box's shape covers with its own colour is not blended: the shape
    // paints over it before anything reads it, unless the face of a box
    // before it copies the page there first.
    // Worth it where many shadows are blended: a redraw of the whole page.
    const auto *pageSurface = keep && !clip ? dynamic_cast<const clsImageSurface *>(&Disp) : nullptr;
    std::vector<QRect> parts;
    if (keep)
        parts.swap(cache.parts);
    parts.clear();
    // The page's size, for the grids of rectangles on it.
    QSize pageSize;
    if (pageSurface) {
        try {
            if (const QPaintDevice *dev = pageSurface->hdc(); dev && dev->devType() == QInternal::Image)
                pageSize = static_cast<const QImage *>(dev)->size();
        } catch (const SurfaceError &) {
            // No page to draw on: nothing is blended either.
        }
    }
    std::optional<EarlierFaces> earlier;
    if (pageSurface && hooks.BoxesPaintShapes())
        earlier.emplace(pageSize);
    // A whole page of one colour so far: a kept shadow that meets no shadow
    // before it is laid on it ready blended over that colour (blended once,
    // when first laid), the same pixels as blending it there.
    std::optional<quint32> onePixel;
    if (pageSurface && hooks.PageColourOnly)
        onePixel = *hooks.PageColourOnly;
    BlockMap laid(onePixel ? pageSize : QSize());
    // A kept shadow on the page of one colour is laid ready blended where
    // no shadow before it lies: whole, when none lies anywhere in its
    // place. Where some do, the parts of its place clear of them are laid,
    // and the others blended, less what its box's shape covers; false
    // (nothing set) when no part is clear or no ready-blended shadow can
    // be had.
    std::vector<QRect> met;
    const auto LayInPart = [&](Queued &q, const QRect &reach, const ShapeCover &cover, AlphaEntry &entry) {
        met.clear();
        const uint32_t first = uint32_t(parts.size());
        laid.Pieces(reach, [&](const QRect &piece, bool set) {
            if (set)
                met.push_back(piece);
            else
                parts.push_back(piece);
        });
        const uint32_t clear = uint32_t(parts.size()) - first;
        std::shared_ptr<const QImage> over = clear > 0 ? OverColour(entry, *onePixel, cache) : nullptr;
        if (!over) {
            parts.resize(first);
            return false;
        }
        q.over = std::move(over);
        q.firstLaid = first;
        q.layCount = clear;
        q.firstPart = uint32_t(parts.size());
        for (const QRect &r : met) {
            if (cover.n > 0)
                Subtract(r, cover, parts);
            else
                parts.push_back(r);
        }
        q.partCount = uint32_t(parts.size()) - q.firstPart;
        q.inParts = true;
        return true;
    };

    for (int i = 0; i <= doc.UBound(); ++i) {
        const BoxData &b = doc.Box(i);
        ShapeCover cover;
        if (earlier) {
            cover = CoverOf(doc, i, *pageSurface);
            if (earlier->MeetsThenAdd(cover, b))
                cover.n = 0;
        }
        if (b.TRANSPARENT)
            continue;
        // The scratch picture ends up white, whatever it held.
        hooks.PictempBackColor = 0xFFFFFF;
        if (clip && clip->BoxOutside(i))
            continue;

        const std::optional<AlphaKey> key = KeyOf(doc, i, f, offX, offY, blur);
        if (!key)
            continue;
        const AlphaKey &k = *key;

        const int32_t x = CLng(double(b.Left) / kTwipsPerPixel * f);
        const int32_t y = CLng(double(b.Top) / kTwipsPerPixel * f);
        if (!keep) {
            if (auto it = runShadows.find(k); it != runShadows.end()) {
                PaintOnSurface(*it->shadow, Disp, x, y, &it->composed);
                continue;
            }
        }
        std::shared_ptr<cAlphaDibSection> shadow;
        AlphaEntry *entry = nullptr;
        if (keep) {
            auto it = cache.entries.find(k);
            if (it != cache.entries.end()) {
                it->lastRun = cache.run;
                shadow = it->shadow;
                entry = &*it;
            }
        }
        if (!shadow) {
            bool incomplete = false;
            shadow = BuildAlphaShadow(k, b.PicArray, incomplete);
            if (!shadow)
                continue;
            const qint64 size = qint64(shadow->BytesPerScanline()) * shadow->Height();
            if (keep && !incomplete && cache.bytes + size <= AlphaCache::kBudget) {
                entry = &*cache.entries.insert(k, AlphaEntry{shadow, cache.run, nullptr, 0});
                cache.bytes += size;
            }
            // Twice the size: the shadow and its picture for the printer.
            if (!keep && !incomplete && runBytes + 2 * size <= kRunBudget) {
                runBytes += 2 * size;
                RunShadow &kept = runShadows[k];
                kept.shadow = shadow;
                PaintOnSurface(*shadow, Disp, x, y, &kept.composed);
                continue;
            }
        }
        if (!bands)
            bands = keep ? BandTarget(Disp) : nullptr;
        if (*bands) {
            Queued &q = queued.emplace_back();
            q.at = QPoint(x, y);
            // Parts and ready-blended shadows for shadows near the page
            // alone, whose rectangles' numbers stay within range; the others
            // are blended, cut to the page, as they are.
            constexpr int32_t kNear = 1 << 24;
            const bool near = std::abs(x) < kNear && std::abs(y) < kNear;
            if (near) {
                const QRect reach(q.at, QSize(shadow->Width(), shadow->Height()));
                const bool layable = onePixel && (*bands)->format() == QImage::Format_RGB32;
                const bool meets = layable && laid.Meets(reach);
                if (!(meets && entry && LayInPart(q, reach, cover, *entry))) {
                    if (cover.n > 0) {
                        q.firstPart = uint32_t(parts.size());
                        Subtract(reach, cover, parts);
                        q.partCount = uint32_t(parts.size()) - q.firstPart;
                        q.inParts = true;
                    }
                    if (layable && entry && !meets)
                        q.over = OverColour(*entry, *onePixel, cache);
                }
                // Every shadow's place, laid or blended: no shadow after it
                // is laid over it.
                if (layable)
                    laid.Add(reach);
            } else if (onePixel) {
                // Far off: the shadows after it are blended, whatever it
                // covers.
                laid.Add(QRect(QPoint(0, 0), pageSize));
            }
            q.shadow = std::move(shadow);
        } else {
            PaintOnSurface(*shadow, Disp, x, y);
        }
    }
    if (!queued.empty()) {
        QImage &page = **bands;
        uint8_t *const bits = page.bits();
        const int32_t w = page.width(), h = page.height();
        const ptrdiff_t stride = page.bytesPerLine();
        const bool opaque = page.format() == QImage::Format_RGB32;
        InBands(h, 128, [&](int first, int last) {
            for (const Queued &q : queued) {
                // The band's rows only.
                if (int64_t(q.at.y()) >= last || int64_t(q.at.y()) + q.shadow->Height() <= first)
                    continue;
                const QRect *from = parts.data() + q.firstPart;
                const PartList list{from, from + q.partCount};
                // A ready-blended shadow is laid whole, or its parts where
                // the page holds its one colour: its rows go at once, and
                // what the box's shape covers is painted over anyway.
                if (q.over && q.layCount == 0) {
                    LayRows(*q.over, bits, w, h, stride, q.at, first, last, nullptr);
                    continue;
                }
                if (q.over) {
                    const QRect *laidFrom = parts.data() + q.firstLaid;
                    const PartList laidParts{laidFrom, laidFrom + q.layCount};
                    LayRows(*q.over, bits, w, h, stride, q.at, first, last, &laidParts);
                }
                BlendRows(*q.shadow, bits, w, h, stride, opaque, q.at, first, last, clip,
                          q.inParts ? &list : nullptr);
            }
        });
    }
    if (keep && !clip)
        cache.Sweep();
    if (keep && parts.capacity() * sizeof(QRect) <= AlphaCache::kPartsKept) {
        parts.clear();
        cache.parts.swap(parts);
    }
}

} // namespace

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

// The drop shadows written straight into the page picture: each box's nine
// rectangles are laid into a scratch tile in drawing order (each row the
// pixels between its ends, both included, as a one-pixel line along a row
// covers them) and the tile's covered pixels go onto the page once, so the
// page gets the pixels the rows drawn one by one would give it. False when
// Disp is not a screen surface over a page picture of 15 twips a pixel
// that can be written to; the caller then draws the rows.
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

    for (int index = 0; index <= doc.UBound(); ++index) {
        if (SkipPlainShadow(doc, index, imgTransparent) || (clip && clip->BoxOutside(index)))
            continue;
        CollectDropSpans(doc, index, pageH, pw, ph, box, end);
        if (box.spans.empty())
            continue;
        const int64_t tw = int64_t(box.right) - box.left + 1;
        const int64_t th = int64_t(box.bottom) - box.top + 1;
        if (tw * th > kMaxDropTile) {
            // A box about as large as the page: its rows go onto the page
            // one after the other.
            FillSpans(box.spans, bits, stride, clip);
            continue;
        }
        LayTileOnPage(box, tw, th, tile, bits, stride, clip);
    }
    // The page surface ends where the last row did.
    if (end.any) {
        Disp.setCurrentX(end.x);
        Disp.setCurrentY(end.y);
    }
    return true;
}

} // namespace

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

std::optional<pictures::PictureCopyForm> ShadowCopyWanted(const Document &doc, int i)
{
    const BoxData &b = doc.Box(i);
    if (!doc.DoSh || doc.TipoSombra != 2 || modMisc::GetPlatformId() != 2 || b.TRANSPARENT || !b.UsePicture
        || b.PicArray.isEmpty())
        return std::nullopt;
    int32_t offX = 0, offY = 0, blur = 0;
    ShadowSettings(doc, 1, offX, offY, blur);
    const std::optional<AlphaKey> k = KeyOf(doc, i, 1, offX, offY, blur);
    if (!k || Cache().entries.contains(*k))
        return std::nullopt;
    return ScratchForm(*k);
}

void RedibujarSombras(Document &doc, clsSurface &Disp, RedrawHost &hooks)
{
    if (!doc.DoSh) {
        ClearAlphaShadowCache();
        return;
    }
    const double kind = doc.TipoSombra;
    if (kind == 1) {
        ClearAlphaShadowCache();
        const bool imgTransparent = ImgTransparentIsOne();
        // The rectangles are filled row by row: a wider or dashed pen left
        // by the line stage of the last redraw would spill over or stripe
        // them.
        if (DropShadowsOnPage(doc, Disp, imgTransparent))
            return;
        const int oldWidth = Disp.DrawWidth();
        const int oldStyle = Disp.DrawStyle();
        Disp.setDrawWidth(1);
        Disp.setDrawStyle(kDrawSolid);
        WithPageBatch(Disp, [&](clsSurface &S) {
            // The rows stand one pixel apart and fill the rectangles; drawn
            // anti-aliased, each would cost a stroked path (seconds for a
            // big diagram) for edges no softer than the steps themselves.
            if (auto *batch = dynamic_cast<PageBatch *>(&S))
                batch->setUseGDIP(false);
            const RedrawClip *clip = RedrawClipOf(S);
            for (int i = 0; i <= doc.UBound(); ++i) {
                if (!SkipPlainShadow(doc, i, imgTransparent) && !(clip && clip->BoxOutside(i)))
                    DropShadow(doc, i, S);
            }
        });
        Disp.setDrawWidth(oldWidth);
        Disp.setDrawStyle(oldStyle);
    } else if (kind == 0) {
        ClearAlphaShadowCache();
        const bool imgTransparent = ImgTransparentIsOne();
        WithPageBatch(Disp, [&](clsSurface &S) { SteppedShadows(doc, S, imgTransparent); });
    } else if (kind == 2 && modMisc::GetPlatformId() == 2) {
        AlphaShadows(doc, Disp, hooks);
    }
}

void PerfilSh(DocumentSettings &s, bool Tipo)
{
    if (Tipo) {
        s.ShDesX = 0;
        s.ShDesY = 0;
        s.ShProf = 120;
    } else {
        s.ShDesX = 15;
        s.ShDesY = 60;
        s.ShProf = 50;
    }
}

void ShCorreccion(DocumentSettings &s) { s.ShDesX = (s.ShDesX + 15) - 15; }

void AlternarSombras(DocumentSettings &s) { s.DoSh = !s.DoSh; }

void ClearAlphaShadowCache() { Cache().Clear(); }

void ClearDrawnAlphaShadows() { Cache().ClearDrawn(); }

int AlphaShadowCacheEntries() { return int(Cache().entries.size()); }

quint64 AlphaShadowDrops() { return Cache().drops; }

} // namespace rf::render
