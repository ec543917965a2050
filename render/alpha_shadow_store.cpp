#include "render/alpha_shadow_store.h"
#include "render/shadows.h"

#include "platform/system_info.h"
#include "graphics/raster.h"
#include "graphics/shadow_creator.h"
#include "graphics/tdraw.h"
#include "pictures/picture_batch.h"
#include "pictures/picture_loader.h"
#include "platform/rounding.h"
#include "render/shapes.h"

#include <algorithm>

namespace rf::render {

AlphaCache &AlphaShadowStore()
{
    static AlphaCache cache;
    return cache;
}

// The scratch picture of a picture box's shadow: the picture stretched
// over white without smoothing, at the box's size.
pictures::PictureCopyForm ScratchForm(const AlphaKey &k)
{
    return pictures::PictureCopyForm{QSize(k.pw, k.ph), QColor(Qt::white).rgba(), false};
}

// Builds the shadow of one box: its shape in the key colour (or its
// picture) on a white scratch picture of its size, blurred and offset by
// the shadow creator, the key colour then taken out.
// `incomplete` tells that the box's picture was left unread this time (a
// batch's budget or cancel): such a shadow is not kept.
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


namespace {

// Largest box, in pixels of its scratch picture, that gets an alpha shadow.
constexpr int64_t kMaxShadowPixels = int64_t(1) << 26;

int32_t Scaled(int32_t v, double f)
{
    return f == 1 ? v : CLng(double(v) * f);
}

} // namespace

// What the shadow of box i (not see-through) is built from, at scale f;
// nothing for a box without a shadow.
std::optional<AlphaKey> AlphaKeyOf(const Document &doc, int i, double f, int32_t offX, int32_t offY, int32_t blur)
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


std::optional<pictures::PictureCopyForm> ShadowCopyWanted(const Document &doc, int i)
{
    const BoxData &b = doc.Box(i);
    if (!doc.DoSh || doc.TipoSombra != 2 || modMisc::GetPlatformId() != 2 || b.TRANSPARENT || !b.UsePicture
        || b.PicArray.isEmpty())
        return std::nullopt;
    int32_t offX = 0, offY = 0, blur = 0;
    ShadowSettings(doc, 1, offX, offY, blur);
    const std::optional<AlphaKey> k = AlphaKeyOf(doc, i, 1, offX, offY, blur);
    if (!k || AlphaShadowStore().entries.contains(*k))
        return std::nullopt;
    return ScratchForm(*k);
}

void ClearAlphaShadowCache() { AlphaShadowStore().Clear(); }

void ClearDrawnAlphaShadows() { AlphaShadowStore().ClearDrawn(); }

int AlphaShadowCacheEntries() { return int(AlphaShadowStore().entries.size()); }

quint64 AlphaShadowDrops() { return AlphaShadowStore().drops; }

void ForgetAlphaShadowsOf(const Document &doc) { AlphaShadowStore().ForgetOwnedBy(&doc); }

} // namespace rf::render

