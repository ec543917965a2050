/*
 * Checks the export code from outside: encoded bitmaps are compared with a byte layout worked out
 * here, read back through Qt's decoder and, where installed, ImageMagick. Generated pictures go
 * through EncodeBmp in memory or WriteBmpFile on disk, and the two routes must give identical
 * bytes. The remaining tests pin the export menu table, the small text routines and the text-fit
 * measurement. Each test builds its own data and temporary folder, so they can run in any order.
 */
#include "export/bitmap_export.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rf;

namespace {

// Each channel depends differently on the position, so flipped rows, swapped axes or exchanged
// colours change the result. Pixel (1, 2), for example, is red 37, green 106, blue 2.
QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, (x * y) & 0xFF));
    return img;
}

// Reads four bytes, lowest first. Each goes through quint8 because a plain char of 0x80 or more
// could be negative and would spill sign bits into the higher bytes. The caller must make sure
// that at + 3 lies inside the array.
quint32 U32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

}  // namespace

TEST(BitmapExport, BmpHeaderAndPixelsReadBack)
{
    // Widths that need 0, 1, 2 and 3 bytes of row padding.
    for (int w : {4, 5, 6, 7}) {
        const QImage img = Pattern(w, 3);
        const QByteArray bmp = EncodeBmp(img);
        // Three bytes a pixel, rounded up to a multiple of four: width 5 gives 15 bytes, so (15 +
        // 3) / 4 * 4 = 16.
        const int stride = (w * 3 + 3) / 4 * 4;
        // This has to be an ASSERT, as the lines below index fixed offsets. The 54 bytes are the
        // 14-byte file header and the 40-byte information header.
        ASSERT_EQ(bmp.size(), 54 + stride * 3) << w;
        EXPECT_TRUE(bmp.startsWith("BM"));
        EXPECT_EQ(U32(bmp, 2), quint32(bmp.size()));
        EXPECT_EQ(U32(bmp, 10), 54u);
        EXPECT_EQ(U32(bmp, 14), 40u);
        EXPECT_EQ(U32(bmp, 18), quint32(w));
        // In a BMP a positive height means that the rows are stored bottom-up, which the pixel
        // checks below rely on.
        EXPECT_EQ(U32(bmp, 22), 3u);
        EXPECT_EQ(quint8(bmp[28]), 24);
        // Bottom-up, blue first: the first stored pixel is the bottom-left one.
        const QRgb bl = img.pixel(0, 2);
        EXPECT_EQ(quint8(bmp[54]), qBlue(bl));
        EXPECT_EQ(quint8(bmp[55]), qGreen(bl));
        EXPECT_EQ(quint8(bmp[56]), qRed(bl));
        QImage back;
        // Qt's decoder knows nothing of the encoder, so it also catches errors in header fields
        // that are not checked one by one.
        ASSERT_TRUE(back.loadFromData(bmp, "BMP")) << w;
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), img) << w;
    }
    EXPECT_TRUE(EncodeBmp(QImage()).isEmpty());
}

TEST(BitmapExport, WrittenFileIsABmpForOtherReaders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pagina.jpg");  // the extension does not matter
    QString error;
    ASSERT_TRUE(WriteBmpFile(path, Pattern(33, 17), &error)) << error.toStdString();
    QImageReader reader(path);
    // Makes the reader go by the leading bytes; otherwise the .jpg suffix would influence the
    // choice of decoder.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "bmp");
    EXPECT_EQ(reader.read().size(), QSize(33, 17));

    const QString identify = QStandardPaths::findExecutable("identify");
    // The skip comes after the Qt checks, so those still count on a machine without the tool.
    if (identify.isEmpty())
        GTEST_SKIP() << "ImageMagick identify is not installed";
    QProcess p;
    p.start(identify, {"-format", "%m %w %h %z", path});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // The last number is the depth of one channel, hence 8 and not 24.
    EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), "BMP3 33 17 8");
}

TEST(BitmapExport, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.bmp");
    ASSERT_TRUE(WriteBmpFile(path, Pattern(4, 4)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed here so that the second open goes by name again and sees whatever file is then at
    // that path.
    f.close();
    QString error;
    EXPECT_FALSE(WriteBmpFile(path, QImage(), &error));
    EXPECT_FALSE(error.isEmpty());
    // A different path whose folder does not exist: the write must report failure instead of
    // creating the folders.
    EXPECT_FALSE(WriteBmpFile(dir.filePath("no/such/folder/x.bmp"), Pattern(4, 4), &error));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(BitmapExport, MenuTable)
{
    const auto table = ExportMenuTable();
    QStringList names;
    for (const ExportMenuEntry &e : table)
        names << QString::fromLatin1(e.name);
    // Fixes the order as well as the names, because the checks at the end address entries by
    // position: 4 is mCLP, 5 mCLPWMF, 7 mJPG.
    EXPECT_EQ(names, (QStringList{"mGuardar", "mExportar", "mHTML", "mBMP", "mCLP", "mCLPWMF", "mGIF", "mJPG",
                                  "mExportarWord"}));
    struct Want
    {
        const char *name;
        int tipo;
        const char *key;
        int icon;
    };
    for (const Want &w : {Want{"mGuardar", 0, "m4", 3}, Want{"mHTML", 1, "m5", 19}, Want{"mBMP", 2, "m1", 21},
                          Want{"mGIF", 3, "m3", 22}, Want{"mJPG", 5, "m6", 20}}) {
        // Looked up by text with qstrcmp, since == on two C strings would compare addresses.
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const ExportMenuEntry &e) { return qstrcmp(e.name, w.name) == 0; });
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->tipo, w.tipo) << w.name;
        EXPECT_STREQ(it->captionKey, w.key);
        EXPECT_EQ(it->icon, w.icon) << w.name;
    }
    EXPECT_EQ(table[0].action, ExportAction::SaveDialog);
    EXPECT_STREQ(table[0].shortcut, "Ctrl+G");
    EXPECT_EQ(table[7].action, ExportAction::SaveDialogModeless);  // JPEG shows the dialog first
    EXPECT_STREQ(table[4].clipboardMode, "clipboard_bmp");
    EXPECT_TRUE(table[4].enabled);
    EXPECT_STREQ(table[5].clipboardMode, "clipboard_wmf");
    EXPECT_FALSE(table[5].enabled);  // disabled at design time
    EXPECT_TRUE(table[8].separatorBefore);
    EXPECT_EQ(table[8].action, ExportAction::WordExport);
    EXPECT_EQ(QString::fromUtf8(table[2].caption), QStringLiteral("Página web (*.html)"));
}

TEST(BitmapExport, TextRoutines)
{
    // The result keeps its final separator, either kind of slash counts, and a bare file name
    // gives an empty path.
    EXPECT_EQ(ObtenerRuta("C:\\docs\\a\\b.qzm"), "C:\\docs\\a\\");
    EXPECT_EQ(ObtenerRuta("/home/ana/b.html"), "/home/ana/");
    EXPECT_EQ(ObtenerRuta("b.html"), "");

    struct Pal
    {
        const char *text;
        int index;
        const char *want;
    };
    // The index acts as a character position counted from 1. From there the next space is sought,
    // and the result runs from it up to the space after. Position 4 is itself a space and gives "
    // dos"; from 5 the next space is the one before "tres", with none after it, so the answer is
    // "x".
    for (const Pal &c : {Pal{"uno dos tres", 1, " dos"}, Pal{"uno dos tres", 4, " dos"},
                         Pal{"uno dos tres", 5, "x"}, Pal{"palabra", 1, "x"}, Pal{"a  b", 1, " "},
                         Pal{"", 1, "x"}, Pal{"uno dos tres", 99, "x"}}) {
        EXPECT_EQ(ObtenerPal(QString::fromLatin1(c.text), c.index), QString::fromLatin1(c.want))
            << c.text << " " << c.index;
    }
    EXPECT_EQ(SD("a  b"), "a b");
    EXPECT_EQ(SD("a   b"), "a  b");
    // Pairs are replaced in a single pass without looking at the result again: four spaces are two
    // pairs and leave two, three are a pair and a single and also leave two.
    EXPECT_EQ(SD("a    b"), "a  b");
    EXPECT_EQ(SD("sin"), "sin");
}

TEST(BitmapExport, CabeTextoMeasuresInTheControlsFont)
{
    QFont windowFont(QStringLiteral("DejaVu Sans"), 8);
    BoxData box;
    box.FontName = QStringLiteral("DejaVu Sans");
    box.FontSize = 12;
    box.FontBold = true;
    box.Caption = QStringLiteral("Texto de prueba");
    box.Width = 100000;
    EXPECT_TRUE(CabeTexto(windowFont, box));
    EXPECT_TRUE(windowFont.bold());  // the window keeps the box's font
    EXPECT_EQ(windowFont.pointSizeF(), 12.0);
    box.Width = 150;
    EXPECT_FALSE(CabeTexto(windowFont, box));
    // The widest line counts.
    box.Caption = QStringLiteral("a\r\nb");
    box.Width = 600;
    EXPECT_TRUE(CabeTexto(windowFont, box));
}

TEST(BitmapExport, ThePagePictureGivesTheBytesOfItsConvertedCopy)
{
    // The page (32 bits, no alpha) is written without a converted copy; the
    // bytes are those of the same picture in another format, for every row
    // padding.
    for (int w : {4, 5, 6, 7}) {
        const QImage page = Pattern(w, 3);
        EXPECT_EQ(EncodeBmp(page), EncodeBmp(page.convertToFormat(QImage::Format_RGB888))) << w;
        EXPECT_EQ(EncodeBmp(page), EncodeBmp(page.convertToFormat(QImage::Format_ARGB32))) << w;
    }
}

TEST(BitmapExport, TheFileWrittenInBandsHoldsTheEncodedBytes)
{
    // The file is written a band of rows at a time: pictures of several
    // bands (one more row than fills whole bands, too), every row padding,
    // the page format and a converted one give a file of exactly the bytes
    // of the picture encoded whole.
    QTemporaryDir dir;
    // The widths need 0, 1, 2 and 3 padding bytes in turn: 1001 pixels take 3003 bytes in a row of
    // 3004.
    for (const QSize s : {QSize(1000, 1050), QSize(1001, 700), QSize(1002, 350), QSize(1003, 1)}) {
        const QImage page = Pattern(s.width(), s.height());
        for (const QImage &img : {page, page.convertToFormat(QImage::Format_ARGB32)}) {
            // The same name is reused while the pictures get smaller, so bytes left over from the
            // previous file would show in the size check.
            const QString path = dir.filePath(QStringLiteral("banda.bmp"));
            QString error;
            ASSERT_TRUE(WriteBmpFile(path, img, &error)) << error.toStdString();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_EQ(bytes.size(), 54 + (s.width() * 3 + 3) / 4 * 4 * s.height()) << s.width();
            // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
            EXPECT_TRUE(bytes == EncodeBmp(img)) << s.width() << "x" << s.height();
            // Row padding is zero bytes.
            const int stride = (s.width() * 3 + 3) / 4 * 4;
            bool zeros = true;
            for (int y = 0; y < s.height(); ++y)
                for (int x = s.width() * 3; x < stride; ++x)
                    zeros = zeros && bytes[54 + y * stride + x] == '\0';
            EXPECT_TRUE(zeros) << s.width();
        }
    }
}
