// mGIFSave: the bytes of the blocks, the version choice, the comment and
// graphic-control extensions, the interlace order and the LZW stream (read
// back by a small decoder of our own that also watches the table clears),
// refusals and whole-file writes; then independent readers: giflib's
// DGifSlurp (in process), Qt's GIF reader, ImageMagick, giftext and
// gifbuild -d, for every dither mode, interlaced or not, with and without
// comment and transparency, at 1 x 1, odd sizes and 4000 x 3000.
#include "export/dib.h"
#include "export/dither8bpp.h"
#include "export/gif.h"
#include "export/pal8bpp.h"
#include "tests/support/scoped_global.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using rf::cDib;
using rf::cPal8bpp;
namespace gs = rf::mGIFSave;

namespace {

// ---- pictures -------------------------------------------------------------

struct Indexed
{
    // The colours are held twice, in the table of dib and in pal. EncodeGIF is given both objects,
    // and the checks read the expected colours from pal.
    cDib dib;
    cPal8bpp pal;
};

// An 8-bit picture with `entries` distinct colours; pixel (x, y) holds
// index(x, y).
template <typename F>
Indexed MakeIndexed(int w, int h, int entries, F index)
{
    Indexed p;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one. The other helpers that return something do the same.
    EXPECT_TRUE(p.dib.Create(w, h, 8));
    // Four bytes an entry, in the order blue, green, red, unused. Entry 1 is therefore red 1,
    // green 7, blue 254. Red equals the index, which keeps up to 256 entries distinct.
    std::vector<uint8_t> bytes(size_t(entries) * 4);
    for (int i = 0; i < entries; ++i) {
        bytes[size_t(i) * 4] = uint8_t(255 - i);
        bytes[size_t(i) * 4 + 1] = uint8_t(i * 7);
        bytes[size_t(i) * 4 + 2] = uint8_t(i);
    }
    p.pal.SetPalette(bytes);
    p.pal.BuildLogicalPalette();
    // The table of the dib has its full 256 entries of 4 bytes, with zeros past the ones in use.
    // This is why entries may not exceed 256.
    std::vector<uint8_t> table(1024, 0);
    std::copy(bytes.begin(), bytes.end(), table.begin());
    p.dib.SetPalette(table);
    // Rows are filled from the first to the last and left to right, an order that fixes the
    // picture when index draws random numbers. The offset uses BytesPerScanline because a stored
    // row can be longer than the width.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.dib.lpBits()[size_t(y) * size_t(p.dib.BytesPerScanline()) + size_t(x)] = uint8_t(index(x, y));
    return p;
}

// A diagram-like page: background, boxes with borders, text-like noise, a
// gradient, then reduced by the colour reduction.
QImage PageImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Seeding from the size gives the same picture on each run, so a failure can be repeated.
    std::mt19937 rng(uint32_t(w * 31 + h));
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = qRgb(255, 255, 240);
            // The page repeats in tiles of 97 x 61 pixels, each with one bordered box. A picture
            // smaller than a tile may show no box at all.
            const int bx = x % 97, by = y % 61;
            if (bx > 10 && bx < 80 && by > 8 && by < 45) {
                c = (bx == 11 || bx == 79 || by == 9 || by == 44) ? qRgb(20, 20, 90) : qRgb(200, 220, 255);
                // The random number is drawn last in the condition, so it is used up only inside
                // the text area of a box. About one pixel in four there turns black.
                if (by > 20 && by < 30 && bx > 20 && bx < 70 && (rng() & 3) == 0)
                    c = qRgb(0, 0, 0);
            } else if (y > h * 3 / 4) {
                // Applies to the last quarter of the page, outside the boxes. At 13 x 7 that is
                // row 6 alone, since 7 * 3 / 4 is 5. The max keeps a page one pixel wide or high
                // from dividing by zero.
                c = qRgb(x * 255 / std::max(1, w - 1), 128, y * 255 / std::max(1, h - 1));
            }
            line[x] = c;
        }
    }
    return img;
}

// Turns a full-colour picture into indices and palette through the program's own colour reduction,
// so the encoder is tested on what it gets in practice.
Indexed Reduced(const QImage &img, int ditherMode)
{
    Indexed p;
    cDib src;
    src.CreateFromStdPicture(img, true);
    rf::mDither8bpp::InitDitherTables();
    namespace dz = rf::mDither8bpp;
    // The modes are global to the colour reduction. The two guards need names so that they last
    // until the function returns; an unnamed one would end with its own statement, before
    // ReduceTo8bpp runs.
    const auto palette = rf::test::ScopedSet(dz::PaletteMode, dz::SetPaletteMode, 1);
    const auto dither = rf::test::ScopedSet(dz::DitherMode, dz::SetDitherMode, ditherMode);
    dz::ReduceTo8bpp(src, p.dib, p.pal);
    return p;
}

// The single place where the expected index of a pixel is read. Row 0 is the top row, the way the
// readers below number them.
uint8_t IndexAt(const cDib &d, int x, int y)
{
    return d.lpBits()[size_t(y) * size_t(d.BytesPerScanline()) + size_t(x)];
}

// A transparent value of -1 means no transparent colour, because 0 is a valid index.
QByteArray Encode(const Indexed &p, int transparent = -1, bool interlaced = false, const QString &comment = {})
{
    QByteArray out;
    // Called before each encoding so that no test depends on another having prepared the masks.
    gs::InitCodeMasks();
    EXPECT_TRUE(gs::EncodeGIF(p.dib, p.pal, transparent, interlaced, comment, out));
    return out;
}

// ---- our own reading of the stream -----------------------------------------

struct Parsed
{
    // Holds the pieces of one file as they were stored, before any LZW decoding, so that tests can
    // check single bytes and sub-block sizes.
    QByteArray version;
    int width = 0, height = 0;
    int packed = 0;
    QByteArray table;
    QByteArray comment;
    bool hasComment = false;
    bool hasGce = false;
    QByteArray gce;           // the 4 data bytes
    bool commentBeforeGce = false;
    int imagePacked = 0;
    int minCodeSize = 0;
    std::vector<int> subBlockSizes;
    QByteArray data;          // the sub-blocks' bytes joined
    bool trailerLast = false;
};

// Reads a file with a global colour table and one image. It takes the table as present without
// testing its flag; the tests that care compare the whole packed byte.
Parsed Parse(const QByteArray &f)
{
    Parsed p;
    auto u8 = [&](qsizetype i) { return int(uint8_t(f.at(i))); };
    auto u16 = [&](qsizetype i) { return u8(i) | u8(i + 1) << 8; };
    p.version = f.mid(0, 6);
    p.width = u16(6);
    p.height = u16(8);
    p.packed = u8(10);
    // The signature takes 6 bytes and the screen descriptor 7, so the colour table starts at 13.
    qsizetype i = 13;
    // The low three bits n stand for 2^(n+1) entries of 3 bytes. For 0xF1, n is 1 and the table
    // takes 3 << 2 = 12 bytes.
    const int tableBytes = 3 << ((p.packed & 7) + 1);
    p.table = f.mid(i, tableBytes);
    i += tableBytes;
    // Each extension is 0x21, a label and sub-blocks that end with a zero length. Extensions with
    // other labels are stepped over in the same way, without being kept.
    while (u8(i) == 0x21) {
        const int label = u8(i + 1);
        i += 2;
        QByteArray joined;
        while (u8(i) != 0) {
            joined += f.mid(i + 1, u8(i));
            i += 1 + u8(i);
        }
        ++i;
        if (label == 0xFE) {
            p.hasComment = true;
            p.comment = joined;
            // Stays true only if no graphic control block had been read by the time the comment
            // came.
            p.commentBeforeGce = !p.hasGce;
        } else if (label == 0xF9) {
            p.hasGce = true;
            p.gce = joined;
        }
    }
    // After the extensions the image separator must follow. The checks below require the image to
    // start at 0, 0 and to fill the whole screen.
    EXPECT_EQ(u8(i), 0x2C);
    EXPECT_EQ(u16(i + 1), 0);
    EXPECT_EQ(u16(i + 3), 0);
    EXPECT_EQ(u16(i + 5), p.width);
    EXPECT_EQ(u16(i + 7), p.height);
    p.imagePacked = u8(i + 9);
    p.minCodeSize = u8(i + 10);
    // Ten bytes of image descriptor and one of minimum code size lie before the first data
    // sub-block.
    i += 11;
    while (u8(i) != 0) {
        p.subBlockSizes.push_back(u8(i));
        p.data += f.mid(i + 1, u8(i));
        i += 1 + u8(i);
    }
    // Here i stands on the zero that ends the data. The trailer must be the next byte and the last
    // of the file; the size is tested first, so the trailer is read only when it exists.
    p.trailerLast = i + 2 == f.size() && u8(i + 1) == 0x3B;
    return p;
}

// Besides the pixels it keeps the codes and what was seen at the clears and at the end, because a
// stream can give the right pixels and still break the encoder's own rules.
struct Lzw
{
    std::vector<uint8_t> pixels;
    std::vector<int> codes;
    int clears = 0;
    bool fullAtEveryClear = true; // every clear but the first came when all 4096 codes were in use
    bool endSeen = false;
    bool tailClean = false;       // nothing but padding after the end code
};

// A plain GIF LZW decoder (the table assigns its entry one code late).
Lzw Decode(const QByteArray &data, int minCodeSize)
{
    Lzw r;
    // With a minimum code size of 2, clear is 4, end is 5, the first free code is 6 and codes
    // start at 3 bits.
    const int clear = 1 << minCodeSize, end = clear + 1;
    int width = minCodeSize + 1;
    std::vector<std::vector<uint8_t>> table;
    auto reset = [&] {
        table.clear();
        // Two filler entries take the places of the clear and end codes, so that an entry's
        // position equals its code. Both codes are handled before any lookup and the fillers are
        // not read.
        for (int i = 0; i < clear + 2; ++i)
            table.push_back({uint8_t(i)});
        width = minCodeSize + 1;
    };
    reset();
    int prev = -1;
    qsizetype bitPos = 0;
    const qsizetype totalBits = data.size() * 8;
    while (bitPos + width <= totalBits) {
        int code = 0;
        // Codes are packed from the lowest bit of each byte upwards and may run across a byte
        // boundary.
        for (int b = 0; b < width; ++b, ++bitPos)
            code |= ((uint8_t(data[bitPos / 8]) >> (bitPos % 8)) & 1) << b;
        r.codes.push_back(code);
        if (code == clear) {
            // The opening clear is exempt since nothing has been stored yet. A later one must find
            // all 4096 entries taken, or the encoder gave up its table too early.
            if (r.clears > 0 && table.size() != 4096)
                r.fullAtEveryClear = false;
            ++r.clears;
            reset();
            // The first code after a clear has no predecessor and must not add an entry.
            prev = -1;
            continue;
        }
        if (code == end) {
            r.endSeen = true;
            // Fewer than 8 bits left means the end code reached into the last byte. A whole extra
            // byte after it would fail; the value of the padding bits is not looked at.
            r.tailClean = totalBits - bitPos < 8;
            break;
        }
        std::vector<uint8_t> entry;
        if (code < int(table.size())) {
            entry = table[size_t(code)];
            // The new entry is the previous string plus the first pixel of the current one. Once
            // 4096 entries exist nothing more is added, and the stream goes on with 12-bit codes
            // until a clear.
            if (prev >= 0 && table.size() < 4096) {
                std::vector<uint8_t> add = table[size_t(prev)];
                add.push_back(entry[0]);
                table.push_back(add);
            }
        } else {
            // The code names the entry that is just being made, which must be the previous string
            // plus its own first pixel. For three pixels of index 1 the codes are 4, 1, 6: when 6
            // arrives the table holds entries 0 to 5, and 6 becomes the pair 1 1.
            std::vector<uint8_t> add = table[size_t(prev)];
            add.push_back(add[0]);
            table.push_back(add);
            entry = add;
        }
        r.pixels.insert(r.pixels.end(), entry.begin(), entry.end());
        prev = code;
        // The width grows as soon as the table fills the current range, so from 3 to 4 bits when
        // it reaches 8 entries. It stops at 12 bits, the limit of the format.
        if (int(table.size()) == (1 << width) && width < 12)
            ++width;
    }
    return r;
}

// Rows in the order the file stores them.
std::vector<int> FileRowOrder(int h, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int r = 0; r < h; ++r)
            rows.push_back(r);
        return rows;
    }
    // Four passes that together take each row once: multiples of 8, then the rows halfway between
    // them, then the remaining even rows, then the odd ones. In a short picture a pass may be
    // empty.
    for (int r = 0; r < h; r += 8) rows.push_back(r);
    for (int r = 4; r < h; r += 8) rows.push_back(r);
    for (int r = 2; r < h; r += 4) rows.push_back(r);
    for (int r = 1; r < h; r += 2) rows.push_back(r);
    return rows;
}

// The sequence Decode must reproduce. Going by Width leaves out any padding at the end of the
// stored rows.
std::vector<uint8_t> IndicesInFileOrder(const cDib &d, bool interlaced)
{
    std::vector<uint8_t> out;
    for (int r : FileRowOrder(d.Height(), interlaced))
        for (int x = 0; x < d.Width(); ++x)
            out.push_back(IndexAt(d, x, r));
    return out;
}

// ---- independent readers -----------------------------------------------

struct MemReader
{
    // Points to the caller's bytes without copying them, so they must stay alive until giflib has
    // closed the file.
    const QByteArray *bytes;
    qsizetype pos;
};

// Called by giflib whenever it wants more bytes. Near the end it hands over fewer than asked and
// returns that count, so a truncated file shows up as a read error in giflib and not as a read
// past the buffer.
int ReadFromMemory(GifFileType *gif, GifByteType *buf, int n)
{
    auto *m = static_cast<MemReader *>(gif->UserData);
    const int take = int(std::min<qsizetype>(n, m->bytes->size() - m->pos));
    std::memcpy(buf, m->bytes->constData() + m->pos, size_t(take));
    m->pos += take;
    return take;
}

// giflib reads the file and must see exactly our picture: size, colour
// table, one image, its interlace flag, every index, the comment and the
// transparent index.
void CheckWithGiflib(const QByteArray &file, const Indexed &p, int transparent, bool interlaced,
                     const QByteArray &comment)
{
    MemReader m{&file, 0};
    int err = 0;
    GifFileType *gif = DGifOpen(&m, ReadFromMemory, &err);
    ASSERT_NE(gif, nullptr) << GifErrorString(err);
    // Reads the whole file at once and puts interlaced rows back into picture order, which lets
    // the loop below compare row by row in both cases.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(gif->SWidth, p.dib.Width());
    EXPECT_EQ(gif->SHeight, p.dib.Height());
    ASSERT_NE(gif->SColorMap, nullptr);
    const int entries = p.pal.Entries();
    // The stored table is rounded up to a power of two with at least two entries, so it may be
    // larger than the palette. The colours are compared up to the palette's own count.
    EXPECT_GE(gif->SColorMap->ColorCount, std::max(entries, 2));
    for (int i = 0; i < entries; ++i) {
        const GifColorType c = gif->SColorMap->Colors[i];
        EXPECT_EQ(c.Red, p.pal.rgbR(uint8_t(i)));
        EXPECT_EQ(c.Green, p.pal.rgbG(uint8_t(i)));
        EXPECT_EQ(c.Blue, p.pal.rgbB(uint8_t(i)));
    }
    ASSERT_EQ(gif->ImageCount, 1);
    const SavedImage &img = gif->SavedImages[0];
    EXPECT_EQ(img.ImageDesc.Width, p.dib.Width());
    EXPECT_EQ(img.ImageDesc.Height, p.dib.Height());
    EXPECT_EQ(img.ImageDesc.ColorMap, nullptr);
    // A picture of 4 rows or fewer is stored plainly even when interlacing was asked for.
    EXPECT_EQ(bool(img.ImageDesc.Interlace), interlaced && p.dib.Height() > 4);
    // The loops stop at the first difference and report once, instead of giving one failure for
    // each of up to 12 million pixels.
    bool same = true;
    for (int y = 0; y < p.dib.Height() && same; ++y)
        for (int x = 0; x < p.dib.Width() && same; ++x)
            same = img.RasterBits[size_t(y) * size_t(p.dib.Width()) + size_t(x)] == IndexAt(p.dib, x, y);
    EXPECT_TRUE(same) << "giflib decodes other indices";
    // Joins the pieces in case the comment is spread over several blocks. With no comment the
    // result is empty, as the expected one is.
    QByteArray gotComment;
    for (int i = 0; i < img.ExtensionBlockCount; ++i)
        if (img.ExtensionBlocks[i].Function == COMMENT_EXT_FUNC_CODE)
            gotComment += QByteArray(reinterpret_cast<const char *>(img.ExtensionBlocks[i].Bytes),
                                     img.ExtensionBlocks[i].ByteCount);
    EXPECT_EQ(gotComment, comment);
    GraphicsControlBlock gcb;
    // Set beforehand because a file without a graphic control block leaves gcb unfilled. The
    // constant is -1, the same value the tests use for no transparency.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    EXPECT_EQ(gcb.TransparentColor, transparent);
    DGifCloseFile(gif, &err);
}

// Qt reads the file: every pixel shows the colour of our index (or is
// transparent for the transparent index).
void CheckWithQt(const QByteArray &file, const Indexed &p, int transparent)
{
    QBuffer buf;
    buf.setData(file);
    QImageReader reader(&buf, "gif");
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(img.size(), QSize(p.dib.Width(), p.dib.Height()));
    // An indexed result lets the indices be compared directly, which also tells apart two entries
    // of the same colour. Otherwise the shown colours are compared.
    const bool indexed = img.format() == QImage::Format_Indexed8;
    bool same = true;
    for (int y = 0; y < img.height() && same; ++y)
        for (int x = 0; x < img.width() && same; ++x) {
            const uint8_t i = IndexAt(p.dib, x, y);
            if (indexed) {
                same = img.pixelIndex(x, y) == i;
                continue;
            }
            const QRgb c = img.pixel(x, y);
            // The index is promoted to int, so it cannot equal a transparent value of -1 and each
            // pixel is then expected to be opaque.
            if (i == transparent)
                same = qAlpha(c) == 0;
            else
                same = qAlpha(c) == 255 && qRed(c) == p.pal.rgbR(i) && qGreen(c) == p.pal.rgbG(i) &&
                       qBlue(c) == p.pal.rgbB(i);
        }
    EXPECT_TRUE(same) << "Qt decodes other pixels";
}

// Tries the names that carry a version first and then the usual path. An empty result means not
// installed, which the tests use to skip.
QString ImageMagick()
{
    for (const char *name : {"convert-im6.q16", "convert-im7.q16"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return QFileInfo::exists(QStringLiteral("/usr/bin/convert")) ? QStringLiteral("/usr/bin/convert") : QString();
}

// Gives the standard output of a program that ended normally with code 0. Otherwise the failure is
// already recorded together with the error output, and the caller only has to stop.
std::optional<QByteArray> Run(const QString &program, const QStringList &args)
{
    QProcess proc;
    proc.start(program, args);
    // The wait is at most two minutes. It also returns false for a program that could not be
    // started.
    if (!proc.waitForFinished(120000) || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << proc.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return proc.readAllStandardOutput();
}

// ImageMagick decodes the file to RGBA bytes.
void CheckWithImageMagick(const QString &path, const Indexed &p, int transparent)
{
    const QString im = ImageMagick();
    ASSERT_FALSE(im.isEmpty()) << "ImageMagick is not installed";
    // The pixels go through a file beside the GIF. The RGBA prefix asks for bare bytes without a
    // header, and a depth of 8 gives one byte a channel whatever precision the program works in.
    const QString raw = path + QStringLiteral(".rgba");
    if (!Run(im, {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("RGBA:") + raw}))
        return;
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray px = f.readAll();
    f.close();
    // Removed at once: the raw copy of the 4000 x 3000 page alone takes 48 million bytes.
    QFile::remove(raw);
    const int w = p.dib.Width(), h = p.dib.Height();
    // Must hold before the loop, which computes its offsets from the width and height without
    // further checks.
    ASSERT_EQ(px.size(), qsizetype(w) * h * 4);
    bool same = true;
    for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) {
            const uint8_t *q = reinterpret_cast<const uint8_t *>(px.constData()) + (size_t(y) * size_t(w) + size_t(x)) * 4;
            const uint8_t i = IndexAt(p.dib, x, y);
            if (i == transparent)
                same = q[3] == 0;
            else
                same = q[3] == 255 && q[0] == p.pal.rgbR(i) && q[1] == p.pal.rgbG(i) && q[2] == p.pal.rgbB(i);
        }
    EXPECT_TRUE(same) << "ImageMagick decodes other pixels";
}

// giftext and gifbuild -d read the structure.
void CheckWithGiflibTools(const QString &path, const Indexed &p, int transparent, bool interlaced,
                          const QByteArray &comment)
{
    const QString giftext = QStandardPaths::findExecutable(QStringLiteral("giftext"));
    const QString gifbuild = QStandardPaths::findExecutable(QStringLiteral("gifbuild"));
    ASSERT_FALSE(giftext.isEmpty() || gifbuild.isEmpty()) << "giflib-tools are not installed";
    const auto text = Run(giftext, {path});
    ASSERT_TRUE(text);
    const QString t = QString::fromLatin1(*text);
    EXPECT_TRUE(t.contains(QStringLiteral("Screen Size - Width = %1, Height = %2").arg(p.dib.Width()).arg(p.dib.Height())))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Image Size - Left = 0, Top = 0, Width = %1, Height = %2")
                               .arg(p.dib.Width())
                               .arg(p.dib.Height())))
        << t.toStdString();
    // Comparing contains with the expected bool tests both directions: the line must be there for
    // an interlaced file and absent for a plain one.
    EXPECT_EQ(t.contains(QStringLiteral("Image is Interlaced")), interlaced && p.dib.Height() > 4) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("No Image Color Map"))) << t.toStdString();
    EXPECT_EQ(t.contains(QStringLiteral("GIF89 comment")), !comment.isEmpty()) << t.toStdString();
    // Without transparency the text searched for ends in -1, and it must not appear.
    EXPECT_EQ(t.contains(QStringLiteral("Transparent Index: %1").arg(transparent)), transparent >= 0)
        << t.toStdString();

    const auto dump = Run(gifbuild, {QStringLiteral("-d"), path});
    ASSERT_TRUE(dump);
    const QString d = QString::fromLatin1(*dump);
    EXPECT_TRUE(d.contains(QStringLiteral("screen width %1").arg(p.dib.Width()))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("screen height %1").arg(p.dib.Height()))) << d.toStdString();
    // The dump is searched for bare words, so the comments used by the callers must not contain
    // "transparent" or "interlaced" themselves.
    EXPECT_EQ(d.contains(QStringLiteral("transparent")), transparent >= 0) << d.toStdString();
    if (!comment.isEmpty()) {
        EXPECT_TRUE(d.contains(QStringLiteral("comment"))) << d.toStdString();
    }
    EXPECT_EQ(d.contains(QStringLiteral("interlaced")), interlaced && p.dib.Height() > 4) << d.toStdString();
}

} // namespace

// ---- bytes of the blocks ---------------------------------------------------

TEST(Gif, TwoColourOnePixelFileIsExactlyTheseBytes)
{
    const Indexed p = MakeIndexed(1, 1, 2, [](int, int) { return 1; });
    const QByteArray f = Encode(p);
    // The data bytes 4C 01, read from the lowest bit in groups of three, give 4, 1 and 5. That
    // uses 9 of the 16 bits and the rest is padding. The minimum code size is 2 even for two
    // colours, as the format does not allow 1 for the image data.
    const QByteArray want = QByteArray("GIF87a", 6) +
                            QByteArray::fromHex("0100" "0100" "F0" "00" "00"   // screen: 1 x 1, table of 2
                                                "0000FF" "0107FE"              // colour table
                                                "2C" "0000" "0000" "0100" "0100" "00" // image descriptor
                                                "02"                           // minimum code size
                                                "024C01" "00"                  // clear 4, pixel 1, end 5 (3 bits)
                                                "3B");
    EXPECT_EQ(f.toHex(), want.toHex());
}

TEST(Gif, ColourTableSizeFollowsTheEntries)
{
    // The cases lie around the powers of two: 3 entries round up to 4, 5 to 8 and 129 to 256. The
    // code size follows the rounded table but does not go below 2.
    const struct { int entries; int packed; int tableBytes; int minCode; } cases[] = {
        {2, 0xF0, 6, 2}, {3, 0xF1, 12, 2}, {4, 0xF1, 12, 2}, {5, 0xF2, 24, 3},
        {16, 0xF3, 48, 4}, {129, 0xF7, 768, 8}, {256, 0xF7, 768, 8},
    };
    for (const auto &c : cases) {
        // In a picture 7 wide, x + 7 * y counts the pixels from 0 to 20, so palettes of up to 16
        // entries have each index used.
        const Indexed p = MakeIndexed(7, 3, c.entries, [&](int x, int y) { return (x + 7 * y) % c.entries; });
        const Parsed f = Parse(Encode(p));
        EXPECT_EQ(f.packed, c.packed) << c.entries;
        ASSERT_EQ(f.table.size(), c.tableBytes) << c.entries;
        // The last real entry must sit in its own place, with nothing but zeros after it up to the
        // rounded size.
        EXPECT_EQ(uint8_t(f.table[3 * (c.entries - 1)]), p.pal.rgbR(uint8_t(c.entries - 1)));
        for (qsizetype i = 3 * c.entries; i < f.table.size(); ++i)
            ASSERT_EQ(f.table[i], 0) << c.entries;
        EXPECT_EQ(f.minCodeSize, c.minCode) << c.entries;
        // Decided: without a local table the descriptor's table bits are 0.
        EXPECT_EQ(f.imagePacked, 0) << c.entries;
        const Lzw d = Decode(f.data, f.minCodeSize);
        // The stream has to open with a clear code, which is 1 shifted by the minimum code size.
        EXPECT_EQ(d.codes.front(), 1 << c.minCode) << c.entries;
        EXPECT_TRUE(d.endSeen && d.tailClean) << c.entries;
        EXPECT_EQ(d.pixels, IndicesInFileOrder(p.dib, false)) << c.entries;
        EXPECT_TRUE(f.trailerLast);
    }
}

// Decided: a one-colour palette is written as a two-entry table.
TEST(Gif, OneColourPaletteIsPaddedToTwoEntries)
{
    const Indexed p = MakeIndexed(3, 2, 1, [](int, int) { return 0; });
    ASSERT_EQ(p.pal.Entries(), 1);
    const QByteArray f = Encode(p);
    const Parsed g = Parse(f);
    EXPECT_EQ(g.packed, 0xF0);
    // The blue of entry 0 followed by a black filler entry.
    EXPECT_EQ(g.table.toHex(), QByteArray("0000ff000000"));
    CheckWithGiflib(f, p, -1, false, {});
    CheckWithQt(f, p, -1);
    // The filler goes into the file alone; the caller's palette still has its single entry.
    EXPECT_EQ(p.pal.Entries(), 1);
}

// Guards against an unreadable stream: indices at or above the clear code.
TEST(Gif, IndicesBeyondThePaletteWidenTheTable)
{
    // Two colours would give a clear code of 4, and a pixel of index 9 could not be told from a
    // string code. The table has to grow to 16 entries to hold it.
    const Indexed p = MakeIndexed(5, 3, 2, [](int x, int) { return x == 4 ? 9 : x % 2; });
    const QByteArray f = Encode(p);
    const Parsed g = Parse(f);
    EXPECT_EQ(g.packed, 0xF3); // 16 entries take index 9
    EXPECT_EQ(g.minCodeSize, 4);
    // Entry 9 begins at byte 9 * 3 = 27 and is black, since the palette has no colour for it.
    EXPECT_EQ(g.table.mid(27, 3).toHex(), QByteArray("000000"));
    EXPECT_EQ(Decode(g.data, g.minCodeSize).pixels, IndicesInFileOrder(p.dib, false));
    CheckWithGiflib(f, p, -1, false, {});
}

TEST(Gif, VersionAndExtensionsFollowWhatWasAsked)
{
    const Indexed p = MakeIndexed(5, 5, 4, [](int x, int y) { return (x * y) % 4; });
    Parsed g = Parse(Encode(p));
    EXPECT_EQ(g.version, "GIF87a");
    EXPECT_FALSE(g.hasComment);
    EXPECT_FALSE(g.hasGce);

    g = Parse(Encode(p, -1, false, QStringLiteral("Esquema")));
    EXPECT_EQ(g.version, "GIF89a");
    EXPECT_TRUE(g.hasComment);
    EXPECT_EQ(g.comment, "Esquema");
    EXPECT_FALSE(g.hasGce);

    g = Parse(Encode(p, 3));
    EXPECT_EQ(g.version, "GIF89a");
    EXPECT_FALSE(g.hasComment);
    ASSERT_TRUE(g.hasGce);
    // Flags 01 mark the transparent index as valid, the delay is 0000 and the last byte is the
    // index, 3.
    EXPECT_EQ(g.gce.toHex(), QByteArray("01000003"));

    // Transparent index 0 must count as a request and not as none. The comment mixes an accented
    // letter, the euro sign, a character outside the code page and a line end.
    const QByteArray both = Encode(p, 0, false, QStringLiteral("Diagrama d\u00EDa \u20AC \u4E2D\r\n"));
    g = Parse(both);
    EXPECT_TRUE(g.commentBeforeGce);
    // Windows-1252, one byte a character; '?' for a character it lacks.
    EXPECT_EQ(g.comment, QByteArray("Diagrama d\xED" "a \x80 ?\r\n"));
    EXPECT_EQ(g.gce.toHex(), QByteArray("01000000"));
    const int comment = int(both.indexOf(QByteArray::fromHex("21FE")));
    // The search pattern is the block's introducer and label, its size 4, the transparency flag
    // and a delay of zero. The index is left out of it.
    const int gce = int(both.indexOf(QByteArray::fromHex("21F904010000")));
    EXPECT_GT(gce, comment);
    // The byte after the label is the length of the first sub-block. That it equals the comment's
    // size shows the comment was not split.
    EXPECT_EQ(both.at(comment + 2), char(g.comment.size()));
}

TEST(Gif, CommentOf255CharactersFitsOneSubBlockAnd256AreRefused)
{
    const Indexed p = MakeIndexed(2, 2, 2, [](int x, int) { return x; });
    // The length of a sub-block is a single byte, so 255 is the longest comment that fits in one.
    const QByteArray f = Encode(p, -1, false, QString(255, QLatin1Char('c')));
    const qsizetype at = f.indexOf(QByteArray::fromHex("21FE"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(uint8_t(f.at(at + 2)), 255);
    // Three bytes, the introducer, the label and the length, come before the text; the zero that
    // closes the extension follows right after it.
    EXPECT_EQ(f.at(at + 3 + 255), '\0');

    QTemporaryDir dir;
    const QString path = dir.filePath("c.gif");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    // Decided: files are written whole or not at all; a refused write leaves
    // the old file as it was.
    QByteArray out = "unchanged";
    // The preset text shows that a refusal leaves the caller's buffer alone as well as the return
    // value being false.
    EXPECT_FALSE(gs::EncodeGIF(p.dib, p.pal, -1, false, QString(256, QLatin1Char('c')), out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(gs::SaveGIF(path, p.dib, p.pal, -1, false, QString(256, QLatin1Char('c'))));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "old contents");
}

TEST(Gif, InterlacedRowsComeInTheFourPasses)
{
    // 4 is the greatest height stored plainly and 5 the smallest that is interlaced. 10 and 17
    // leave the passes with unequal numbers of rows.
    for (int h : {4, 5, 10, 17}) {
        // The index reaches at most 16 + 2 = 18, so it does not wrap at 32 and no two rows are
        // alike. A swapped row cannot go unnoticed.
        const Indexed p = MakeIndexed(3, h, 32, [](int x, int y) { return (y + x) % 32; });
        const Parsed g = Parse(Encode(p, -1, true));
        const bool interlaced = h > 4;
        EXPECT_EQ(g.imagePacked, interlaced ? 0x40 : 0x00) << h;
        const Lzw d = Decode(g.data, g.minCodeSize);
        EXPECT_EQ(d.pixels, IndicesInFileOrder(p.dib, interlaced)) << h;
    }
    // Checks the helper itself against an order written by hand, since the comparisons above rely
    // on it.
    EXPECT_EQ(FileRowOrder(10, true), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

TEST(Gif, TableIsClearedWhenAll4096CodesAreUsedAndSubBlocksHold254Bytes)
{
    std::mt19937 rng(5);
    // Random pixels rarely form strings already in the table, so nearly each of the 40090 pixels
    // costs a code. With 4096 - 258 = 3838 free entries the table fills many times over.
    const Indexed noise = MakeIndexed(211, 190, 256, [&](int, int) { return int(rng() % 256); });
    const Parsed g = Parse(Encode(noise));
    const Lzw d = Decode(g.data, g.minCodeSize);
    EXPECT_GT(d.clears, 5);
    EXPECT_TRUE(d.fullAtEveryClear);
    EXPECT_EQ(d.pixels, IndicesInFileOrder(noise.dib, false));
    ASSERT_GT(g.subBlockSizes.size(), 2u);
    // The last sub-block takes what is left over and is checked separately. It may not be empty,
    // as a zero length would end the data.
    for (size_t i = 0; i + 1 < g.subBlockSizes.size(); ++i)
        ASSERT_EQ(g.subBlockSizes[i], 254);
    EXPECT_GE(g.subBlockSizes.back(), 1);
    EXPECT_LE(g.subBlockSizes.back(), 254);

    // A flat picture grows long strings: 12 megapixels use the table up once.
    const Indexed flat = MakeIndexed(4000, 3000, 2, [](int, int) { return 1; });
    const Parsed f = Parse(Encode(flat));
    const Lzw e = Decode(f.data, f.minCodeSize);
    // One is the opening clear. Each new string of a flat picture is one pixel longer, so the 4090
    // free entries cover about 4090 * 4091 / 2, or 8.4 million pixels. The 12 million pixels
    // therefore fill the table once but not twice.
    EXPECT_EQ(e.clears, 2);
    EXPECT_TRUE(e.fullAtEveryClear);
    EXPECT_EQ(e.pixels.size(), size_t(12000000));
    EXPECT_EQ(std::count(e.pixels.begin(), e.pixels.end(), uint8_t(1)), 12000000);
}

TEST(Gif, RefusesWhatItCannotWrite)
{
    Indexed p = MakeIndexed(4, 4, 2, [](int, int) { return 0; });
    QByteArray out;
    cDib wide;
    // 32767 is the greatest width accepted, although the format's 16-bit fields could hold more.
    // The pair of calls pins the limit on both sides.
    ASSERT_TRUE(wide.Create(32768, 1, 8));
    EXPECT_FALSE(gs::EncodeGIF(wide, p.pal, -1, false, {}, out));
    ASSERT_TRUE(wide.Create(32767, 1, 8));
    EXPECT_TRUE(gs::EncodeGIF(wide, p.pal, -1, false, {}, out));
    // Further refusals: a picture that is not 8-bit, an empty one, a transparent index above 255
    // and a palette without entries.
    cDib colour;
    ASSERT_TRUE(colour.Create(4, 4, 32));
    EXPECT_FALSE(gs::EncodeGIF(colour, p.pal, -1, false, {}, out));
    EXPECT_FALSE(gs::EncodeGIF(cDib(), p.pal, -1, false, {}, out));
    EXPECT_FALSE(gs::EncodeGIF(p.dib, p.pal, 256, false, {}, out));
    cPal8bpp none;
    EXPECT_FALSE(gs::EncodeGIF(p.dib, none, -1, false, {}, out));

    // Decided: a path that cannot be written gives false and leaves nothing behind.
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(gs::SaveGIF(dir.filePath("no/such/folder/x.gif"), p.dib, p.pal, -1, false, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Here the path is the folder itself. The error text is optional and left out this time.
    EXPECT_FALSE(gs::SaveGIF(dir.path(), p.dib, p.pal, -1, false, {}));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    // Counted before anything is saved successfully, so a leftover temporary file would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    // A good one replaces an old file whole.
    const QString path = dir.filePath("ok.gif");
    ASSERT_TRUE(gs::SaveGIF(path, p.dib, p.pal, -1, false, {}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must hold exactly the bytes EncodeGIF returns for the same picture.
    EXPECT_EQ(f.readAll(), Encode(p));
}

// ---- independent readers --------------------------------------------------

namespace {

// One written file for every size, dither mode and option.
struct WrittenGif
{
    QString path;
    QByteArray bytes;
    // Shared because the four files of one size and dither mode come from the same reduced
    // picture, which has to outlive the function that made it.
    std::shared_ptr<const Indexed> picture;
    int transparent;
    bool interlaced;
    QByteArray comment;
    std::string what;
};

// Gives 12 files for each size: three dither modes, plain or interlaced, with or without extras.
// The folder must outlive the result, as the readers of paths open the files later.
std::vector<WrittenGif> EveryModeAndOption(const QTemporaryDir &dir, const std::vector<QSize> &sizes)
{
    std::vector<WrittenGif> out;
    for (const QSize &s : sizes)
        for (int dither = 0; dither <= 2; ++dither) {
            // The reduction is done once for each size and dither mode, outside the option loops,
            // because the options do not change the pixels.
            const auto p = std::make_shared<const Indexed>(Reduced(PageImage(s.width(), s.height()), dither));
            for (bool interlaced : {false, true})
                for (bool extras : {false, true}) {
                    // Extras turn on transparency, with index 0, and the comment together, so a
                    // file has both or neither.
                    WrittenGif g{dir.filePath(QStringLiteral("p%1x%2_%3_%4_%5.gif")
                                                  .arg(s.width())
                                                  .arg(s.height())
                                                  .arg(dither)
                                                  .arg(int(interlaced))
                                                  .arg(int(extras))),
                                 {}, p, extras ? 0 : -1, interlaced,
                                 extras ? QByteArray("Esquema generado con Ramifloxia\r\n") : QByteArray(),
                                 (testing::Message() << s.width() << "x" << s.height() << " dither " << dither
                                                     << (interlaced ? " interlaced" : "") << (extras ? " extras" : ""))
                                     .GetString()};
                    EXPECT_TRUE(gs::SaveGIF(g.path, p->dib, p->pal, g.transparent, interlaced,
                                            QString::fromLatin1(g.comment)))
                        << g.what;
                    QFile f(g.path);
                    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << g.what;
                    // The bytes are read back from the disk, so what the in-process readers decode
                    // has gone through SaveGIF too.
                    g.bytes = f.readAll();
                    out.push_back(std::move(g));
                }
        }
    return out;
}

} // namespace

TEST(Gif, IndependentReadersDecodeEveryModeAndOption)
{
    QTemporaryDir dir;
    // 1 x 1 is the smallest picture, 13 x 7 has odd sides, and 101 x 67 is larger than one 97 x 61
    // tile, so it shows a whole box.
    for (const WrittenGif &g : EveryModeAndOption(dir, {{1, 1}, {13, 7}, {101, 67}})) {
        // Adds the size, dither mode and options to each failure message inside the loop body.
        SCOPED_TRACE(g.what);
        CheckWithGiflib(g.bytes, *g.picture, g.transparent, g.interlaced, g.comment);
        CheckWithQt(g.bytes, *g.picture, g.transparent);
    }
}

// The external programs read the odd size in every combination; each is a
// test of its own, so a reader that is missing skips only its own check.
TEST(Gif, ImageMagickDecodesEveryModeAndOption)
{
    // Asked before any file is made. Inside CheckWithImageMagick a missing program would count as
    // a failure and not as a skip.
    if (ImageMagick().isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed (scripts/deps.sh installs it)";
    QTemporaryDir dir;
    for (const WrittenGif &g : EveryModeAndOption(dir, {{13, 7}})) {
        SCOPED_TRACE(g.what);
        CheckWithImageMagick(g.path, *g.picture, g.transparent);
    }
}

TEST(Gif, GiflibToolsReadEveryModeAndOption)
{
    // Both programs are needed, as CheckWithGiflibTools runs one after the other on each file.
    if (QStandardPaths::findExecutable(QStringLiteral("giftext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("gifbuild")).isEmpty())
        GTEST_SKIP() << "giflib-tools are not installed (scripts/deps.sh installs them)";
    QTemporaryDir dir;
    for (const WrittenGif &g : EveryModeAndOption(dir, {{13, 7}})) {
        SCOPED_TRACE(g.what);
        CheckWithGiflibTools(g.path, *g.picture, g.transparent, g.interlaced, g.comment);
    }
}

namespace {

// A page of 4000 x 3000 pixels, interlaced, with transparency and a comment.
WrittenGif LargePage(const QTemporaryDir &dir)
{
    // Dither mode 1 stands for the others here. The full set of combinations is left to the small
    // sizes, as each large page means 12 million pixels to reduce, encode and decode.
    auto p = std::make_shared<const Indexed>(Reduced(PageImage(4000, 3000), 1));
    WrittenGif g{dir.filePath("big.gif"), {}, p, 0, true, "Esquema generado con Ramifloxia", "4000x3000"};
    // Makes sure the reduction really gave a page of this width; an empty picture would have
    // little to compare.
    EXPECT_EQ(p->dib.Width(), 4000);
    EXPECT_TRUE(gs::SaveGIF(g.path, p->dib, p->pal, 0, true, QString::fromLatin1(g.comment)));
    QFile f(g.path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    g.bytes = f.readAll();
    return g;
}

} // namespace

TEST(Gif, LargePageDecodesExactly)
{
    QTemporaryDir dir;
    // The same file goes to both in-process readers, so the page is reduced and encoded once in
    // this test.
    const WrittenGif g = LargePage(dir);
    CheckWithGiflib(g.bytes, *g.picture, 0, true, g.comment);
    CheckWithQt(g.bytes, *g.picture, 0);
}

TEST(Gif, ImageMagickDecodesALargePage)
{
    if (ImageMagick().isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed (scripts/deps.sh installs it)";
    QTemporaryDir dir;
    const WrittenGif g = LargePage(dir);
    CheckWithImageMagick(g.path, *g.picture, 0);
}
