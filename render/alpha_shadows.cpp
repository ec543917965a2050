// The alpha shadow, the third kind of the shadow stage (render/shadows.h):
// each box's shape or picture blurred, coloured and offset by the soft
// shadow creator, kept while what it is made from stays the same, and
// blended onto the page in bands of its rows.
#include "render/shadow_kinds.h"
#include "render/alpha_shadow_store.h"
#include "render/shadows.h"

#include "platform/bands.h"
#include "graphics/alpha_dib.h"
#include "graphics/cont.h"
#include "graphics/image_surface.h"
#include "graphics/print_surface.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "platform/rounding.h"
#include "render/redraw_clip.h"
#include "render/redraw_host.h"
#include "render/shadow_blend.h"
#include "render/shadow_cover.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rf::render {

namespace {

// `composed`, when given, keeps the picture handed to Qt for this shadow
// (see cAlphaDibSection::AlphaPaintPictureReusing).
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


// One run of the alpha kind over a document's boxes on one surface: each
// box's shadow found kept or built, then drawn at once (on the printer,
// and on a surface whose picture cannot be blended onto in bands) or
// queued; the queued ones are blended onto the page at the end, in bands
// of the page's rows side by side, each band taking them in the boxes'
// order, as drawing them one after another would.
class AlphaShadowRun
{
public:
    AlphaShadowRun(const Document &doc, clsSurface &Disp, RedrawHost &hooks);
    AlphaShadowRun(const AlphaShadowRun &) = delete;
    AlphaShadowRun &operator=(const AlphaShadowRun &) = delete;

    // The shadow of box i.
    void Box(int i);
    // The clip of the page drawn again in part (null: none, or not the
    // page's scale).
    const RedrawClip *Clip() const { return m_clip; }
    // The queued shadows onto the page; what the run kept goes back to the
    // store of shadows.
    void Finish();

private:
    // A printer's shadow, shared for this run by the boxes that make the
    // same one, with the picture handed to the printer: drawn again, it is
    // the same picture, which the printer stores once.
    struct RunShadow
    {
        std::shared_ptr<cAlphaDibSection> shadow;
        QImage composed;
    };
    // A shadow waiting to be blended in the bands.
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
    static constexpr qint64 kRunBudget = qint64(64) * 1024 * 1024;

    // Where the boxes paint their shapes at their turns: what box i's shape
    // covers of the page with its own colour, unless the face of a box
    // before it copies the page there first.
    ShapeCover CoverFor(int i, const BoxData &b);
    // The shadow of key k for box b at `at`: kept, or built (and kept when
    // it may be). `entry`: its place in the store, when kept. Null when
    // there is none, or when it was drawn already (a printer's).
    std::shared_ptr<cAlphaDibSection> ShadowFor(const AlphaKey &k, const BoxData &b, QPoint at, AlphaEntry *&entry);
    // Queues the shadow at `at` for the bands, cut to what `cover` leaves
    // and laid ready blended where it may be.
    void Queue(std::shared_ptr<cAlphaDibSection> shadow, QPoint at, const ShapeCover &cover, AlphaEntry *entry);
    // A kept shadow on the page of one colour is laid ready blended where
    // no shadow before it lies: whole, when none lies anywhere in its
    // place. Where some do, the parts of its place clear of them are laid,
    // and the others blended, less what its box's shape covers; false
    // (nothing set) when no part is clear or no ready-blended shadow can
    // be had.
    bool LayInPart(Queued &q, const QRect &reach, const ShapeCover &cover, AlphaEntry &entry);
    void BlendQueued();

    const Document &m_doc;
    clsSurface &m_disp;
    RedrawHost &m_hooks;
    AlphaCache &m_cache;
    // The surface's scale: 1 on the page, more on the printer, whose
    // shadows are made at its scale once; only the page's are kept
    // between redraws.
    double m_f = 1;
    bool m_keep = true;
    int32_t m_offX = 0, m_offY = 0, m_blur = 0;
    QHash<AlphaKey, RunShadow> m_runShadows;
    qint64 m_runBytes = 0;
    // The picture the shadows are blended onto in bands, asked of the
    // surface when the first shadow is drawn, as drawing it would; null
    // when it cannot be.
    std::optional<QImage *> m_bands;
    std::vector<Queued> m_queued;
    // Drawing again part of the page: the boxes whose shadows lie outside
    // it are left out, and the shadows kept for them stay kept.
    const RedrawClip *m_clip = nullptr;
    // The page drawn whole, where many shadows are blended: what the boxes'
    // shapes cover is not blended (see CoverFor).
    const clsImageSurface *m_pageSurface = nullptr;
    std::vector<QRect> m_parts;
    // The page's size, for the grids of rectangles on it.
    QSize m_pageSize;
    std::optional<EarlierFaces> m_earlier;
    // A whole page of one colour so far: a kept shadow that meets no shadow
    // before it is laid on it ready blended over that colour (blended once,
    // when first laid), the same pixels as blending it there.
    std::optional<quint32> m_onePixel;
    BlockMap m_laid{QSize()};
    std::vector<QRect> m_met;
};

AlphaShadowRun::AlphaShadowRun(const Document &doc, clsSurface &Disp, RedrawHost &hooks)
    : m_doc(doc), m_disp(Disp), m_hooks(hooks), m_cache(AlphaShadowStore())
{
    if (Disp.ClassName() == QLatin1String("clsPrint")) {
        if (auto *pr = dynamic_cast<clsPrint *>(&Disp); pr && pr->api_x() > 0)
            m_f = pr->api_x();
    }
    m_keep = m_f == 1;
    ++m_cache.run;
    m_cache.runOwner = m_keep ? static_cast<const void *>(&doc) : nullptr;
    ShadowSettings(doc, m_f, m_offX, m_offY, m_blur);
    m_queued.reserve(size_t(std::max(0, doc.Count())));
    m_clip = m_keep ? RedrawClipOf(Disp) : nullptr;
    m_pageSurface = m_keep && !m_clip ? dynamic_cast<const clsImageSurface *>(&Disp) : nullptr;
    if (m_keep)
        m_parts.swap(m_cache.parts);
    m_parts.clear();
    if (m_pageSurface) {
        try {
            if (const QPaintDevice *dev = m_pageSurface->hdc(); dev && dev->devType() == QInternal::Image)
                m_pageSize = static_cast<const QImage *>(dev)->size();
        } catch (const SurfaceError &) {
            // No page to draw on: nothing is blended either.
        }
    }
    if (m_pageSurface && hooks.BoxesPaintShapes())
        m_earlier.emplace(m_pageSize);
    if (m_pageSurface && hooks.PageColourOnly)
        m_onePixel = *hooks.PageColourOnly;
    if (m_onePixel)
        m_laid = BlockMap(m_pageSize);
}

ShapeCover AlphaShadowRun::CoverFor(int i, const BoxData &b)
{
    ShapeCover cover;
    if (m_earlier) {
        cover = CoverOf(m_doc, i, *m_pageSurface);
        if (m_earlier->MeetsThenAdd(cover, b))
            cover.n = 0;
    }
    return cover;
}

void AlphaShadowRun::Box(int i)
{
    const BoxData &b = m_doc.Box(i);
    const ShapeCover cover = CoverFor(i, b);
    if (b.TRANSPARENT)
        return;
    // The scratch picture ends up white, whatever it held.
    m_hooks.PictempBackColor = 0xFFFFFF;
    if (m_clip && m_clip->BoxOutside(i))
        return;
    const std::optional<AlphaKey> key = AlphaKeyOf(m_doc, i, m_f, m_offX, m_offY, m_blur);
    if (!key)
        return;
    const QPoint at(CLng(double(b.Left) / kTwipsPerPixel * m_f), CLng(double(b.Top) / kTwipsPerPixel * m_f));
    AlphaEntry *entry = nullptr;
    std::shared_ptr<cAlphaDibSection> shadow = ShadowFor(*key, b, at, entry);
    if (!shadow)
        return;
    if (!m_bands)
        m_bands = m_keep ? BandTarget(m_disp) : nullptr;
    if (*m_bands)
        Queue(std::move(shadow), at, cover, entry);
    else
        PaintOnSurface(*shadow, m_disp, at.x(), at.y());
}

std::shared_ptr<cAlphaDibSection> AlphaShadowRun::ShadowFor(const AlphaKey &k, const BoxData &b, QPoint at,
                                                            AlphaEntry *&entry)
{
    if (!m_keep) {
        if (auto it = m_runShadows.find(k); it != m_runShadows.end()) {
            PaintOnSurface(*it->shadow, m_disp, at.x(), at.y(), &it->composed);
            return nullptr;
        }
    } else if (auto it = m_cache.entries.find(k); it != m_cache.entries.end()) {
        it->lastRun = m_cache.run;
        it->owner = m_cache.runOwner;
        entry = &*it;
        return it->shadow;
    }
    bool incomplete = false;
    std::shared_ptr<cAlphaDibSection> shadow = BuildAlphaShadow(k, b.PicArray, incomplete);
    if (!shadow)
        return nullptr;
    const qint64 size = qint64(shadow->BytesPerScanline()) * shadow->Height();
    if (m_keep && !incomplete && m_cache.bytes + size <= AlphaCache::kBudget) {
        entry = &*m_cache.entries.insert(k, AlphaEntry{shadow, m_cache.run, nullptr, 0, m_cache.runOwner});
        m_cache.bytes += size;
    }
    // Twice the size: the shadow and its picture for the printer.
    if (!m_keep && !incomplete && m_runBytes + 2 * size <= kRunBudget) {
        m_runBytes += 2 * size;
        RunShadow &kept = m_runShadows[k];
        kept.shadow = shadow;
        PaintOnSurface(*shadow, m_disp, at.x(), at.y(), &kept.composed);
        return nullptr;
    }
    return shadow;
}

void AlphaShadowRun::Queue(std::shared_ptr<cAlphaDibSection> shadow, QPoint at, const ShapeCover &cover,
                           AlphaEntry *entry)
{
    Queued &q = m_queued.emplace_back();
    q.at = at;
    // Parts and ready-blended shadows for shadows near the page alone,
    // whose rectangles' numbers stay within range; the others are blended,
    // cut to the page, as they are.
    constexpr int32_t kNear = 1 << 24;
    const bool near = std::abs(at.x()) < kNear && std::abs(at.y()) < kNear;
    if (near) {
        const QRect reach(q.at, QSize(shadow->Width(), shadow->Height()));
        const bool layable = m_onePixel && (*m_bands)->format() == QImage::Format_RGB32;
        const bool meets = layable && m_laid.Meets(reach);
        if (!(meets && entry && LayInPart(q, reach, cover, *entry))) {
            if (cover.n > 0) {
                q.firstPart = uint32_t(m_parts.size());
                Subtract(reach, cover, m_parts);
                q.partCount = uint32_t(m_parts.size()) - q.firstPart;
                q.inParts = true;
            }
            if (layable && entry && !meets)
                q.over = OverColour(*entry, *m_onePixel, m_cache);
        }
        // Every shadow's place, laid or blended: no shadow after it is laid
        // over it.
        if (layable)
            m_laid.Add(reach);
    } else if (m_onePixel) {
        // Far off: the shadows after it are blended, whatever it covers.
        m_laid.Add(QRect(QPoint(0, 0), m_pageSize));
    }
    q.shadow = std::move(shadow);
}

bool AlphaShadowRun::LayInPart(Queued &q, const QRect &reach, const ShapeCover &cover, AlphaEntry &entry)
{
    m_met.clear();
    const uint32_t first = uint32_t(m_parts.size());
    m_laid.Pieces(reach, [&](const QRect &piece, bool set) {
        if (set)
            m_met.push_back(piece);
        else
            m_parts.push_back(piece);
    });
    const uint32_t clear = uint32_t(m_parts.size()) - first;
    std::shared_ptr<const QImage> over = clear > 0 ? OverColour(entry, *m_onePixel, m_cache) : nullptr;
    if (!over) {
        m_parts.resize(first);
        return false;
    }
    q.over = std::move(over);
    q.firstLaid = first;
    q.layCount = clear;
    q.firstPart = uint32_t(m_parts.size());
    for (const QRect &r : m_met) {
        if (cover.n > 0)
            Subtract(r, cover, m_parts);
        else
            m_parts.push_back(r);
    }
    q.partCount = uint32_t(m_parts.size()) - q.firstPart;
    q.inParts = true;
    return true;
}

void AlphaShadowRun::BlendQueued()
{
    if (m_queued.empty())
        return;
    QImage &page = **m_bands;
    uint8_t *const bits = page.bits();
    const int32_t w = page.width(), h = page.height();
    const ptrdiff_t stride = page.bytesPerLine();
    const bool opaque = page.format() == QImage::Format_RGB32;
    InBands(h, 128, [&](int first, int last) {
        for (const Queued &q : m_queued) {
            // The band's rows only.
            if (int64_t(q.at.y()) >= last || int64_t(q.at.y()) + q.shadow->Height() <= first)
                continue;
            const QRect *from = m_parts.data() + q.firstPart;
            const PartList list{from, from + q.partCount};
            // A ready-blended shadow is laid whole, or its parts where the
            // page holds its one colour: its rows go at once, and what the
            // box's shape covers is painted over anyway.
            if (q.over && q.layCount == 0) {
                LayRows(*q.over, bits, w, h, stride, q.at, first, last, nullptr);
                continue;
            }
            if (q.over) {
                const QRect *laidFrom = m_parts.data() + q.firstLaid;
                const PartList laidParts{laidFrom, laidFrom + q.layCount};
                LayRows(*q.over, bits, w, h, stride, q.at, first, last, &laidParts);
            }
            BlendRows(*q.shadow, bits, w, h, stride, opaque, q.at, first, last, m_clip, q.inParts ? &list : nullptr);
        }
    });
}

void AlphaShadowRun::Finish()
{
    BlendQueued();
    if (m_keep && !m_clip)
        m_cache.Sweep();
    if (m_keep && m_parts.capacity() * sizeof(QRect) <= AlphaCache::kPartsKept) {
        m_parts.clear();
        m_cache.parts.swap(m_parts);
    }
}

} // namespace

void AlphaShadows(const Document &doc, clsSurface &Disp, RedrawHost &hooks)
{
    AlphaShadowRun run(doc, Disp, hooks);
    // Drawing part of an unchanged page, the boxes the clip leaves out would
    // only set the scratch picture's back colour its last drawing left.
    ForEachBoxDrawn(doc.Count(), run.Clip(), [&](int i) { run.Box(i); });
    run.Finish();
}

} // namespace rf::render
