// Picture loading: type detection, header sizes, every Qt type, the types
// only FreeImage reads (with and without the library), the size filter,
// damaged bytes, the document thumbnail route and the decoded cache.
#include "model/settings.h"
#include "pictures/freeimage_runtime.h"
#include "pictures/image_info.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_ids.h"
#include "pictures/picture_loader.h"
#include "tests/support/no_documents.h"
#include "tests/support/signatureless_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using rf::pictures::FreeImageRuntime;
using rf::pictures::Picture;

namespace {

QString Fixture(const QString &name)
{
    return QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/tests/pictures/fixtures/") + name;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// 20 x 10: left half red, right half blue.
QImage TwoColours()
{
    QImage img(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

QByteArray Encode(const QImage &img, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    if (quality >= 0)
        w.setQuality(quality);
    EXPECT_TRUE(w.write(img)) << format << ": " << w.errorString().toStdString();
    return bytes;
}

bool IsPlaceholder(const Picture &p)
{
    return p.placeholder && p.image.size() == QSize(16, 16) && p.image.pixel(0, 0) == qRgb(255, 0, 0)
           && qAlpha(p.image.pixel(8, 8)) == 0;
}

// Red on the left, blue on the right (lossy formats allowed some slack).
void ExpectTwoColours(const QImage &img, const QString &what)
{
    ASSERT_FALSE(img.isNull()) << what.toStdString();
    const QColor left = img.pixelColor(2, img.height() / 2);
    const QColor right = img.pixelColor(img.width() - 3, img.height() / 2);
    EXPECT_GT(left.red(), 200) << what.toStdString();
    EXPECT_LT(left.blue(), 60) << what.toStdString();
    EXPECT_GT(right.blue(), 200) << what.toStdString();
    EXPECT_LT(right.red(), 60) << what.toStdString();
}

// The settings file in a folder of its own, so the size filter keys can be
// set without touching other tests.
class PictureLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldProg = qEnvironmentVariable("RAMIFLOXIA_PROGRAM_DIR");
        setenv("RAMIFLOXIA_PROGRAM_DIR", m_prog.path().toLocal8Bit().constData(), 1);
        FreeImageRuntime::instance().setLibraryName(QString());
        globalImage::ClearPictureCache();
        // The program folder is a temporary one here: the decoding helper is
        // the one of the build folder.
        rf::pictures::SetPictureDecoderProgram(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/ramifloxia-picdecode"));
    }
    void TearDown() override
    {
        setenv("RAMIFLOXIA_PROGRAM_DIR", m_oldProg.toLocal8Bit().constData(), 1);
        FreeImageRuntime::instance().setLibraryName(QString());
        rf::pictures::SetPictureDecoderProgram(QString());
    }
    // A picture file loaded where no file is a document.
    Picture LoadFile(const QString &path) const { return globalImage::LoadImageFile(path, m_noDocuments); }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir m_prog;
    QTemporaryDir m_files;
    QString m_oldProg;
    rf::test::NoDocumentThumbnails m_noDocuments;
};

} // namespace

TEST(DetectImageType, FirstBytesAndShortSequences)
{
    struct Case
    {
        QByteArray bytes;
        const char *type;
    };
    QByteArray qzm(60, 'x');
    qzm[32] = 'r';
    qzm[34] = 'a';
    qzm[36] = 'm';
    qzm[50] = 'a';
    const Case cases[] = {
        {QByteArray(), "jpg"},
        {QByteArray("\x42", 1), "jpg"},  // two bytes or fewer: the first test reads past the end
        {QByteArray("\xFF\xD8\xFF\xE0", 4), "jpg"},
        {QByteArray("BMxxxx", 6), "bmp"},
        {QByteArray("BM", 2), "jpg"},
        {QByteArray("GIF89a", 6), "gif"},
        {QByteArray("\xD7\xCD\xC6\x9A", 4), "wmf"},
        {QByteArray("\x01\x00\x00\x00", 4), "emf"},
        {QByteArray("\x00\x00\x01\x00", 4), "ico"},
        {QByteArray("\x00\x00\x02\x00", 4), "cur"},
        {QByteArray("abc", 3), "ico"},       // exactly three bytes, none of the first five
        {QByteArray("abcdefgh", 8), "qzm"},  // 4 to 50 bytes, none of the first seven
        {qzm, "qzm"},
        {QByteArray(60, 'x'), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(globalImage::DetectImageType(c.bytes), QString::fromLatin1(c.type)) << c.bytes.toHex().constData();
}

TEST(GetExtension, LastDotNulRemovedCaseKept)
{
    EXPECT_EQ(globalImage::GetExtension(QStringLiteral("/a/b.Photo.JPG")), QStringLiteral("JPG"));
    EXPECT_EQ(globalImage::GetExtension(QStringLiteral("/a.b/file")), QStringLiteral("b/file"));
    EXPECT_EQ(globalImage::GetExtension(QStringLiteral("noext")), QString());
    EXPECT_EQ(globalImage::GetExtension(QStringLiteral("x.p") + QChar(0) + QStringLiteral("ng")), QStringLiteral("png"));
}

TEST(ReadImageInfo, HeadersOfEachType)
{
    const QByteArray png = Encode(QImage(100, 50, QImage::Format_RGB32), "png");
    InfoImage::ReadImageInfo(png);
    EXPECT_EQ(InfoImage::ImageInfoType(), InfoImage::kPng);
    EXPECT_EQ(InfoImage::ImageInfoWidth(), 100);
    EXPECT_EQ(InfoImage::ImageInfoHeight(), 50);

    InfoImage::ReadImageInfo(ReadAll(Fixture("big.gif")));
    EXPECT_EQ(InfoImage::ImageInfoType(), InfoImage::kGif);
    EXPECT_EQ(InfoImage::ImageInfoWidth(), 640);
    EXPECT_EQ(InfoImage::ImageInfoHeight(), 480);

    QImage wide(1200, 800, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    InfoImage::ReadImageInfo(Encode(wide, "jpeg", 50));
    EXPECT_EQ(InfoImage::ImageInfoType(), InfoImage::kJpeg);
    EXPECT_EQ(InfoImage::ImageInfoWidth(), 1200);
    EXPECT_EQ(InfoImage::ImageInfoHeight(), 800);

    InfoImage::ReadImageInfo(Encode(QImage(33, 17, QImage::Format_RGB32), "bmp"));
    EXPECT_EQ(InfoImage::ImageInfoType(), InfoImage::kBmp);
    EXPECT_EQ(InfoImage::ImageInfoWidth(), 33);
    EXPECT_EQ(InfoImage::ImageInfoHeight(), 17);

    // A TIFF is none of the four: everything 0, also after a good reading.
    InfoImage::ReadImageInfo(ReadAll(Fixture("sample.tif")));
    EXPECT_EQ(InfoImage::ImageInfoType(), 0);
    EXPECT_EQ(InfoImage::ImageInfoWidth(), 0);
    EXPECT_EQ(InfoImage::ImageInfoHeight(), 0);
}

TEST(ReadImageInfo, ShortAndDamagedBytesFindNothingAndReadNothingPastTheEnd)
{
    const QByteArray png = Encode(QImage(100, 50, QImage::Format_RGB32), "png");
    const QByteArray samples[] = {
        QByteArray(), QByteArray("\x89PN", 3), png.left(23), QByteArray("GIF89a\x01", 7),
        QByteArray("BM\x10\x00", 4), QByteArray("\xFF\xD8\xFF\xC0\x00\x11", 6),
        // A JPEG whose segment length jumps past the end.
        QByteArray("\xFF\xD8\xFF\xE0\xFF\xFF", 6) + QByteArray(20, '\0'),
    };
    for (const QByteArray &b : samples) {
        InfoImage::ReadImageInfo(b);
        EXPECT_EQ(InfoImage::ImageInfoType(), 0) << b.toHex().constData();
        EXPECT_EQ(InfoImage::ImageInfoWidth(), 0);
    }
    // A frame header's 16-bit fields above 32767 read as their unsigned value.
    QByteArray big("\xFF\xD8\xFF\xC0\x00\x11\x08\x9C\x40\xEA\x60", 11);
    big += QByteArray(20, '\0');
    const InfoImage::ImageInfo info = InfoImage::ReadImageInfoOf(big);
    EXPECT_EQ(info.type, InfoImage::kJpeg);
    EXPECT_EQ(info.height, 40000);
    EXPECT_EQ(info.width, 60000);
}

TEST_F(PictureLoading, EveryQtTypeLoadsFromFileAndFromBytes)
{
    const QImage src = TwoColours();
    struct Case
    {
        const char *ext;
        const char *format;
    };
    const Case cases[] = {{"jpg", "jpeg"}, {"JPG", "jpeg"}, {"jpeg", "jpeg"}, {"bmp", "bmp"}, {"dib", "bmp"},
                          {"png", "png"},  {"ppm", "ppm"},  {"pgm", "pgm"},   {"pbm", "pbm"}, {"xpm", "xpm"},
                          {"xbm", "xbm"}};
    for (const Case &c : cases) {
        const QByteArray bytes = Encode(src, c.format, 95);
        const QString path = Write(QStringLiteral("pic.") + QLatin1String(c.ext), bytes);
        const Picture fromFile = LoadFile(path);
        EXPECT_EQ(fromFile.errorNumber, 0) << c.ext;
        EXPECT_FALSE(fromFile.placeholder) << c.ext;
        ASSERT_EQ(fromFile.image.size(), QSize(20, 10)) << c.ext;
        if (QByteArray(c.format) == "ppm" || QByteArray(c.format) == "jpeg" || QByteArray(c.format) == "png"
            || QByteArray(c.format) == "bmp" || QByteArray(c.format) == "xpm")
            ExpectTwoColours(fromFile.image, QLatin1String(c.ext));
        const Picture fromBytes = globalImage::PictureFromPicArray(bytes, path);
        EXPECT_EQ(fromBytes.image.size(), QSize(20, 10)) << c.ext;
        EXPECT_EQ(fromBytes.errorNumber, 0) << c.ext;
    }
    // GIF, icon and cursor files made by ImageMagick.
    for (const char *name : {"sample.gif", "sample.ico", "sample.cur"}) {
        const Picture p = LoadFile(Fixture(QLatin1String(name)));
        EXPECT_FALSE(p.isNull()) << name;
        EXPECT_FALSE(p.placeholder) << name;
        ExpectTwoColours(p.image.convertToFormat(QImage::Format_RGB32), QLatin1String(name));
        const Picture b = globalImage::PictureFromPicArray(ReadAll(Fixture(QLatin1String(name))));
        EXPECT_FALSE(b.isNull()) << name;
    }
    // A path with blanks around it is trimmed.
    const QString path = Write(QStringLiteral("blank.bmp"), Encode(src, "bmp"));
    EXPECT_EQ(LoadFile(QStringLiteral("  ") + path + QStringLiteral(" ")).image.size(), QSize(20, 10));
}

TEST_F(PictureLoading, TypesOnlyFreeImageReads)
{
    ASSERT_TRUE(InfoImage::FreeImageAvailable()) << "libfreeimage3 is installed by scripts/deps.sh";
    for (const char *name : {"sample.tga", "sample.pcx", "sample.tif"}) {
        const Picture p = LoadFile(Fixture(QLatin1String(name)));
        EXPECT_EQ(p.errorNumber, 0) << name;
        EXPECT_FALSE(p.placeholder) << name;
        ASSERT_EQ(p.image.size(), QSize(20, 10)) << name;
        ExpectTwoColours(p.image, QLatin1String(name));
        // The same bytes in a box: detected by FreeImage from the contents.
        const Picture b = globalImage::PictureFromPicArray(ReadAll(Fixture(QLatin1String(name))));
        ASSERT_EQ(b.image.size(), QSize(20, 10)) << name;
        ExpectTwoColours(b.image, QLatin1String(name));
    }
}

// Bytes whose contents name no type a reader takes are read as the type of
// the file name they came from: given with them, or kept for them from an
// earlier call (the batch of a redraw decodes bytes alone).
TEST_F(PictureLoading, BytesWithoutASignatureAreReadAsTheirFileNameSays)
{
    ASSERT_TRUE(InfoImage::FreeImageAvailable()) << "libfreeimage3 is installed by scripts/deps.sh";
    struct Case
    {
        QByteArray bytes;
        const char *name;
        QSize size;
    } cases[] = {
        {rf::test::UncompressedTarga(12, 7, QColor(0, 255, 0)), "hoja.TGA", QSize(12, 7)},
        {rf::test::PhotoCd(), "foto.pcd", QSize(768, 512)},
    };
    const auto decoded = [](const Picture &p) { return !p.isNull() && !p.placeholder && p.errorNumber == 0; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        globalImage::ClearPictureCache();
        const rf::pictures::DecodeControl control = rf::pictures::DecodeControl::Current();
        // Alone, or with a name that names no picture type, they give no picture.
        EXPECT_FALSE(decoded(globalImage::PictureFromPicArray(c.bytes)));
        EXPECT_FALSE(decoded(globalImage::PictureFromPicArray(c.bytes, QStringLiteral("notas.txt"))));
        EXPECT_FALSE(decoded(rf::pictures::DecodeBoxPicture(c.bytes, control)));
        // With their file's name: the failure kept before is read again.
        const Picture named = globalImage::PictureFromPicArray(c.bytes, QString::fromLatin1(c.name));
        ASSERT_TRUE(decoded(named));
        EXPECT_EQ(named.image.size(), c.size);
        // A copy of the bytes, decoded alone as a batch does, finds the name.
        const QByteArray copy(c.bytes.constData(), c.bytes.size());
        const Picture alone = rf::pictures::DecodeBoxPicture(copy, control);
        ASSERT_TRUE(decoded(alone));
        EXPECT_EQ(alone.image, named.image);
    }
    // A green Targa is green.
    globalImage::ClearPictureCache();
    const Picture tga = globalImage::PictureFromPicArray(cases[0].bytes, QStringLiteral("hoja.tga"));
    EXPECT_EQ(tga.image.pixel(5, 3), qRgb(0, 255, 0));
    // Bytes a reader takes by their contents keep that type whatever the name.
    const Picture png = globalImage::PictureFromPicArray(Encode(TwoColours(), "png"), QStringLiteral("mal.pcd"));
    ExpectTwoColours(png.image, QStringLiteral("png named pcd"));
}

TEST_F(PictureLoading, WithoutFreeImageThoseTypesGiveThePlaceholder)
{
    FreeImageRuntime::instance().setLibraryName(QStringLiteral("libno-such-freeimage.so.3"));
    EXPECT_FALSE(InfoImage::FreeImageAvailable());
    EXPECT_TRUE(IsPlaceholder(LoadFile(Fixture("sample.tga"))));
    const Picture b = globalImage::PictureFromPicArray(ReadAll(Fixture("sample.pcx")));
    EXPECT_TRUE(IsPlaceholder(b));
    EXPECT_EQ(b.errorNumber, rf::pictures::kErrDllNotLoaded);
    // Qt's own types are not touched by its absence.
    const QString path = Write(QStringLiteral("still.png"), Encode(TwoColours(), "png"));
    EXPECT_EQ(LoadFile(path).image.size(), QSize(20, 10));
}

// The open-picture dialog's hint is shown only when the pictures that need
// FreeImage cannot be read: the installed library and the picture helper are
// found; either missing is "not usable".
TEST_F(PictureLoading, FreeImageIsUsableWithTheLibraryAndTheHelper)
{
    EXPECT_TRUE(InfoImage::FreeImageUsable());
    rf::pictures::SetPictureDecoderProgram(m_prog.filePath(QStringLiteral("no-such-helper")));
    EXPECT_FALSE(InfoImage::FreeImageUsable());
    rf::pictures::SetPictureDecoderProgram(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/ramifloxia-picdecode"));
    FreeImageRuntime::instance().setLibraryName(QStringLiteral("libno-such-freeimage.so.3"));
    EXPECT_FALSE(InfoImage::FreeImageUsable());
}

TEST_F(PictureLoading, DamagedBytesAndFiles)
{
    const QByteArray png = Encode(TwoColours(), "png");
    // Bytes nobody reads: the placeholder and error 481.
    const Picture cut = globalImage::PictureFromPicArray(png.left(20) + QByteArray(40, '\x7F'));
    EXPECT_TRUE(IsPlaceholder(cut));
    EXPECT_EQ(cut.errorNumber, rf::pictures::kErrInvalidPicture);
    // Bytes typed as a common type that the reader refuses: no picture, no error.
    const Picture bm = globalImage::PictureFromPicArray(QByteArray("BM", 2));
    EXPECT_TRUE(bm.isNull());
    EXPECT_EQ(bm.errorNumber, 0);
    const Picture jpg = globalImage::PictureFromPicArray(QByteArray("\xFF\xD8\xFF", 3) + QByteArray(100, '\x11'));
    EXPECT_TRUE(jpg.isNull());
    // Empty bytes: no picture and the loader's text for it.
    const Picture empty = globalImage::PictureFromPicArray(QByteArray());
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.errorText, QStringLiteral("You must pass a non-empty byte array to this function!"));

    // Damaged files: a common type the readers refuse gets the second
    // chance, then the placeholder; a FreeImage type gets error 481.
    EXPECT_TRUE(IsPlaceholder(LoadFile(Write(QStringLiteral("bad.jpg"), QByteArray(64, '\x01')))));
    const Picture badTga = LoadFile(Write(QStringLiteral("bad.tga"), QByteArray(5, '\x01')));
    EXPECT_TRUE(IsPlaceholder(badTga));
    EXPECT_EQ(badTga.errorNumber, rf::pictures::kErrInvalidPicture);
    // A Targa header claiming 60000 x 60000 pixels over a few bytes is
    // refused before anything that size is allocated.
    QByteArray huge("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x60\xEA\x60\xEA\x18\x20", 18);
    huge += QByteArray(30, '\0');
    const Picture hugeTga = LoadFile(Write(QStringLiteral("huge.tga"), huge));
    EXPECT_TRUE(IsPlaceholder(hugeTga));
    EXPECT_EQ(hugeTga.errorNumber, rf::pictures::kErrInvalidPicture);
    // Unknown extension, no extension.
    EXPECT_TRUE(IsPlaceholder(LoadFile(Write(QStringLiteral("pic.xyz"), png))));
    EXPECT_TRUE(IsPlaceholder(LoadFile(Write(QStringLiteral("noext"), png))));
}

TEST_F(PictureLoading, SizeFilter)
{
    const QByteArray png = Encode(TwoColours(), "png");
    const QString path = Write(QStringLiteral("small.png"), png);
    const double mb = double(png.size()) / 1024 / 1024;

    // Default: on, 20 MB.
    EXPECT_FALSE(LoadFile(path).placeholder);
    // A limit of exactly the file's size passes; anything smaller refuses.
    SS(QStringLiteral("advanced"), QStringLiteral("imagesizefiltermb"), QString::number(mb, 'g', 17));
    EXPECT_FALSE(LoadFile(path).placeholder);
    SS(QStringLiteral("advanced"), QStringLiteral("imagesizefiltermb"), QString::number(mb * 0.999, 'g', 17));
    EXPECT_TRUE(IsPlaceholder(LoadFile(path)));
    // Not a number: 0, every non-empty file refused.
    SS(QStringLiteral("advanced"), QStringLiteral("imagesizefiltermb"), QStringLiteral("abc"));
    EXPECT_TRUE(IsPlaceholder(LoadFile(path)));
    // A missing file is an error while the filter is on...
    const Picture missing = LoadFile(m_files.filePath(QStringLiteral("gone.png")));
    EXPECT_EQ(missing.errorNumber, rf::pictures::kErrFileNotFound);
    EXPECT_TRUE(IsPlaceholder(missing));
    // ... and the filter off loads whatever the size.
    SS(QStringLiteral("advanced"), QStringLiteral("imagesizefilter"), QStringLiteral("0"));
    EXPECT_FALSE(LoadFile(path).placeholder);
    EXPECT_TRUE(IsPlaceholder(LoadFile(m_files.filePath(QStringLiteral("gone.png")))));
}

TEST_F(PictureLoading, DocumentThumbnails)
{
    const QByteArray jpeg = Encode(TwoColours(), "jpeg", 95);
    const QString good = Write(QStringLiteral("doc.qzm"), "x");
    const QString none = Write(QStringLiteral("empty.qzm"), "x");
    const QString broken = Write(QStringLiteral("broken.qzm"), "x");
    const QString text = Write(QStringLiteral("text.qzm"), "x");
    struct Reader : rf::pictures::DocumentThumbnailReader
    {
        QString good, broken, text;
        QByteArray jpeg;
        bool IsBinary(const QString &p) const override { return p != text; }
        QByteArray GetThumbnailBits(const QString &p) const override
        {
            if (p == broken)
                throw std::runtime_error("not a document");
            return p == good ? jpeg : QByteArray();
        }
    } reader;
    reader.good = good;
    reader.broken = broken;
    reader.text = text;
    reader.jpeg = jpeg;
    // A reader for which no file is a document: every document is the
    // placeholder.
    EXPECT_TRUE(IsPlaceholder(LoadFile(good)));
    ExpectTwoColours(globalImage::LoadImageFile(good, reader).image, QStringLiteral("thumb"));
    const Picture noThumb = globalImage::LoadImageFile(none, reader);
    EXPECT_TRUE(noThumb.isNull());
    EXPECT_FALSE(noThumb.placeholder);
    EXPECT_TRUE(IsPlaceholder(globalImage::LoadImageFile(text, reader)));
    const Picture bad = globalImage::LoadImageFile(broken, reader);
    EXPECT_EQ(bad.errorNumber, rf::pictures::kErrDocument);
    EXPECT_TRUE(IsPlaceholder(bad));
}

TEST_F(PictureLoading, DecodedPicturesAreCachedByTheirBytes)
{
    const QByteArray png = Encode(TwoColours(), "png");
    const Picture a = globalImage::PictureFromPicArray(png);
    EXPECT_EQ(globalImage::PictureCacheEntries(), 1);
    // The same buffer, and an equal copy in another buffer: no new decoding.
    const Picture b = globalImage::PictureFromPicArray(png);
    QByteArray copy(png.constData(), png.size());
    ASSERT_NE(copy.constData(), png.constData());
    const Picture c = globalImage::PictureFromPicArray(copy);
    EXPECT_EQ(a.image.cacheKey(), b.image.cacheKey());
    EXPECT_EQ(a.image.cacheKey(), c.image.cacheKey());
    EXPECT_EQ(globalImage::PictureCacheEntries(), 1);
    // Changing the bytes in place detaches them: the new contents decode anew.
    QByteArray changed = png;
    const QByteArray other = Encode(QImage(7, 3, QImage::Format_RGB32), "png");
    changed.replace(0, changed.size(), other);
    EXPECT_EQ(globalImage::PictureFromPicArray(changed).image.size(), QSize(7, 3));
    EXPECT_EQ(globalImage::PictureFromPicArray(png).image.size(), QSize(20, 10));
    // Failures are kept too, with their error.
    const QByteArray junk(80, '\x7F');
    EXPECT_EQ(globalImage::PictureFromPicArray(junk).errorNumber, rf::pictures::kErrInvalidPicture);
    EXPECT_EQ(globalImage::PictureFromPicArray(junk).errorNumber, rf::pictures::kErrInvalidPicture);
    EXPECT_EQ(globalImage::PictureCacheEntries(), 3);
    globalImage::ClearPictureCache();
    EXPECT_EQ(globalImage::PictureCacheEntries(), 0);
    EXPECT_EQ(globalImage::PictureCacheBytes(), 0);
}

// A picture's identity follows its bytes, not their buffer: equal bytes in
// another buffer have the same one, a write to shared bytes detaches them
// and gives another, and so does other bytes of the same length. Each
// owned buffer is known once, while someone else holds it.
TEST_F(PictureLoading, PictureIdentityIsMadeOncePerBuffer)
{
    using rf::pictures::IdentifyPicture;
    rf::pictures::ForgetUnusedPictureBuffers();
    const int known = rf::pictures::KnownPictureBuffers();
    const QByteArray png = Encode(TwoColours(), "png");
    const rf::pictures::PictureId id = IdentifyPicture(png);
    EXPECT_EQ(id.size, png.size());
    EXPECT_EQ(IdentifyPicture(png), id);
    EXPECT_EQ(rf::pictures::KnownPictureBuffers(), known + 1);
    const QByteArray copy(png.constData(), png.size());
    EXPECT_EQ(IdentifyPicture(copy), id);
    // Raw data is hashed each time and not kept.
    EXPECT_EQ(IdentifyPicture(QByteArray::fromRawData(png.constData(), png.size())), id);
    EXPECT_EQ(rf::pictures::KnownPictureBuffers(), known + 2);

    QByteArray changed = png;
    changed[changed.size() - 1] = char(changed[changed.size() - 1] ^ 1);
    EXPECT_NE(changed.constData(), png.constData());
    EXPECT_FALSE(IdentifyPicture(changed) == id);
    // A buffer asked for once and then written to in place, while only the
    // record and its owner hold it: the write detaches it too.
    QByteArray own(png.constData(), png.size());
    EXPECT_EQ(IdentifyPicture(own), id);
    own[0] = char(own[0] ^ 1);
    EXPECT_FALSE(IdentifyPicture(own) == id);
    EXPECT_EQ(IdentifyPicture(png), id);

    // Buffers nobody else holds are let go of.
    {
        const QByteArray gone(png.constData(), png.size());
        EXPECT_EQ(IdentifyPicture(gone), id);
    }
    rf::pictures::ForgetUnusedPictureBuffers();
    EXPECT_EQ(rf::pictures::KnownPictureBuffers(), known + 4); // png, copy, changed, own
}

// Twenty pictures of 8 MB, more than the 128 MB the cache keeps of pictures
// no page asked for: those the page draws whole all stay, whatever their
// size, and are let go of once the page asks for others; without them the
// cache keeps to its bound, the oldest going first. (A page of twenty large boxes lost
// the pictures of its first boxes and drew them blank until they were
// decoded again.)
TEST_F(PictureLoading, PicturesThePageDrawsWholeStayCached)
{
    constexpr int kPictures = 20;
    QList<QByteArray> bytes;
    for (int i = 0; i < kPictures; ++i)
        bytes << QByteArray(64, char('a' + i));
    Picture big;
    big.image = QImage(1448, 1448, QImage::Format_ARGB32);
    ASSERT_GT(big.image.sizeInBytes() * kPictures, qint64(128) << 20);
    const auto cached = [&] {
        int n = 0;
        for (const QByteArray &b : bytes)
            n += globalImage::IsPictureCached(b) ? 1 : 0;
        return n;
    };

    globalImage::WantPicturesWhole(bytes);
    for (const QByteArray &b : bytes)
        globalImage::CachePicture(b, big);
    EXPECT_EQ(cached(), kPictures);

    // Asked for no more: the cache comes back within its bound at the next
    // picture, the oldest going first.
    globalImage::WantPicturesWhole({});
    globalImage::CachePicture(QByteArray(64, 'z'), big);
    EXPECT_LE(globalImage::PictureCacheBytes(), qint64(128) << 20);
    EXPECT_LT(cached(), kPictures);
    EXPECT_TRUE(globalImage::IsPictureCached(bytes.last()));
    EXPECT_FALSE(globalImage::IsPictureCached(bytes.first()));
    globalImage::ClearPictureCache();
}
