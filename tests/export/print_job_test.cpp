// The print job's recording: played back, it draws what drawing straight
// on the device draws; a printout kept this way gives the same PDF page,
// read back with poppler's pdftoppm, as one recorded as a QPicture, the
// way jobs were kept before; every copy of a job is the same page.
#include "export/flatten.h"
#include "export/print_job.h"
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "platform/notices.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "tests/support/png_bytes.h"
#include "tests/support/flatten_window.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rf;
using namespace rf::render;

namespace {

// ------------------------------------------------ the recording on its own

// A picture with see-through parts, its colour premultiplied.
QImage Translucent()
{
    QImage img(40, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 128, 255, 140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 36, 26);
    return img;
}

QImage Indexed()
{
    QImage img(17, 9, QImage::Format_Indexed8);
    img.setColorTable({qRgb(200, 0, 0), qRgb(0, 160, 0), qRgb(20, 20, 20)});
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, uint((x + y) % 3));
    return img;
}

QImage Mono()
{
    QImage img(13, 11, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 120)});
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, uint((x * y) % 2));
    return img;
}

// Something of every kind a painter draws, with state set and put back
// between the figures as the drawing surfaces do.
void PaintSample(QPainter &p)
{
    p.fillRect(QRect(5, 5, 60, 40), QColor(250, 220, 120));
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, i != 1);
        p.setPen(QPen(QColor(30, 30, 160), 1 + i));
        p.setBrush(QColor(200, 60 * i, 60));
        p.drawEllipse(QRectF(80 + 30 * i, 8, 24, 18.5));
        p.restore();
    }
    p.save();
    p.translate(20, 60);
    p.rotate(12);
    p.setClipRect(QRect(0, 0, 70, 30));
    p.setBrush(QColor(0, 140, 0));
    p.drawRect(-10, -10, 100, 60);
    p.restore();
    const QPolygon zigzag({QPoint(150, 60), QPoint(170, 90), QPoint(190, 60), QPoint(210, 90)});
    p.setPen(QPen(Qt::red, 2, Qt::DashLine));
    p.drawPolyline(zigzag);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPoints(QPolygon({QPoint(230, 20), QPoint(240, 25)}));
    p.drawLine(QLineF(220.5, 40, 280, 75.25));
    QPainterPath path;
    path.moveTo(230, 120);
    path.cubicTo(250, 90, 270, 150, 290, 110);
    path.closeSubpath();
    p.setBrush(QColor(120, 0, 160));
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
    p.drawConvexPolygon(QPolygonF({QPointF(10, 150), QPointF(40, 130), QPointF(60, 170)}));
    p.setBrush(QColor(0, 90, 200));
    p.drawPolygon(QPolygon({QPoint(70, 130), QPoint(110, 190), QPoint(120, 120), QPoint(60, 170)}), Qt::OddEvenFill);

    p.save();
    p.setOpacity(0.6);
    p.drawImage(QPoint(130, 110), Translucent());
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.drawImage(QRectF(140, 150, 34, 18), Indexed(), QRectF(0, 0, 17, 9));
    p.restore();
    p.drawImage(QPoint(185, 160), Mono());
    p.drawPixmap(QPoint(200, 130), QPixmap::fromImage(Indexed()));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setUnderline(true);
    p.setFont(font);
    p.setPen(QColor(60, 0, 0));
    p.drawText(QPointF(12, 110), QStringLiteral("Árbol ½ → texto"));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(220, 255, 220));
    font.setUnderline(false);
    font.setStrikeOut(true);
    p.setFont(font);
    p.drawText(QPointF(150, 190), QStringLiteral("fin"));
}

QImage Paper(const PrintMetrics &m)
{
    QImage img(m.width, m.height, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(m.dpiX / 0.0254));
    img.setDotsPerMeterY(qRound(m.dpiY / 0.0254));
    img.fill(Qt::white);
    return img;
}

int DifferentPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Played onto a picture, a recording draws what the painter drew straight
// onto it: with its pictures held as they are, and with them packed (a
// recording that holds no picture bytes).
TEST(PrintRecordingPlayback, DrawsWhatThePainterDrewStraightOnTheDevice)
{
    const PrintMetrics metrics{300, 200, 96, 96};
    QImage direct = Paper(metrics);
    {
        QPainter p(&direct);
        PaintSample(p);
    }
    for (const qint64 held : {kHeldImageBytes, qint64(0)}) {
        SCOPED_TRACE(held);
        PrintRecording recording(metrics, held);
        {
            QPainter p(&recording);
            PaintSample(p);
        }
        EXPECT_FALSE(recording.isEmpty());
        QImage played = Paper(metrics);
        {
            QPainter p(&played);
            recording.Play(p);
        }
        EXPECT_EQ(DifferentPixels(direct, played), 0);
    }
}

// A painter begun again on the recording starts it afresh.
TEST(PrintRecordingPlayback, ANewPainterStartsANewRecording)
{
    const PrintMetrics metrics{50, 40, 96, 96};
    PrintRecording recording(metrics);
    EXPECT_TRUE(recording.isEmpty());
    {
        QPainter p(&recording);
        p.fillRect(0, 0, 50, 40, Qt::red);
    }
    {
        QPainter p(&recording);
        p.setPen(Qt::NoPen);
    }
    EXPECT_TRUE(recording.isEmpty());
    QImage played = Paper(metrics);
    QPainter p(&played);
    recording.Play(p);
    p.end();
    EXPECT_EQ(played.pixel(25, 20), qRgb(255, 255, 255));
}

// ------------------------------------------------------ whole printouts

// Boxes of every shape with captions, linked, one showing a picture; a
// gradient background preset.
Document Diagram(int shadowKind)
{
    Document doc;
    doc.ResetDefault();
    doc.DoSh = true;
    doc.TipoSombra = shadowKind;
    doc.Flechas = true;
    doc.SelGradient = 3;  // printed with the background only
    for (int i = 1; i < 6; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < 6; ++i) {
        BoxData &b = doc.MutableBox(i);
        b.Left = float(600 + (i % 3) * 3000);
        b.Top = float(600 + (i / 3) * 2400);
        b.Width = 2100;
        b.Height = 1200;
        b.Shape = i % 4;
        b.BackColor = 0x40C0F0 + 0x1020 * i;
        b.Caption = QStringLiteral("Cuadro %1 — árbol").arg(i);
        b.Visible = true;
    }
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(4 * x, 5 * y, 128));
    BoxData &pic = doc.MutableBox(5);
    pic.UsePicture = true;
    pic.PicArray = rf::test::PngBytes(photo);
    pic.PictureName = QStringLiteral("foto.png");
    for (int i = 1; i < 6; ++i)
        doc.Ligar(i < 3 ? 0 : i - 3, i);
    doc.SetContSize(10500, 5400);
    return doc;
}

// The window's side of the print, its page drawn once.
struct Window : test::FlattenWindow
{
    explicit Window(Document &d) : FlattenWindow(d) { Redraw(); }
};

void SetUpPdf(QPdfWriter &pdf)
{
    pdf.setResolution(150);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
}

// How a job was kept before: a QPicture with the printer's metrics, played
// scaled from its 96 dots per inch to the device's.
class PictureRecording : public QPicture
{
public:
    explicit PictureRecording(const PrintMetrics &m) : m_metrics(m) {}

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_metrics.width;
        case PdmHeight: return m_metrics.height;
        case PdmWidthMM: return qRound(m_metrics.width * 25.4 / m_metrics.dpiX);
        case PdmHeightMM: return qRound(m_metrics.height * 25.4 / m_metrics.dpiY);
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_metrics.dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_metrics.dpiY;
        default: return QPicture::metric(m);
        }
    }

private:
    PrintMetrics m_metrics;
};

void PrintAsPicture(Document &doc, Window &w, const PrintOptions &options, const QString &path)
{
    QPdfWriter pdf(path);
    SetUpPdf(pdf);
    const PrintMetrics metrics = PrintMetricsOf(pdf);
    PictureRecording picture(metrics);
    {
        clsPrint surface(&picture, QSizeF(doc.ContWidth(), doc.ContHeight()));
        TellNotices(DibujarImpresion(doc, surface, options, w.hooks, w.flatten));
        surface.EndJob();
    }
    QPainter p(&pdf);
    p.scale(96.0 / metrics.dpiX, 96.0 / metrics.dpiY);
    p.drawPicture(0, 0, picture);
}

void PrintAsJob(Document &doc, Window &w, const PrintOptions &options, const QString &path, int copies)
{
    QPdfWriter pdf(path);
    SetUpPdf(pdf);
    PrintJobSurface job(PrintMetricsOf(pdf), QSizeF(doc.ContWidth(), doc.ContHeight()));
    TellNotices(DibujarImpresion(doc, job, options, w.hooks, w.flatten));
    job.EndJob();
    ASSERT_TRUE(job.Enviar(pdf, copies));
}

// Page `page` of a PDF file at 100 dots per inch.
QImage Rendered(const QString &pdf, int page, const QString &dir)
{
    const QString base = dir + QStringLiteral("/page%1").arg(page);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
             base});
    p.waitForFinished(60000);
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

int InkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

struct PrintoutCase
{
    const char *name;
    int shadowKind;
    bool printback;
};

class Printouts : public ::testing::TestWithParam<PrintoutCase>
{
};

// The job kept as the painter's commands prints, in every copy, the page
// the job kept as a QPicture printed: shadows, links, arrowheads, a
// picture, captions and (when asked) the background.
TEST_P(Printouts, SameAsARecordedPictureInEveryCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Document doc = Diagram(GetParam().shadowKind);
    Window w(doc);
    PrintOptions options;
    options.printback = GetParam().printback;

    const QString before = dir.filePath(QStringLiteral("picture.pdf"));
    const QString now = dir.filePath(QStringLiteral("job.pdf"));
    PrintAsPicture(doc, w, options, before);
    PrintAsJob(doc, w, options, now, 2);

    const QImage reference = Rendered(before, 1, dir.path());
    ASSERT_FALSE(reference.isNull());
    // Something of the diagram is on the page: more than the shadows; the
    // background, when asked, covers the page.
    const int area = reference.width() * reference.height();
    EXPECT_GT(InkPixels(reference), GetParam().printback ? area / 2 : area / 20);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        const QImage printed = Rendered(now, page, dir.path());
        ASSERT_FALSE(printed.isNull());
        EXPECT_EQ(DifferentPixels(reference, printed), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Printouts,
                         ::testing::Values(PrintoutCase{"AlphaShadows", 2, false},
                                           PrintoutCase{"SteppedShadowsAndBackground", 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
