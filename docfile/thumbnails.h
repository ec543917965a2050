#pragma once
// Thumbnails: the small JPEG picture of the whole diagram stored in a
// document ("thumb"), its readers, and the older preview cache (one BMP per
// document path in the folder "Miniaturas").
//
// Size and quality come from the settings section "advanced": `thqual`
// (JPEG quality, 75 when missing), `thwidth` and `thheight` (pixels; 0 or
// missing: the page's size at 15 twips a pixel). The thumbnail is encoded in
// memory; no work file is shared.
#include "model/document.h"
#include "export/flatten.h"

#include "pictures/picture_loader.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace rf {

inline const char kThumbnailComment[] = "ramifloxia-thumbnail";

struct ThumbnailSettings
{
    int quality = 75;
    int width = 0;   // 0: page width / 15
    int height = 0;  // 0: page height / 15
};
// The three settings, each converted to a whole number (halves to even);
// a missing, empty or non-numeric value gives its default.
ThumbnailSettings ReadThumbnailSettings();

// Largest thumbnail side in pixels.
inline constexpr int kMaxThumbnailSide = 4096;

// Thumbnail size for a page: each side from the settings, or the page side
// in twips / 15 rounded halves to even when the setting is 0 or less; each
// side kept within 1..kMaxThumbnailSide on its own.
QSize ThumbnailSize(const ThumbnailSettings &s, float contWidth, float contHeight);

// Whether a size can be encoded (both sides within 1..kMaxThumbnailSide).
bool ThumbnailSizeFits(const QSize &size);

// The flattened page stretched to `size` and encoded as a baseline JPEG with
// the comment "ramifloxia-thumbnail" at `quality` (outside 1..100 the
// encoder keeps 75). Empty when it cannot be made.
QByteArray EncodeThumbnail(const QImage &page, const QSize &size, int quality);

// `GetThumbnailArray(gtQual)`: flattens the diagram onto the page
// (GuardarBitmap "nosave", which redraws and records an undo snapshot) and
// encodes the page at the size of the settings.
QByteArray GetThumbnailArray(const Document &doc, int gtQual, const FlattenHost &hooks);

// `GetThumbnailBits(path)`: the stored thumbnail bytes of a document, empty
// when it holds none or cannot be read.
QByteArray GetThumbnailBits(const QString &path);

// The document files' thumbnail reader for picture loading (IsBinary and
// GetThumbnailBits), which every picture-file load above this layer hands to
// LoadImageFile.
const pictures::DocumentThumbnailReader &DocumentThumbnails();
// `GetStdThumbnail(path)`: the stored thumbnail as a picture; a null picture
// when the document holds none or its bytes do not decode.
QImage GetStdThumbnail(const QString &path);

// The preview cache file of a document path: the cache folder, then the
// path with every "\" and "/" replaced by "%$" and every ":" by "$%", then
// ".thm".
QString PreviewCachePath(const QString &RutaEsquema);
// The preview cache folder ("Miniaturas" beside the program, or in the
// per-user state folder when the program folder cannot be written).
QString PreviewCacheFolder();

// Every preview picture named by a path (a recent entry's "thumb", a
// preview cache file) is read through these two. Only a regular file (or a
// link to one) is read, as for the settings file: a FIFO, a device, a
// socket or a folder gives no preview, at once, and is never opened in a
// way that waits for a writer.
// Whether `path` names a regular file that can be opened for reading.
bool PreviewFileReadable(const QString &path);
// The picture of the preview file at `path`; a null picture when it is no
// regular file or does not decode.
QImage LoadPreviewPicture(const QString &path);

// `GenerarMiniatura(RutaEsquema, ObtenerRuta)`: with ObtenerRuta true only
// the cache path; otherwise flattens the diagram, writes the page stretched
// to 120 x 90 pixels as a BMP at that path (folder created when missing)
// and returns an empty text. False in *ok with the reason in *error when
// the file could not be written.
QString GenerarMiniatura(const Document &doc, const QString &RutaEsquema, bool ObtenerRuta,
                         const FlattenHost &hooks, bool *ok = nullptr, QString *error = nullptr);

// `ObtenerNombreFichero(Ruta)`: the part after the last "\" or "/".
QString ObtenerNombreFichero(const QString &Ruta);

}  // namespace rf
