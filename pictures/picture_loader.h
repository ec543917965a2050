#pragma once
// globalImage: turns picture files and a box's picture bytes into pictures.
//
// Routes by type:
//   - the common types ("jpg", "jpeg", "bmp", "rle", "dib", "gif", "wmf",
//     "emf", "ico", "cur") go to the Qt readers; when those refuse a file,
//     FreeImage gets a second chance (format from the file's contents);
//   - nineteen further types ("png", "iff", "pcx", "pcd", "pgm", "ppm",
//     "ras", "psd", "tif", "tiff", "tga", "mng", "jng", "pbm", "xbm", "xpm",
//     "dds", "cut", "lbm") are read by Qt where it can (png and the Netpbm
//     and X types) and by FreeImage, loaded at run time, otherwise; without
//     FreeImage those types give the placeholder picture;
//   - "qzm" documents give their stored thumbnail (through the reader the
//     caller hands in: the document-file layer implements it);
//   - anything else gives the placeholder picture.
//
// No route shows a message or ends the program: failures come back in the
// result (an error number and text, and the placeholder picture in place of
// the picture), so each caller decides what to tell the user.
#include "pictures/picture_ids.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace rf::pictures {

// Error numbers carried by a Picture.
enum PictureError : int {
    kNoError = 0,
    kErrDllNotLoaded = 48,    // the FreeImage library is not installed
    kErrFileNotFound = 53,    // the size filter could not read the file's length
    kErrInvalidPicture = 481, // the bytes or the file are not a readable picture
    kErrDocument = 482,       // a document's stored thumbnail could not be read
};

struct Picture
{
    // The picture; the placeholder picture when `placeholder`; null for "no
    // picture" (a document without a thumbnail, bytes the Qt readers refuse).
    QImage image;
    bool placeholder = false;
    // An error raised to the caller (kNoError when none). The
    // image is then the placeholder picture, so a caller that only draws
    // still has something to draw.
    int errorNumber = kNoError;
    // The error's description, or for an empty byte array the text the
    // loader gives ("You must pass a non-empty byte array to this
    // function!") while errorNumber stays kNoError.
    QString errorText;
    // Not decoded this time: a batch of pictures left it unread (its budget
    // ran out or the waiting was cancelled). No picture and no error; the
    // next batch tries it again.
    bool skipped = false;

    bool isNull() const { return image.isNull(); }
    // The picture itself was read: not the placeholder, no error, not skipped.
    bool decoded() const { return !isNull() && !placeholder && errorNumber == kNoError && !skipped; }
};

struct DecodeControl;
class DocumentThumbnailReader;


// A box's picture decoded from its bytes as PictureFromPicArray does, without
// the cache, on any thread; `control` names the helper. Bytes whose
// contents give no picture are read as the type of the file name kept for
// them (NamePictureBytes).
Picture DecodeBoxPicture(const QByteArray &bytes, const DecodeControl &control);

// Keeps the file name a box's picture bytes came from (the box's
// `PictureName`), on the window's thread: where the contents name no type
// a decoder reads (an uncompressed Targa starts like a cursor, a Photo CD
// image has no signature) or the decoder of that type refuses them, the
// picture is read as the type of that name's extension, as the file itself
// is. A failure already kept for the bytes is then forgotten, to be read
// again. Names without a picture type are not kept, nor a name of the type
// the contents name themselves (a JPEG named ".jpg" or ".jpeg", a PNG named
// ".png"): that costs only a look at the leading bytes, so it may run at
// every redraw.
void NamePictureBytes(const QByteArray &bytes, const QString &name);

// The size filter of picture files: "imagesizefilter" and
// "imagesizefiltermb" of section "advanced" (see LoadImageFile), read once
// on the window's thread.
struct SizeFilter
{
    bool on = true;
    double limitMb = 20;
    static SizeFilter Current();
};

// A picture file read as LoadImageFile reads it, with the settings and the
// helper read beforehand, so that it may run on any thread. (A "qzm"
// document's thumbnail comes through `documents`.)
Picture LoadPictureFile(const QString &path, const SizeFilter &filter, const DecodeControl &control,
                        const DocumentThumbnailReader &documents);

// The picture's size as the Qt readers read it from its header (nothing is
// decoded); invalid when they do not know the format.
QSize PictureHeaderSize(const QByteArray &bytes);

// A batch of pictures being decoded (picture_batch.h). While one is the
// current batch, PictureFromPicArray asks it before decoding: the batch
// gives what it read (also a picture too large for the cache), or a
// `skipped` picture for one it took on and has not read; nullopt for bytes
// it did not take on.
class PictureBatchView
{
public:
    virtual ~PictureBatchView();
    virtual std::optional<Picture> Lookup(const QByteArray &bytes) const = 0;
};
const PictureBatchView *CurrentPictureBatch();
void SetCurrentPictureBatch(const PictureBatchView *batch);

// The placeholder picture: 16 x 16 pixels, a red square outline two pixels
// thick around a transparent inside. Shared, so copies are cheap.
QImage PlaceholderPicture();

// Reader of documents' stored thumbnails. The document-file layer (which
// lies above this one) implements it (rf::DocumentThumbnails()); whoever
// loads a picture file hands it to LoadImageFile. IsBinary: the name ends in "qzm" (exact case) and the file is a
// document of the binary kind; false on any error. GetThumbnailBits: the
// stored JPEG bytes, empty when the document has none; throws
// std::exception when the document cannot be read.
class DocumentThumbnailReader
{
public:
    virtual ~DocumentThumbnailReader();
    virtual bool IsBinary(const QString &path) const = 0;
    virtual QByteArray GetThumbnailBits(const QString &path) const = 0;
};

} // namespace rf::pictures

namespace globalImage {

using rf::pictures::Picture;

// Loads a picture file by its extension (the path trimmed of blanks first).
// With "imagesizefilter" of section "advanced" = "1" (the default) a file
// larger than "imagesizefiltermb" megabytes (default "20"; not a number
// counts as 0) gives the placeholder picture; a missing file then gives
// error kErrFileNotFound. A "qzm" document gives its stored thumbnail as
// `documents` reads it.
Picture LoadImageFile(const QString &path, const rf::pictures::DocumentThumbnailReader &documents);

// A box's picture rebuilt from its picture bytes. The type comes from the
// first bytes (DetectImageType): the common types through PictureFromBytes,
// the others through Qt where it reads them and FreeImage otherwise (error
// kErrInvalidPicture for bytes nobody reads, kErrDllNotLoaded when FreeImage
// would be needed and is missing). Where that gives no picture, the type of
// `name` (the file the bytes came from, kept by NamePictureBytes) is tried,
// unless it is the type the contents name themselves.
// Results are kept in a bounded cache keyed by the identity of the bytes
// (IdentifyPicture), so rebuilding the same bytes again costs no decoding,
// and finding them reads no byte of a buffer already known. While a batch of pictures is current
// (picture_batch.h), bytes it took on come from it: its result, or a
// `skipped` picture when it left them unread.
Picture PictureFromPicArray(const QByteArray &bytes, const QString &name = QString());

// The common types from bytes through the Qt readers: no picture (without
// an error) when they refuse the bytes.
Picture PictureFromBytes(const QByteArray &bytes);

// "jpg", "bmp", "gif", "wmf", "emf", "ico", "cur", "qzm" or "" from the first
// bytes; a test that would read past the end counts as a match.
QString DetectImageType(const QByteArray &bytes);

// Second chance for a common type the Qt readers refused: FreeImage reads
// the file (format from its contents, then its name). The placeholder
// picture when FreeImage is missing or cannot read it.
Picture LoadViaFreeImage(const QString &path);

// The text after the last "." of the path with every NUL removed, "" when
// there is no "."; the case is kept.
QString GetExtension(const QString &path);

// Whether the cache holds a result for these bytes; puts one there (the
// batch decoding hands its results over this way, on the window's thread).
bool IsPictureCached(const QByteArray &bytes);
void CachePicture(const QByteArray &bytes, const Picture &picture);

// The pictures the page draws whole (no copy of theirs is asked for): the
// cache lets them go after every other, so that none of them is decoded
// again while the page shows it. Replaces the list given before.
void WantPicturesWhole(const QList<QByteArray> &pictures);
// Empties the decoded-picture cache (tests, low memory).
void ClearPictureCache();
// Entries and decoded bytes the cache holds now.
int PictureCacheEntries();
qint64 PictureCacheBytes();
// Box pictures decoded from their bytes since the program started, on any
// thread (cache hits and batch results handed over do not count).
qint64 PicturesDecoded();

} // namespace globalImage
