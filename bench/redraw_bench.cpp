// libs: docfile export render pictures graphics chrome model platform testmessages
// The full redraw as the program makes it: the document defaults (alpha
// shadows, borders, direct lines), boxes of the default size on a grid,
// each linked to the box above it, the page grown to fit them, and the undo
// snapshot that ends every redraw. The boxes' own repaint (a window's
// business) is stood in for by copying the page pixels under each box into
// a picture of its size whenever the redraw asks the box to repaint, as the
// box control does.
//
// Targets on the development machine (Release): the redraw with its undo
// snapshot within 16 ms for 1 000 boxes and 100 ms for 5 000; the drop
// shadow (kind 1) within 16 ms for 1 000.
#include "docfile/undo.h"
#include "graphics/cont.h"
#include "model/document.h"
#include "tests/support/scripted_messages.h"
#include "platform/rounding.h"
#include "render/redraw.h"
#include "render/shapes.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include "bench/support/temporary_home.h"
#include "tests/support/redraw_hooks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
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

// The document defaults and n boxes of box 0's size, 40 to a row with room
// between them, each box linked to the box above it (the first row to its
// left neighbour); every box shows a picture when `pictures`. The page
// keeps its default size: the first redraw grows it, as when such a
// document is opened.
void Build(rf::Document &doc, int n, bool pictures)
{
    doc.ResetDefault();
    static const std::vector<QByteArray> pics = SamplePictures();
    for (int i = 1; i < n; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = float(240 + (i % 40) * (b.Width + 240));
        b.Top = float(240 + (i / 40) * (b.Height + 240));
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
        b.UsePicture = pictures;
        if (pictures) {
            b.PicArray = pics[size_t(i) % pics.size()];
            b.PictureName = QStringLiteral("foto.png");
        }
    }
    for (int i = 1; i < n; ++i)
        doc.Ligar(i >= 40 ? i - 40 : i - 1, i);
}

// A document, its page picture and the redraw's host with the real undo
// snapshot.
struct Program
{
    explicit Program(int n, bool pictures = false)
    {
        Build(doc, n, pictures);
        page = std::make_unique<rf::render::PageImage>(doc, 0xFFFFFF);
        cont = std::make_unique<rf::clsCont>(&page->Image());
        hooks = rf::render::HooksOf(*page);
        hooks.OnCrearUndo = [this] { undo.Crear(doc); };
        faces = std::make_unique<BoxFaces>(doc, page->Image());
        doc.AddObserver(faces.get());
    }
    ~Program()
    {
        doc.RemoveObserver(faces.get());
    }
    void Redraw() { rf::render::RedibujarTodo(doc, *cont, hooks); }

    rf::Document doc;
    rf::UndoHistory undo;
    std::unique_ptr<rf::render::PageImage> page;
    std::unique_ptr<rf::clsCont> cont;
    rf::render::RedrawHooks hooks;
    std::unique_ptr<BoxFaces> faces;
};

// Redraw after redraw of the same diagram (range 1: 0 nothing changed in
// between, 1 one box moved a pixel, as a keyboard move does).
void BM_Redraw_ModelOnly(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool changed = state.range(1) != 0;
    Program p(n);
    // The first redraw grows the page.
    p.Redraw();
    float dx = 15;
    for (auto _ : state) {
        if (changed) {
            p.doc.MutableBox(n / 2).Left += dx;
            dx = -dx;
        }
        p.Redraw();
    }
    state.counters["boxes"] = n;
    state.counters["page_px"] = double(p.page->Image().width()) * p.page->Image().height();
    state.counters["undo_levels"] = p.doc.NivelUndo;
}
BENCHMARK(BM_Redraw_ModelOnly)->ArgNames({"boxes", "changed"})->ArgsProduct({{1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The first redraw of a freshly opened diagram: the page grows from its
// default size to fit every box.
void BM_FirstRedraw_ModelOnly(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Program>(n);
        state.ResumeTiming();
        p->Redraw();
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRedraw_ModelOnly)->ArgName("boxes")->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The shadow kinds of the whole redraw (0 stepped, 1 drop shadow, 2 alpha).
void BM_RedrawShadowKind(benchmark::State &state)
{
    Program p(1000);
    p.doc.TipoSombra = double(state.range(0));
    p.Redraw();
    for (auto _ : state)
        p.Redraw();
}
BENCHMARK(BM_RedrawShadowKind)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every box with a picture.
void BM_RedrawPictures(benchmark::State &state)
{
    Program p(int(state.range(0)), true);
    p.Redraw();
    for (auto _ : state)
        p.Redraw();
}
BENCHMARK(BM_RedrawPictures)->ArgName("boxes")->Arg(1000)->Unit(benchmark::kMillisecond);

// The picture stage alone (decoded pictures cached), to show its share.
void BM_PictureStage(benchmark::State &state)
{
    Program p(int(state.range(0)), true);
    p.Redraw();
    for (auto _ : state)
        rf::render::RedibujarImagenes(p.doc, *p.cont, false, p.hooks);
}
BENCHMARK(BM_PictureStage)->Arg(1000)->Unit(benchmark::kMillisecond);

// Clearing the page alone.
void BM_PageClear(benchmark::State &state)
{
    Program p(int(state.range(0)));
    p.Redraw();
    for (auto _ : state)
        p.page->Cls();
}
BENCHMARK(BM_PageClear)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Per-user folders of a temporary home, as the tests have them.
    QTemporaryDir home;
    bench::UseTemporaryHome(home);
    QApplication app(argc, argv);
    rf::MessageService::install(std::make_shared<rf::ScriptedMessages>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
