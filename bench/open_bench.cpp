// libs: app testmessages
// Opening a document named on the command line, as the program starts with
// one: the main window is made and shown, loads the document, grows the
// page, makes a box control per box, redraws, records the undo snapshot and
// paints the window.
// The start without a document is timed beside it. The peak memory of the
// process is given as a counter; run one size per process to read it
// (--benchmark_filter=BM_OpenFromCommandLine/boxes:5000).
//
// Targets on the development machine (Release): 1 000 boxes within 150 ms,
// 5 000 within 1 s; with 5 000 boxes loaded the process peaks at 350 MB or
// less. Documents of 2, 40 and 400 boxes as large as the largest page, and
// of 40 such boxes within it (BM_OpenLargeBoxes): each within 2 s on two
// cores, the process's peak within the page picture's size + 256 MB.
#include "app/face_store.h"
#include "app/main_window.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/document.h"
#include "tests/support/scripted_messages.h"
#include "platform/user_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "bench/support/temporary_home.h"
#include "tests/support/window_services.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>

namespace {

// The document defaults and n boxes of box 0's size on a grid, 40 to a row,
// each box linked to the box above it (the first row to its left neighbour).
QString Document(const QDir &dir, int n)
{
    const QString path = dir.filePath(QStringLiteral("abrir_%1.qzm").arg(n));
    if (QFileInfo::exists(path))
        return path;
    rf::Document doc;
    doc.ResetDefault();
    for (int i = 1; i < n; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = float(240 + (i % 40) * (b.Width + 240));
        b.Top = float(240 + (i / 40) * (b.Height + 240));
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
    }
    for (int i = 1; i < n; ++i)
        doc.Ligar(i >= 40 ? i - 40 : i - 1, i);
    rf::GuardarEsquema(doc, path, false, {});
    return path;
}

QDir &Work()
{
    static QTemporaryDir dir;
    static QDir d(dir.path());
    return d;
}

double PeakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_OpenFromCommandLine(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString path = n > 0 ? Document(Work(), n) : QString();
    int boxes = 0;
    for (auto _ : state) {
        auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
        f->setCommandLine(path);
        f->Show();
        // Until the window has painted what it shows.
        QCoreApplication::processEvents();
        boxes = f->doc().Count();
        state.PauseTiming();
        f.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (n > 0 && boxes != n)
        state.SkipWithError("the document was not opened");
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenFromCommandLine)->ArgName("boxes")->Arg(0)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A document of n boxes as large as the largest page, each captioned, one
// over the other. `inside`: the document's page is the largest page and
// the boxes lie on it; otherwise the boxes are larger than any page and the
// page is the document's default, so that the open reads them onto the
// largest page. `plain`: the boxes are plain rectangles, whose faces copy
// nothing of the page; otherwise they have the new box's shape.
QString LargeBoxesDocument(const QDir &dir, int n, bool inside, bool plain)
{
    const QString path =
        dir.filePath(QStringLiteral("grandes_%1_%2_%3.qzm").arg(n).arg(inside ? 1 : 0).arg(plain ? 1 : 0));
    if (QFileInfo::exists(path))
        return path;
    // The largest square page, in whole pixels.
    const float side = float(std::floor(std::sqrt(rf::kMaxPagePixels)) * 15.0);
    rf::Document doc;
    doc.ResetDefault();
    if (inside)
        doc.SetContSize(side, side);
    for (int i = 1; i < n; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = 240;
        b.Top = 240;
        b.Width = inside ? side - 2 * 240 : rf::kMaxPageTwips;
        b.Height = inside ? side - 2 * 240 : rf::kMaxPageTwips;
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
        if (plain)
            b.Shape = 0;
    }
    rf::GuardarEsquema(doc, path, false, {});
    return path;
}

// Opening such a document from the command line, the window shown and
// painted. The peak memory of the process (run one row per process) is to
// stay within the page picture's size and 256 MB more, given beside it.
void BM_OpenLargeBoxes(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool inside = state.range(1) != 0;
    const bool plain = state.range(2) != 0;
    const QString path = LargeBoxesDocument(Work(), n, inside, plain);
    int boxes = 0;
    double pageMB = 0, tilesMB = 0, shownMB = 0;
    for (auto _ : state) {
        auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
        f->setCommandLine(path);
        f->Show();
        QCoreApplication::processEvents();
        // Painted: what the window shows of the page and its faces.
        f->repaint();
        boxes = f->doc().Count();
        pageMB = double(f->cont()->width()) * f->cont()->height() * 4 / (1024.0 * 1024.0);
        // What the faces keep: the page under the faces that copy it, as
        // tiles, and the parts of large faces drawn to be shown.
        tilesMB = double(FaceTiles::AllBytes()) / (1024.0 * 1024.0);
        shownMB = double(FaceStore::Shared().KeptBytes()) / (1024.0 * 1024.0);
        state.PauseTiming();
        f.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (boxes != n)
        state.SkipWithError("the document was not opened");
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["page_MB"] = pageMB;
    state.counters["tiles_MB"] = tilesMB;
    state.counters["shown_MB"] = shownMB;
}
BENCHMARK(BM_OpenLargeBoxes)
    ->ArgNames({"boxes", "inside", "plain"})
    ->Args({2, 0, 0})
    ->Args({40, 0, 0})
    ->Args({400, 0, 0})
    ->Args({40, 1, 0})
    ->Args({2, 0, 1})
    ->Args({40, 0, 1})
    ->Args({400, 0, 1})
    ->Args({40, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Per-user folders of a temporary home, and a program folder of our own
    // filled as an install fills it.
    QTemporaryDir home;
    bench::UseTemporaryHome(home);
    QTemporaryDir prog;
    bench::UseProgramFolderAsInstalled(prog);

    QApplication app(argc, argv);
    rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("0"));
    rf::MessageService::install(std::make_shared<rf::ScriptedMessages>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
