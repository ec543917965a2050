// libs: plugins app testmessages
// A teacher's outline of 200 photos, edited by key as the user edits it.
// The main window is made by the start-up function `main()` calls (with the
// plug-in host), the outline named on its command line; real key events go
// through the window system's path (QTest on the active window). Each key
// is timed until the event queue is empty, so the repaint counts.
//
// The outline: 200 boxes of 3 000 x 2 000 twips in rows of ten, each
// showing a photo of its own of 800 x 600 pixels (JPEG and PNG in turn,
// smooth gradients and noise, each of its own phase), each box linked to
// the one above it (the first row to its left neighbour), alpha shadows
// on. It is written once per run by the benchmark.
//
// Rows (one box clicked first, the window 1280 x 800):
//   Photos_ArrowKey          an arrow key, right and left in turn;
//   Photos_ArrowKeyWhileArriving  the same from the moment the window is
//                            shown, while the photos still arrive;
//   Photos_ArrowKey_Undo     the Ctrl+Z after an arrow key (the key
//                            untimed; the Ctrl key's own press is timed);
//   Photos_HeldKey           each key of an arrow held down (the repeats
//                            of one press);
//   Photos_UndoAfterHeldKey  the first Ctrl+Z after an arrow held for 30
//                            presses;
//   Photos_IdleAfterKeys     200 presses of a held arrow and a Ctrl+Z,
//                            then the window left idle (PHOTOS_BENCH_IDLE_S
//                            seconds, default 10): idle_growth_MB is how much
//                            the process's resident memory grew meanwhile.
// Between keys the window is left to itself, untimed, as between a user's
// keys (150 ms; 33 ms between the repeats of a held key): what it does when
// idle runs there, and the next key finds what that left. thread_ms gives
// the processor time of the window's thread per key, and idle_thread_ms
// that of the idle time after it.
//
// Each row opens the window once and runs a fixed number of keys.
// Run one row at a time for quiet figures, e.g.
//   taskset -c 6,7 ./bench/photos_bench --benchmark_filter=Photos_ArrowKey$
#include "app/main_window.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/document.h"
#include "pictures/picture_loader.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"
#include "bench/support/photo_outline.h"
#include "bench/support/program_window.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>


namespace {

constexpr int kBoxes = bench::kOutlineBoxes;

// The run's temporary folder, or the folder PHOTOS_BENCH_DOCUMENTS names,
// where the outline is written once and kept (to open it by hand as well).
QDir &Work()
{
    static QTemporaryDir dir;
    static QDir d(qEnvironmentVariableIsSet("PHOTOS_BENCH_DOCUMENTS") ? qEnvironmentVariable("PHOTOS_BENCH_DOCUMENTS")
                                                                      : dir.path());
    return d;
}

// The outline of photos, written once per run.
QString Outline()
{
    const QString path = Work().filePath(QStringLiteral("fotos.qzm"));
    if (QFileInfo::exists(path))
        return path;
    bench::WritePhotoOutline(path, true);
    return path;
}

using bench::Drain;
using bench::ResidentMegabytes;
using bench::ThreadSeconds;

// The main window as main() makes it with the outline on its command line,
// shown, painted and active, one box clicked.
class Window
{
public:
    // `arrived`: the keys wait for every photo to be decoded and drawn;
    // otherwise they start as soon as the window is shown, while the photos
    // still arrive.
    explicit Window(bool arrived = true) : m_window(QStringList{Outline()})
    {
        m_window.Activate(QSize(1280, 800));
        if (!arrived) {
            Click(1);
            return;
        }
        // The photos are decoded in the background after the window opens:
        // the keys start once every one has arrived and been drawn (or, when
        // the copies of an earlier window of the run serve, once nothing is
        // decoded for two seconds).
        QElapsedTimer t, still;
        t.start();
        still.start();
        for (qint64 seen = -1; globalImage::PicturesDecoded() - m_decodedBefore < kBoxes && still.elapsed() < 2000
                               && t.elapsed() < 120000;) {
            if (const qint64 now = globalImage::PicturesDecoded(); now != seen) {
                seen = now;
                still.restart();
            }
            QTest::qWait(50);
        }
        QTest::qWait(300);
        Drain();
        Click(1);
        if (qEnvironmentVariableIsSet("PHOTOS_BENCH_TRACE"))
            fprintf(stderr, "photos_bench: the window is ready (%lld pictures decoded)\n",
                    globalImage::PicturesDecoded() - m_decodedBefore);
    }
    Form1 &form() { return m_window.form(); }
    QWindow *window() { return m_window.window(); }
    bool Opened() { return m_window.Exists() && m_window.form().doc().Count() == kBoxes; }
    void Click(int i) { m_window.Click(i); }
    void Undo() { m_window.Keys(m_window.Shortcut("mDeshacer")); }
    // An arrow held down: its press, then `repeats` repeats, each handled
    // before the next comes, as the keyboard's repeat gives them; no release.
    void Hold(Qt::Key key, int repeats, int gapMs)
    {
        QTest::keyPress(window(), key);
        Drain();
        for (int i = 0; i < repeats; ++i) {
            QTest::qWait(gapMs);
            QTest::keyEvent(QTest::Press, window(), key, Qt::NoModifier, -1);
            Drain();
        }
    }

private:
    const qint64 m_decodedBefore = globalImage::PicturesDecoded();
    bench::ProgramWindow m_window;
};

// The window left to itself between keys, untimed, as between a user's
// keys: what it does when idle (the rest of the page, the undo level's
// writing) runs there, and the next key finds what that left.
void Pause(benchmark::State &state, int ms)
{
    state.PauseTiming();
    QTest::qWait(ms);
    Drain();
    state.ResumeTiming();
}

// Between two keys a user presses; between two repeats of a held key.
constexpr int kKeyGapMs = 150;
constexpr int kRepeatGapMs = 33;

bool Opened(benchmark::State &state, Window &w)
{
    if (w.Opened())
        return true;
    state.SkipWithError("the outline was not opened");
    return false;
}

void ThreadCounter(benchmark::State &state, double cpuBefore)
{
    state.counters["thread_ms"] = state.iterations() ? (ThreadSeconds() - cpuBefore) * 1000.0 / double(state.iterations()) : 0;
}

void BM_Photos_ArrowKey(benchmark::State &state)
{
    Window w;
    if (!Opened(state, w))
        return;
    bool right = true;
    const double cpu = ThreadSeconds();
    double idle = 0;
    for (auto _ : state) {
        QTest::keyClick(w.window(), right ? Qt::Key_Right : Qt::Key_Left);
        Drain();
        right = !right;
        const double before = ThreadSeconds();
        Pause(state, kKeyGapMs);
        idle += ThreadSeconds() - before;
    }
    ThreadCounter(state, cpu + idle);
    state.counters["idle_thread_ms"] = state.iterations() ? idle * 1000.0 / double(state.iterations()) : 0;
}
BENCHMARK(BM_Photos_ArrowKey)->Unit(benchmark::kMillisecond)->Iterations(200);

// Arrow keys from the moment the window is shown, while the photos are
// still being decoded and arrive; photos_arrived: how many had arrived when
// the keys ended.
void BM_Photos_ArrowKeyWhileArriving(benchmark::State &state)
{
    const qint64 before = globalImage::PicturesDecoded();
    Window w(false);
    if (!Opened(state, w))
        return;
    bool right = true;
    const double cpu = ThreadSeconds();
    for (auto _ : state) {
        QTest::keyClick(w.window(), right ? Qt::Key_Right : Qt::Key_Left);
        Drain();
        right = !right;
        Pause(state, kKeyGapMs);
    }
    ThreadCounter(state, cpu);
    state.counters["photos_arrived"] = double(globalImage::PicturesDecoded() - before);
}
BENCHMARK(BM_Photos_ArrowKeyWhileArriving)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_Photos_ArrowKey_Undo(benchmark::State &state)
{
    Window w;
    if (!Opened(state, w))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(w.window(), Qt::Key_Right);
        Drain();
        QTest::qWait(kKeyGapMs);
        Drain();
        state.ResumeTiming();
        w.Undo();
        Drain();
        Pause(state, kKeyGapMs);
    }
    if (w.form().doc().Count() != kBoxes)
        state.SkipWithError("a box went missing");
}
BENCHMARK(BM_Photos_ArrowKey_Undo)->Unit(benchmark::kMillisecond)->Iterations(60);

// Each iteration one repeat of the arrow held since the row's start; the
// direction turns every 100 keys, so that the box stays near its place.
void BM_Photos_HeldKey(benchmark::State &state)
{
    Window w;
    if (!Opened(state, w))
        return;
    Qt::Key key = Qt::Key_Right;
    QTest::keyPress(w.window(), key);
    Drain();
    int n = 0;
    const double cpu = ThreadSeconds();
    double idle = 0;
    for (auto _ : state) {
        QTest::keyEvent(QTest::Press, w.window(), key, Qt::NoModifier, -1);
        Drain();
        const double before = ThreadSeconds();
        Pause(state, kRepeatGapMs);
        idle += ThreadSeconds() - before;
        if (++n % 100 == 0) {
            state.PauseTiming();
            QTest::keyRelease(w.window(), key);
            key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
            QTest::keyPress(w.window(), key);
            Drain();
            state.ResumeTiming();
        }
    }
    ThreadCounter(state, cpu + idle);
    state.counters["idle_thread_ms"] = state.iterations() ? idle * 1000.0 / double(state.iterations()) : 0;
    QTest::keyRelease(w.window(), key);
    Drain();
}
BENCHMARK(BM_Photos_HeldKey)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Photos_UndoAfterHeldKey(benchmark::State &state)
{
    Window w;
    if (!Opened(state, w))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        w.Click(1);
        w.Hold(Qt::Key_Right, 29, kRepeatGapMs);
        QTest::qWait(kRepeatGapMs);
        QTest::keyRelease(w.window(), Qt::Key_Right);
        Drain();
        QTest::qWait(kKeyGapMs);
        Drain();
        state.ResumeTiming();
        w.Undo();
        Drain();
        Pause(state, kKeyGapMs);
    }
}
BENCHMARK(BM_Photos_UndoAfterHeldKey)->Unit(benchmark::kMillisecond)->Iterations(10);

// 200 presses of a held arrow (100 right, 100 left) and a Ctrl+Z, then the
// window idle: the resident memory when the keys are done (rss_MB, and
// after_keys_MB: its growth over the keys) and its growth while idle.
void BM_Photos_IdleAfterKeys(benchmark::State &state)
{
    Window w;
    if (!Opened(state, w))
        return;
    const int idleSeconds = qEnvironmentVariableIsSet("PHOTOS_BENCH_IDLE_S")
                                ? qEnvironmentVariableIntValue("PHOTOS_BENCH_IDLE_S")
                                : 10;
    double keysGrowth = 0, idleGrowth = 0, rss = 0, idleMax = 0;
    for (auto _ : state) {
        const double start = ResidentMegabytes();
        w.Hold(Qt::Key_Right, 99, kRepeatGapMs);
        QTest::keyRelease(w.window(), Qt::Key_Right);
        w.Hold(Qt::Key_Left, 99, kRepeatGapMs);
        QTest::keyRelease(w.window(), Qt::Key_Left);
        QTest::qWait(kKeyGapMs);
        w.Undo();
        Drain();
        rss = ResidentMegabytes();
        keysGrowth = rss - start;
        QElapsedTimer idle;
        idle.start();
        idleMax = rss;
        while (idle.elapsed() < idleSeconds * 1000LL) {
            QTest::qWait(100);
            idleMax = std::max(idleMax, ResidentMegabytes());
        }
        idleGrowth = ResidentMegabytes() - rss;
    }
    state.counters["rss_MB"] = rss;
    state.counters["after_keys_MB"] = keysGrowth;
    state.counters["idle_growth_MB"] = idleGrowth;
    state.counters["idle_peak_growth_MB"] = idleMax - rss;
}
BENCHMARK(BM_Photos_IdleAfterKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    bench::WindowProcess process(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
