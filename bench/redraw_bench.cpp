// libs: render pictures graphics chrome model platform
// The full redraw of a page of 100, 1 000 and 5 000 boxes, with and without
// box pictures, into the page image through the screen surface. The boxes'
// own repaint (a window's business) is stood in for by copying the page
// pixels under each box into a picture of its size whenever the redraw asks
// the box to repaint, as the box control does.
//
// Targets on the development machine: 1 000 boxes within 16 ms, 5 000
// within 100 ms.
#include "model/document.h"
#include "graphics/cont.h"
#include "pictures/picture_loader.h"
#include "platform/rounding.h"
#include "render/redraw.h"
#include "render/shapes.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The stand-in for the boxes' faces.
class BoxFaces : public rf::DocumentObserver
{
public:
    BoxFaces(const rf::Document &doc, const QImage &page) : m_doc(doc), m_page(page) {}

    void BoxPropertyChanged(int index, rf::BoxProp prop) override
    {
        if (prop == rf::BoxProp::BackStyle)
            Repaint(index);
    }
    void BoxUpdateRequested(int index) override { Repaint(index); }
    int64_t repaints = 0;

private:
    void Repaint(int index)
    {
        const rf::BoxData &b = m_doc.Box(index);
        const QRect r(rf::CLng(b.Left / 15), rf::CLng(b.Top / 15), rf::CLng(b.Width / 15), rf::CLng(b.Height / 15));
        m_face = m_page.copy(r);
        benchmark::DoNotOptimize(m_face.constBits());
        ++repaints;
    }

    const rf::Document &m_doc;
    const QImage &m_page;
    QImage m_face;
};

std::vector<QByteArray> SamplePictures()
{
    std::vector<QByteArray> out;
    for (int k = 0; k < 10; ++k) {
        QImage img(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                img.setPixel(x, y, qRgb((x * 4 + k * 20) & 255, (y * 5) & 255, (k * 25) & 255));
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "png");
        out.push_back(bytes);
    }
    return out;
}

// n boxes of 600 x 300 twips in rows of 50, borders on, shadows and grid
// off, no links; every box shows a picture when `pictures`.
void Build(rf::Document &doc, int n, bool pictures)
{
    doc.ResetDefault();
    doc.DoSh = false;
    doc.Grid = false;
    doc.GridP = false;
    doc.FondoTipo = 0;
    doc.fondocolor = 0xFFFFFF;
    doc.SelGradient = -1;
    doc.dibujarborde = true;
    doc.grosorborde = 1;
    doc.estiloborde = 0;
    static const std::vector<QByteArray> pics = SamplePictures();
    for (int i = 0; i < n; ++i) {
        const int idx = i == 0 ? 0 : doc.AddBoxFromBox0();
        rf::BoxData &b = doc.MutableBox(idx);
        b.Left = float(150 + (i % 50) * 700);
        b.Top = float(150 + (i / 50) * 400);
        b.Width = 600;
        b.Height = 300;
        b.Shape = qint16(i % 4);
        b.TRANSPARENT = false;
        b.UsePicture = pictures;
        if (pictures) {
            b.PicArray = pics[size_t(i) % pics.size()];
            b.PictureName = QStringLiteral("foto.png");
        }
    }
}

void BM_Redraw(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool pictures = state.range(1) != 0;
    rf::Document doc;
    Build(doc, n, pictures);
    rf::render::PageImage page(doc, 0xFFFFFF);
    rf::clsCont cont(&page.Image());
    rf::render::RedrawHooks hooks = page.Hooks();
    BoxFaces faces(doc, page.Image());
    doc.AddObserver(&faces);
    // The first redraw grows the page and decodes the pictures once.
    rf::render::RedibujarTodo(doc, cont, hooks);
    for (auto _ : state)
        rf::render::RedibujarTodo(doc, cont, hooks);
    doc.RemoveObserver(&faces);
    state.counters["boxes"] = n;
    state.counters["page_px"] = double(page.Image().width()) * page.Image().height();
    state.counters["repaints/redraw"] = double(faces.repaints) / double(state.iterations() + 1);
}

// The picture stage alone (decoded pictures cached), to show its share.
void BM_PictureStage(benchmark::State &state)
{
    const int n = int(state.range(0));
    rf::Document doc;
    Build(doc, n, true);
    rf::render::PageImage page(doc, 0xFFFFFF);
    rf::clsCont cont(&page.Image());
    rf::render::RedrawHooks hooks = page.Hooks();
    rf::render::RedibujarTodo(doc, cont, hooks);
    for (auto _ : state)
        rf::render::RedibujarImagenes(doc, cont, false, hooks);
}

// Clearing the page alone.
void BM_PageClear(benchmark::State &state)
{
    const int n = int(state.range(0));
    rf::Document doc;
    Build(doc, n, false);
    rf::render::PageImage page(doc, 0xFFFFFF);
    rf::clsCont cont(&page.Image());
    rf::render::RedrawHooks hooks = page.Hooks();
    rf::render::RedibujarTodo(doc, cont, hooks);
    for (auto _ : state)
        page.Cls();
}

} // namespace

BENCHMARK(BM_Redraw)->ArgsProduct({{100, 1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureStage)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageClear)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
