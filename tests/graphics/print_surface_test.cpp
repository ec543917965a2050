// The printer surface: fit-to-paper scaling on a PDF writer and on images,
// pen widths, scaled polygons, text in points; the PDF is read back with
// Ghostscript where it is installed.
#include "graphics/print_surface.h"

#include "graphics/cont.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kBlue = 0xFF0000;

// A PDF page of 8 x 11 inches at 600 dots an inch without margins: a
// printable area of 4800 x 6600 device pixels.
std::unique_ptr<QPdfWriter> Pdf(const QString &path)
{
    auto w = std::make_unique<QPdfWriter>(path);
    w->setResolution(600);
    w->setPageLayout(QPageLayout(QPageSize(QSizeF(8, 11), QPageSize::Inch), QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0)));
    return w;
}

QRect Ink(const QImage &img, QRgb bg = qRgb(255, 255, 255))
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF))
                r |= QRect(x, y, 1, 1);
    return r;
}

class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString File(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

struct FitCase
{
    float w, h;       // page, twips
    float api;        // expected device pixels per screen pixel
};

TEST_F(PrintTest, PageFitsThePaperOnBothSides)
{
    const FitCase cases[] = {
        {8535, 7095, 8.435852f},   // wide: by the width (15 x 4800 / 8535)
        {7095, 8535, 10.14799f},   // tall, but the width would not fit by height
        {10000, 10000, 7.2f},      // square: the width limits on portrait paper
        {20000, 7095, 3.6f},
        {8535, 20000, 4.95f},      // tall and narrow: by the height
    };
    for (const FitCase &c : cases) {
        auto pdf = Pdf(File("fit.pdf"));
        rf::clsPrint p(pdf.get(), QSizeF(c.w, c.h));
        ASSERT_EQ(pdf->width(), 4800);
        ASSERT_EQ(pdf->height(), 6600);
        EXPECT_FLOAT_EQ(p.api_x(), 0.0f);  // nothing before UpdateUnits
        p.UpdateUnits();
        EXPECT_NEAR(p.api_x(), c.api, 2e-5) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(p.vb_x(), float(15.0 / double(p.api_x())));
        EXPECT_FLOAT_EQ(p.vb_y(), p.vb_x());
        // Nothing of the page falls off the paper.
        EXPECT_LE(c.w / p.vb_x(), 4800.5f);
        EXPECT_LE(c.h / p.vb_y(), 6600.5f);
        EXPECT_FLOAT_EQ(p.ScaleWidth(), c.w);
        EXPECT_FLOAT_EQ(p.ScaleHeight(), c.h);
    }
}

TEST_F(PrintTest, WorkedExampleOfTheWidePage)
{
    auto pdf = Pdf(File("wide.pdf"));
    rf::clsPrint p(pdf.get(), QSizeF(8535, 7095));
    p.UpdateUnits();
    EXPECT_FLOAT_EQ(p.api_x(), 8.435852f);
    EXPECT_NEAR(p.vb_x(), 1.778125f, 1e-6);
    EXPECT_NEAR(8535 / p.vb_x(), 4800, 0.01);
    EXPECT_NEAR(7095 / p.vb_y(), 3990, 1);

    const int cases[][3] = {{1, 8, 1}, {2, 17, 2}, {3, 25, 3}};  // written, device pen, read
    for (const auto &c : cases) {
        p.setDrawWidth(c[0]);
        EXPECT_EQ(p.DevicePenWidth(), c[1]);
        EXPECT_EQ(p.DrawWidth(), c[2]);
    }
    p.setDrawWidth(0);
    p.setDrawWidth(-2);
    EXPECT_EQ(p.DevicePenWidth(), 25);
}

TEST_F(PrintTest, ThinPenStaysOnePixel)
{
    QImage img(240, 240, QImage::Format_RGB32);
    rf::clsPrint p(&img, QSizeF(7200, 7200));
    p.UpdateUnits();
    EXPECT_FLOAT_EQ(p.api_x(), 0.5f);
    p.setDrawWidth(1);
    EXPECT_EQ(p.DevicePenWidth(), 1);
    p.setDrawWidth(3);
    EXPECT_EQ(p.DevicePenWidth(), 2);  // 1.5 rounds to even
}

TEST_F(PrintTest, DrawsScaledOnAnImage)
{
    QImage img(480, 660, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        rf::clsPrint p(&img, QSizeF(8535, 7095));
        p.UpdateUnits();
        EXPECT_NEAR(p.api_x(), 0.8435852f, 1e-6);
        p.DLine(4267.5f, 0, 4267.5f, 7095, 0x0000FF);
        EXPECT_NEAR(p.CurrentX(), 4267.5f, 0.01);
        EXPECT_NEAR(p.CurrentY(), 7095, 0.01);
    }
    const QRect line = Ink(img);
    EXPECT_NEAR(line.left(), 240, 1);
    EXPECT_NEAR(line.right(), 240, 1);
    EXPECT_EQ(line.top(), 0);
    EXPECT_NEAR(line.bottom(), 399, 1);

    img.fill(Qt::white);
    {
        rf::clsPrint p(&img, QSizeF(8535, 7095));
        p.UpdateUnits();
        p.DLine(0, 0, 8535, 7095, kBlue, QStringLiteral("BF"));
        p.setFillStyle(0);
        p.setFillColor(0x00FF00);
        p.DCircle(4267.5f, 3547.5f, 1500, 0x000000);  // radius 84 device pixels
    }
    const QRect all = Ink(img);
    EXPECT_EQ(all.left(), 0);
    EXPECT_EQ(all.top(), 0);
    EXPECT_NEAR(all.right(), 479, 1);
    EXPECT_NEAR(all.bottom(), 399, 1);
    EXPECT_EQ(img.pixel(240, 200), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(240 + 80, 200), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(240 + 90, 200), qRgb(0, 0, 255));
}

TEST_F(PrintTest, PolygonPointsAreScaledInPlace)
{
    QImage img(480, 660, QImage::Format_RGB32);
    img.fill(Qt::white);
    std::vector<int32_t> pts = {100, 100, 200, 100, 200, 200, 100, 200};
    {
        rf::clsPrint p(&img, QSizeF(8535, 7095));
        p.UpdateUnits();
        p.DPolygon(pts, 4, kBlue);
    }
    // x 0.8435852: 84.36 -> 84, 168.72 -> 169.
    EXPECT_EQ(pts, (std::vector<int32_t>{84, 84, 169, 84, 169, 169, 84, 169}));
    const QRect ink = Ink(img);
    EXPECT_NEAR(ink.left(), 84, 1);
    EXPECT_NEAR(ink.right(), 168, 1);
    EXPECT_EQ(img.pixel(120, 120), qRgb(0, 0, 255));
}

TEST_F(PrintTest, TextKeepsItsSizeInPoints)
{
    QImage screen(100, 100, QImage::Format_RGB32);
    rf::clsCont cont(&screen);
    cont.setFontName(QStringLiteral("DejaVu Sans"));
    cont.setFontSize(12);
    const float screenWidth = cont.TextWidth(QStringLiteral("Caption text"));

    auto pdf = Pdf(File("text.pdf"));
    rf::clsPrint p(pdf.get(), QSizeF(8535, 7095));
    p.UpdateUnits();
    p.setFontName(QStringLiteral("DejaVu Sans"));
    p.setFontSize(12);
    // 600 / 96 device pixels per screen pixel of text, api_x per screen
    // pixel of geometry: the text takes 6.25 / api_x of its screen width in
    // page units.
    EXPECT_NEAR(p.TextWidth(QStringLiteral("Caption text")) / screenWidth, 6.25 / p.api_x(), 0.04);
    const float lh = p.TextHeight(QStringLiteral("A"));
    p.setCurrentX(1500);
    p.setCurrentY(1500);
    EXPECT_NEAR(p.CurrentX(), 1500, 0.01);
    p.DPrint(QStringLiteral("A"));
    EXPECT_FLOAT_EQ(p.CurrentX(), 0);
    EXPECT_NEAR(p.CurrentY(), 1500 + lh, 0.05);
}

TEST_F(PrintTest, PrintQualityIsRecordedOnce)
{
    auto pdf = Pdf(File("q.pdf"));
    rf::clsPrint p(pdf.get(), QSizeF(8535, 7095));
    bool isPF = true;
    int32_t qual = 0;
    p.BindPrintQuality(&isPF, &qual);
    p.UpdateUnits();
    EXPECT_FALSE(isPF);
    EXPECT_EQ(qual, 600);
    qual = 1;
    p.UpdateUnits();
    EXPECT_EQ(qual, 1);
}

TEST_F(PrintTest, OneJobPerSurface)
{
    QImage img(10, 10, QImage::Format_RGB32);
    rf::clsPrint p(&img, QSizeF(150, 150));
    EXPECT_EQ(p.ClassName(), QStringLiteral("clsPrint"));
    EXPECT_THROW(rf::clsPrint(&img, QSizeF(150, 150)), rf::SurfaceError);  // device busy
    p.EndJob();
    EXPECT_THROW(p.DLine(0, 0, 15, 15, 0), rf::SurfaceError);
    rf::clsPrint again(&img, QSizeF(150, 150));  // the next job
    again.UpdateUnits();
    again.DLine(0, 0, 150, 150, 0, QStringLiteral("BF"));
    again.EndJob();
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 0));
}

// The PDF read back by an independent renderer: the whole page lands on the
// paper at the computed scale.
TEST_F(PrintTest, PdfRenderedByGhostscript)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    const struct { float w, h; int right, bottom; } cases[] = {
        {8535, 7095, 479, 399},    // 60 dpi: a tenth of the device pixels
        {10000, 10000, 479, 479},  // square page: fitted by the width
    };
    for (const auto &c : cases) {
        const QString pdfPath = File("page.pdf");
        const QString pngPath = File("page.png");
        QFile::remove(pngPath);
        {
            auto pdf = Pdf(pdfPath);
            rf::clsPrint p(pdf.get(), QSizeF(c.w, c.h));
            p.UpdateUnits();
            p.DLine(0, 0, c.w, c.h, kBlue, QStringLiteral("BF"));
            p.EndJob();
        }
        QProcess proc;
        proc.start(gs, {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                        QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r60"),
                        QStringLiteral("-sOutputFile=") + pngPath, pdfPath});
        ASSERT_TRUE(proc.waitForFinished(60000));
        ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
        QImage png(pngPath);
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(480, 660));
        const QRect ink = Ink(png.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(ink.left(), 0);
        EXPECT_EQ(ink.top(), 0);
        EXPECT_NEAR(ink.right(), c.right, 1) << c.w;
        EXPECT_NEAR(ink.bottom(), c.bottom, 1) << c.w;
        EXPECT_EQ(png.pixel(100, 100) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    }
}

} // namespace
