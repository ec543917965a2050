/*
 * Checks how a document's preview picture is sized, encoded, saved and read back. Size and quality
 * come from stored settings, which are shared state, so a guard sets them for a test and clears
 * them afterwards. Saving a document draws the picture through the FakeWindow's callback; the
 * bytes are then read from the file and decoded again to check them. Cached previews take a
 * separate path: they are bitmaps whose names are made from the document's own path.
 */
#include "docfile/thumbnails.h"

#include "tests/docfile/docfile_test_util.h"
#include "tests/support/scoped_global.h"

#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rf;
using namespace rf::test;

namespace {

// The text of the JPEG comment segment (FF FE), empty when there is none.
QByteArray JpegComment(const QByteArray &jpeg)
{
    // Starts past the two-byte start marker (FF D8), which has no length field.
    qsizetype i = 2;
    while (i + 4 <= jpeg.size() && quint8(jpeg[i]) == 0xFF) {
        const int marker = quint8(jpeg[i + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. A 20-character
        // comment has length 22: the text starts at i + 4, and the next segment is 24 bytes on.
        const int len = (quint8(jpeg[i + 2]) << 8) | quint8(jpeg[i + 3]);
        if (marker == 0xFE)
            return jpeg.mid(i + 4, len - 2);
        // Compressed picture data follows the scan header (FF DA) without segment lengths, so the
        // walk cannot go on.
        if (marker == 0xDA)
            break;
        i += 2 + len;
    }
    return {};
}

// The destructor stores empty strings rather than the earlier values, so a guard inside another
// one's scope would leave the outer one's settings cleared.
struct ThumbSettingsGuard
{
    ThumbSettingsGuard(const QString &q, const QString &w, const QString &h)
    {
        SS("advanced", "thqual", q);
        SS("advanced", "thwidth", w);
        SS("advanced", "thheight", h);
    }
    ~ThumbSettingsGuard()
    {
        SS("advanced", "thqual", QString());
        SS("advanced", "thwidth", QString());
        SS("advanced", "thheight", QString());
    }
};

}  // namespace

TEST(Thumbnails, SizeFollowsSettingsOrThePage)
{
    struct Case
    {
        const char *w;
        const char *h;
        QSize want;
    };
    // An empty, zero or unreadable side falls back to the page at 15 twips a pixel: 8535 / 15 =
    // 569 and 7095 / 15 = 473. A fraction is cut, so "80.5" gives 80.
    for (const Case &c : {Case{"", "", QSize(569, 473)}, Case{"0", "0", QSize(569, 473)},
                          Case{"160", "0", QSize(160, 473)}, Case{"160", "120", QSize(160, 120)},
                          Case{"abc", "", QSize(569, 473)}, Case{"80.5", "", QSize(80, 473)},
                          // Each side beyond the limit is kept to it on its own.
                          Case{"9000", "0", QSize(kMaxThumbnailSide, 473)},
                          Case{"0", "70000", QSize(569, kMaxThumbnailSide)},
                          Case{"5000", "4097", QSize(kMaxThumbnailSide, kMaxThumbnailSide)}}) {
        // The guard needs a name: an unnamed temporary would clear the settings again before the
        // next line reads them.
        ThumbSettingsGuard g("", QString::fromLatin1(c.w), QString::fromLatin1(c.h));
        EXPECT_EQ(ThumbnailSize(ReadThumbnailSettings(), 8535, 7095), c.want) << c.w << " " << c.h;
    }
    // A fresh install (nothing set) has a quality too.
    ThumbSettingsGuard g("", "", "");
    EXPECT_EQ(ReadThumbnailSettings().quality, 75);
    // Halves to even on the page side: 7.5 pixels -> 8, 8.5 -> 8.
    EXPECT_EQ(ThumbnailSize({75, 0, 0}, 112.5f, 127.5f), QSize(8, 8));
    // A page larger than the limit at 15 twips a pixel, and an empty one.
    EXPECT_EQ(ThumbnailSize({75, 0, 0}, 240000, 7095), QSize(kMaxThumbnailSide, 473));
    // Each side is at least one pixel, because EncodeThumbnail gives nothing for a size with a
    // zero side.
    EXPECT_EQ(ThumbnailSize({75, 0, 0}, 0, 0), QSize(1, 1));
}

TEST(Thumbnails, SavedThumbnailIsAJpegWithItsComment)
{
    // Only the width is set, so the height still comes from the page and the picture is 160 by
    // 473, out of proportion.
    ThumbSettingsGuard g("60", "160", "0");
    QTemporaryDir dir;
    Document doc;
    MakeRichDocument(doc, 3);
    doc.SetContSize(8535, 7095);
    FakeWindow win(doc);
    const QString path = dir.filePath("t.qzm");
    const int levelBefore = doc.NivelUndo;
    ASSERT_TRUE(GuardarEsquema(doc, path, true, win.Thumb()));
    // Making the thumbnail redraws (without grid) and records a snapshot.
    EXPECT_EQ(win.numOpts, QList<int>{0});
    EXPECT_EQ(doc.NivelUndo, levelBefore + 1);

    const QByteArray bits = GetThumbnailBits(path);
    ASSERT_FALSE(bits.isEmpty());
    EXPECT_EQ(JpegComment(bits), "ramifloxia-thumbnail");
    QImage img;
    ASSERT_TRUE(img.loadFromData(bits, "JPEG"));
    EXPECT_EQ(img.size(), QSize(160, 473));
    const QImage std = GetStdThumbnail(path);
    EXPECT_EQ(std.size(), QSize(160, 473));
    // The page colour of the flattened page is what the thumbnail shows.
    const QColor c = std.pixelColor(80, 300);
    // JPEG loses some precision, so each channel may be off by up to 8.
    EXPECT_NEAR(c.red(), 250, 8);
    EXPECT_NEAR(c.green(), 240, 8);
    EXPECT_NEAR(c.blue(), 200, 8);

    // An independent reader agrees.
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    // Without djpeg on the machine this check is skipped and the test can still pass.
    if (!djpeg.isEmpty()) {
        const QString jpg = dir.filePath("t.jpg");
        WriteBytes(jpg, bits);
        QProcess p;
        p.start(djpeg, {"-pnm", jpg});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        // P6 is the binary colour form of PNM, so the header confirms colour as well as size.
        EXPECT_TRUE(p.readAllStandardOutput().startsWith("P6\n160 473\n"));
    }
}

TEST(Thumbnails, QualityOutsideTheRangeIsTheEncodersOwn)
{
    // The highest channel values are 234, 232 and 204, so none wraps past 255, and the varied
    // pixels let a change of quality show in the bytes.
    QImage page(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            page.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    const QByteArray q75 = EncodeThumbnail(page, page.size(), 75);
    ASSERT_FALSE(q75.isEmpty());
    EXPECT_EQ(EncodeThumbnail(page, page.size(), 0), q75);
    EXPECT_EQ(EncodeThumbnail(page, page.size(), 150), q75);
    EXPECT_NE(EncodeThumbnail(page, page.size(), 20), q75);
    EXPECT_TRUE(EncodeThumbnail(QImage(), QSize(10, 10), 75).isEmpty());
    EXPECT_TRUE(EncodeThumbnail(page, QSize(0, 10), 75).isEmpty());
}

TEST(Thumbnails, DocumentsWithoutThumbnailGiveNothing)
{
    QTemporaryDir dir;
    Document doc;
    doc.ResetDefault();
    const QString path = dir.filePath("snap.qzm");
    ASSERT_TRUE(GuardarEsquema(doc, path, false, {}));
    EXPECT_TRUE(GetThumbnailBits(path).isEmpty());
    EXPECT_TRUE(GetStdThumbnail(path).isNull());
    // Not a document, missing, or a "thumb" that is no picture.
    WriteBytes(dir.filePath("x.qzm"), "Ramifloxia2\r\n");
    EXPECT_TRUE(GetThumbnailBits(dir.filePath("x.qzm")).isEmpty());
    EXPECT_TRUE(GetThumbnailBits(dir.filePath("none.qzm")).isEmpty());
    PropertyBag bag;
    ASSERT_TRUE(DiagramBag(doc, nullptr, &bag));
    bag.WriteProperty("thumb", QByteArray("not a jpeg"));
    WriteBytes(dir.filePath("bad.qzm"), FrameDiagram(bag));
    // The stored bytes come back undecoded; only GetStdThumbnail decodes them, and it gives a null
    // image here.
    EXPECT_EQ(GetThumbnailBits(dir.filePath("bad.qzm")), "not a jpeg");
    EXPECT_TRUE(GetStdThumbnail(dir.filePath("bad.qzm")).isNull());
}

TEST(Thumbnails, PreviewCacheNamesAndPictures)
{
    // The cache lives in the program folder: one of this test's own.
    QTemporaryDir program;
    // Must be set before the first cache path is asked for and stay alive to the end of the test.
    const auto programDir = rf::test::ScopedEnv("RAMIFLOXIA_PROGRAM_DIR", program.path().toLocal8Bit());
    const QString folder = PreviewCacheFolder();
    EXPECT_TRUE(folder.endsWith("Miniaturas"));
    // A colon becomes "$%" and either slash "%$", so "C:\" turns into "C$%%$".
    EXPECT_EQ(PreviewCachePath("C:\\Docs\\a.qzm"), folder + "/C$%%$Docs%$a.qzm.thm");
    EXPECT_EQ(PreviewCachePath("D:\\x\\y.qzm"), folder + "/D$%%$x%$y.qzm.thm");
    EXPECT_EQ(PreviewCachePath("/home/ana/plan.qzm"), folder + "/%$home%$ana%$plan.qzm.thm");

    Document doc;
    MakeRichDocument(doc, 2);
    FakeWindow win(doc);
    win.recordUndo = false;
    // Only the path: nothing is drawn.
    EXPECT_EQ(GenerarMiniatura(doc, "/docs/q.qzm", true, win.Flatten()), PreviewCachePath("/docs/q.qzm"));
    EXPECT_EQ(win.redraws, 0);
    bool ok = false;
    // With false the picture is written and the returned path is empty, so success is told only
    // through ok.
    EXPECT_TRUE(GenerarMiniatura(doc, "/docs/q.qzm", false, win.Flatten(), &ok).isEmpty());
    EXPECT_TRUE(ok);
    QImageReader reader(PreviewCachePath("/docs/q.qzm"));
    // The ".thm" suffix names no picture format, so the reader has to look at the content.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "bmp");
    EXPECT_EQ(reader.read().size(), QSize(120, 90));
    QFile::remove(PreviewCachePath("/docs/q.qzm"));
}

TEST(Thumbnails, FileNameOfAPath)
{
    EXPECT_EQ(ObtenerNombreFichero("plan.qzm"), "plan.qzm");
    // The name is what follows the last slash of either kind: nothing after a trailing one, the
    // whole text when there is none.
    EXPECT_EQ(ObtenerNombreFichero("C:\\a\\"), "");
    EXPECT_EQ(ObtenerNombreFichero("C:\\a\\b.qzm"), "b.qzm");
    EXPECT_EQ(ObtenerNombreFichero("/home/a/b.qzm"), "b.qzm");
}
