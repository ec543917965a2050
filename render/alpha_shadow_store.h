#pragma once
// The alpha shadows kept between redraws of the page (the shadow stage,
// render/shadows.h): what a box's shadow is made from, the store of the
// shadows made, and their making.
#include "model/document.h"
#include "graphics/alpha_dib.h"
#include "pictures/made_copies.h"
#include "render/picture_copies.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rf::render {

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

inline size_t qHash(const AlphaKey &k, size_t seed = 0)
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
    // The document whose page drew it last.
    const void *owner = nullptr;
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

    // The document whose page the run under way draws.
    const void *runOwner = nullptr;
    // A shadow no run drew for this many runs goes at the next sweep, whose
    // ever page drew it last (a window gone, say).
    static constexpr uint64_t kStaleRuns = 256;

    // Lets go of the shadows the page of the run that ends drew before and
    // not this time. Another window's shadows stay: they are still on its
    // page and would have to be made again for its next redraw.
    void Sweep()
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->lastRun != run && (it->owner == runOwner || run - it->lastRun > kStaleRuns)) {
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
    // Lets go of the shadows the page of document `owner` drew last.
    void ForgetOwnedBy(const void *owner)
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->owner == owner) {
                bytes -= it->Bytes();
                ++drops;
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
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


// The store of the page's alpha shadows, for the whole run.
AlphaCache &AlphaShadowStore();

// The scratch picture of a picture box's shadow: the picture stretched
// over white without smoothing, at the box's size.
pictures::PictureCopyForm ScratchForm(const AlphaKey &k);

// Builds the shadow of one box: its shape in the key colour (or its
// picture) on a white scratch picture of its size, blurred and offset by
// the shadow creator, the key colour then taken out.
// `incomplete` tells that the box's picture was left unread this time (a
// batch's budget or cancel): such a shadow is not kept.
std::shared_ptr<cAlphaDibSection> BuildAlphaShadow(const AlphaKey &k, const QByteArray &picture, bool &incomplete);

// What the shadow of box i (not see-through) is built from, at scale f;
// nothing for a box without a shadow.
std::optional<AlphaKey> AlphaKeyOf(const Document &doc, int i, double f, int32_t offX, int32_t offY, int32_t blur);

// The page's offsets and blur of the alpha shadows at scale f.
void ShadowSettings(const Document &doc, double f, int32_t &offX, int32_t &offY, int32_t &blur);

// Entry's shadow blended over the page pixel `pixel`, made once and kept
// with it (within the cache's budget; null beyond it).
std::shared_ptr<const QImage> OverColour(AlphaEntry &entry, quint32 pixel, AlphaCache &cache);

} // namespace rf::render
