#pragma once
// The GIF export: the flattened page read as 32-bit pixels, reduced to 8
// bits with an optimal palette and written by the GIF encoder. The settings
// are module-wide, shared by the options window `fGif`, the save window and
// the web page export.
#include "model/document.h"

#include <QString>

namespace rf {

class FlattenHost;
class cDib;
class cPal8bpp;

namespace mGIFSaveEx {

// Write palette index 0 as the transparent colour; each export clears it
// once it has taken the value.
extern bool GifTransparent;
// Interlaced rows.
extern bool GifInterlaced;
// Comment written into the file (none when empty).
extern QString GifComment;
// The options window was left with "Cancelar".
extern bool GifCancelled;

// The pictures of one export, made on first use.
cDib &GifSourceDib();
cDib &GifTargetDib();
cPal8bpp &GifPalette();

// Reduces GifSourceDib into GifTargetDib and GifPalette (ReduceTo8bpp with
// the module's palette and dither modes).
void PrepareGIFImages();
// Drops the three pictures.
void ReleaseGIFImages();

} // namespace mGIFSaveEx

// `GuardarGIF2(sRuta)`: flattens the diagram (GuardarBitmap "nosave", an
// undo snapshot), reduces the page picture with an optimal palette and the
// module's dither mode and writes it whole to `sRuta`, with the transparent
// colour (then cleared), interlacing and comment of the settings. The page
// picture is taken directly from the page; the clipboard is not touched.
// False when the picture could not be made or written; *error then holds
// the system's reason (empty when the encoder refused the picture). The
// caller tells the user.
bool GuardarGIF2(const Document &doc, const QString &sRuta, const FlattenHost &hooks, QString *error = nullptr);

}  // namespace rf
