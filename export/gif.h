#pragma once
// mGIFSave: writes one 8-bit picture (cDib) with its palette (cPal8bpp) as a
// single-image GIF file with a global colour table, an optional comment, an
// optional transparent colour and optional interlacing. The pixels are
// compressed by our own variable-width LZW coder (codes of at most 12 bits)
// over an open-addressed string table of 5003 slots. The version written is
// the lowest that carries what was asked for: "89a" with a comment or a
// transparent colour, else "87a".
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace rf {

class cDib;
class cPal8bpp;

namespace mGIFSave {

// Builds the code masks 2^k - 1 (k = 0 to 16). The coder works without it
// too; the export runs it before every write.
void InitCodeMasks();

// The whole GIF file in memory. False, with `out` unchanged, when the
// picture is not 8 bits a pixel, the palette has no entries, a side is above
// 32767 pixels, the comment has more than 255 characters (Windows-1252, one
// byte a character, '?' for those it lacks) or the transparent index is
// above 255. A palette of one colour is written as a table of two entries,
// the second black; a picture holding indices beyond the palette gets a
// table large enough for them, the extra entries black. transparentIndex -1
// means none.
bool EncodeGIF(const cDib &dib, const cPal8bpp &palette, int transparentIndex, bool interlaced,
               const QString &comment, QByteArray &out);

// A picture given row by row: the indices of row y (0 the top row), valid
// until the next call. The writer asks for each row once, in the order it
// writes them: top to bottom, or the four passes of interlacing.
using RowSource = std::function<const uint8_t *(int32_t y)>;

// The same for a picture of w x h given by rows: `makeRows` makes a new
// source each time the rows are needed again from the start (a picture
// holding indices beyond the palette is read twice more).
bool EncodeGIF(int32_t w, int32_t h, const std::function<RowSource()> &makeRows, const cPal8bpp &palette,
               int transparentIndex, bool interlaced, const QString &comment, QByteArray &out);

// EncodeGIF written to `path` whole or not at all: true when the whole file
// was written; on failure no file is left half-written (an old file of that
// name stays as it was) and *error, when given, holds the system's reason
// (empty when EncodeGIF refused the picture).
bool SaveGIF(const QString &path, const cDib &dib, const cPal8bpp &palette, int transparentIndex,
             bool interlaced, const QString &comment, QString *error = nullptr);
bool SaveGIF(const QString &path, int32_t w, int32_t h, const std::function<RowSource()> &makeRows,
             const cPal8bpp &palette, int transparentIndex, bool interlaced, const QString &comment,
             QString *error = nullptr);

} // namespace mGIFSave
} // namespace rf
