/*
 * Exports the diagram page as a 256-colour GIF: the page is flattened, its picture reduced to a
 * palette and 8-bit indices, and the result handed to the GIF writer. A 32-bit page is normally
 * reduced row by row while the writer pulls rows; otherwise a complete 8-bit picture is built
 * first. The working pictures and palette are shared objects created on first use, and references
 * to them end with ReleaseGIFImages.
 */
#include "export/gif_export.h"

#include "export/dib.h"
#include "export/dither8bpp.h"
#include "export/flatten.h"
#include "export/gif.h"
#include "export/pal8bpp.h"

#include <memory>
#include <vector>

namespace rf {

namespace mGIFSaveEx {

bool GifTransparent = false;
bool GifInterlaced = false;
QString GifComment;
bool GifCancelled = false;

namespace {
std::unique_ptr<cDib> g_source;
std::unique_ptr<cDib> g_target;
std::unique_ptr<cPal8bpp> g_palette;
} // namespace

cDib &GifSourceDib()
{
    if (!g_source)
        g_source = std::make_unique<cDib>();
    return *g_source;
}

cDib &GifTargetDib()
{
    if (!g_target)
        g_target = std::make_unique<cDib>();
    return *g_target;
}

cPal8bpp &GifPalette()
{
    if (!g_palette)
        g_palette = std::make_unique<cPal8bpp>();
    return *g_palette;
}

// The source picture must be filled before this call; the target and palette receive the result.
void PrepareGIFImages()
{
    mDither8bpp::ReduceTo8bpp(GifSourceDib(), GifTargetDib(), GifPalette());
}

void ReleaseGIFImages()
{
    g_source.reset();
    g_target.reset();
    g_palette.reset();
}

} // namespace mGIFSaveEx

bool GuardarGIF2(const Document &doc, const QString &sRuta, const FlattenHost &hooks, QString *error)
{
    using namespace mGIFSaveEx;
    mGIFSave::InitCodeMasks();
    mDither8bpp::InitDitherTables();
    mDither8bpp::SetPaletteMode(1);

    // Must come before PageImage, or the picture would lack the boxes' fills and captions.
    GuardarBitmap(doc, QString::fromLatin1(kNoSave), nullptr, 0, false, hooks);

    // Palette entry 0 becomes the transparent one. The request lasts for one export, even a failed
    // one, while interlacing and comment keep their values.
    const int transparent = GifTransparent ? 0 : -1;
    GifTransparent = false;

    bool ok = false;
    // A 32-bit page is reduced where it lies; a copy of it would be a
    // second whole page in memory. Other pictures go through a 32-bit copy.
    const QImage page = hooks.PageImage();
    QImage holder;
    const dibpx::View pageView = dibpx::ViewOfImage(page, holder);
    const bool inPlace = pageView.valid() && pageView.bpp == 32;
    // With 10 rows, interlacing asks for 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (inPlace && !(GifInterlaced && mDither8bpp::DitherMode() == 2)) {
        // Each row is reduced as the writer takes it: no 8-bit page either.
        // (Interlacing asks for the rows out of order, which the error
        // diffusion cannot give.)
        mDither8bpp::RowReducer reducer(pageView, GifPalette());
        // One buffer serves every row, so each call overwrites the row before it, as RowSource
        // permits.
        std::vector<uint8_t> row(size_t(pageView.width));
        const auto makeRows = [&reducer, &row]() -> mGIFSave::RowSource {
            return [&reducer, &row](int32_t y) {
                reducer.Row(y, row.data());
                return static_cast<const uint8_t *>(row.data());
            };
        };
        ok = mGIFSave::SaveGIF(sRuta, pageView.width, pageView.height, makeRows, GifPalette(), transparent,
                               GifInterlaced, GifComment, error);
    } else {
        bool made = false;
        if (inPlace) {
            mDither8bpp::ReduceTo8bpp(pageView, GifTargetDib(), GifPalette());
            made = true;
        } else if (GifSourceDib().CreateFromStdPicture(page, true) != 0) {
            PrepareGIFImages();
            made = true;
        }
        if (made) {
            // Catches a reduction that left no target picture, on either route.
            if (GifTargetDib().hDIB() != 0)
                ok = mGIFSave::SaveGIF(sRuta, GifTargetDib(), GifPalette(), transparent, GifInterlaced,
                                       GifComment, error);
            else if (error)
                *error = QStringLiteral("The page picture could not be reduced to 256 colours.");
        } else if (error) {
            *error = QStringLiteral("The page picture could not be made.");
        }
    }
    ReleaseGIFImages();
    return ok;
}

}  // namespace rf
