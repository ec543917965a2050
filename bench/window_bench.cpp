// libs: plugins app testmessages
// The program as the user meets it: the main window is made by the same
// start-up function `main()` calls (with the plug-in host), a document is
// named on its command line, and real key and mouse events go through the
// window system's path (QTest on the window, so Qt finds the widget under
// the pointer or with the focus, whatever paints the boxes). Each row is
// timed until the event queue is empty, so the repaint counts. An edit far
// larger than the view leaves the rest of the page to the window's idle
// time: the rows draw it untimed after each edit and give its time apart
// (rest_ms).
//
// Documents: 100, 1 000, 5 000 and 20 000 boxes of the default style and
// size (alpha shadows on), on a grid of 100 columns (at 20 000 boxes a
// denser one, within the page limits), each box linked to the one above it
// (the first row to its left neighbour).
//
// The edits a user makes by mouse are timed as arrow keys are: a click on
// a box (ClickBox), the release that ends a drag (DragEnd), a caption typed
// in the box window and confirmed with Enter (CaptionEdit); so is paste by
// its shortcut, of one box (PasteOneBox) and of every box of the diagram
// (PasteAllBoxes, which doubles it).
//
// The rows ending in BusyPage (ArrowKey, ClickBox, DragEnd, CaptionEdit,
// both pastes, MoveAllRight, SelectAllDelete, Undo, UndoFiveInARow and
// UndoWork) time the same edit on a busy page: the same boxes with the grid
// shown, painted, and a photo in every 25th box. The rows ending in
// DensePage time it on a dense page: a grid of 100 columns whose boxes
// touch their neighbours (105 x 43 pixels apart, the faces a pixel or less
// apart, so that each box's alpha shadow falls on its neighbours), the four
// shapes in turn, each box linked to the one above it.
//
// The rows ending in _Undo time the Ctrl+Z after the edit of their name
// (a click, the end of a drag, a paste of one box, select all + Delete,
// every box moved right by a key), the edit itself untimed; after a
// Delete, the Ctrl+Z presses until every box is back.
//
// The single-box rows ending in _1600x1000 (ArrowKey, Undo, ClickBox,
// DragEnd, PasteOneBox and the _Undo of the last three) time the same edit
// in a window of 1 600 x 1 000 pixels.
//
// Right after every box moved by an arrow key, before the window was idle:
// one page step of the vertical scroll bar (PageStep_AfterMoveAll) and its
// slider dragged to the far side of the page (ScrollFarSide_AfterMoveAll);
// another such key 0, 100, 200 or 300 ms after the first (Key_AfterMoveAll,
// the key timed from its moment, the window running its events until then);
// the arrow key held down for 3 s at 30 repeats a second (HoldArrowEveryBox,
// at 20 000 boxes: the time per key, how far behind the window is at the
// release, the undo store's writer after it and the process's memory;
// moved_px, how far the keys moved the boxes before the page's limits
// stopped them).
//
// After every box moved by an arrow key, the window left idle until the
// rest of the page is drawn (IdleRest_AfterMoveAll): the window's thread's
// processor time over the key and the rest, the idle bands and the longest.
//
// Ctrl+Z five in a row (UndoFiveInARow) times each Ctrl+Z of five after
// five arrow keys, with the process's memory growth over the five; UndoWork
// gives the processor time the window's thread spends recording an undo
// level when one box or every box moved (and its share of the key's).
//
// Ctrl+Z is timed after one box moved by an arrow key (Undo); the Ctrl
// key's own press is timed with it, as in every Ctrl+Z row.
//
// Beside the rows, a bare Qt main window with a menu bar and a tool bar is
// started and repainted in the same run, as the reference.
//
// Start-up is timed two ways: again and again in this process (the rows
// StartNoDocument and BareWindow_StartToFirstPaint), and as a user meets it,
// each start the first window of a process of its own (the rows
// StartInNewProcess, OpenInNewProcess with a document of the grid and
// Pictures_OpenInNewProcess with the outline of photos, which start the
// program's window and the bare one in turn).
//
// A diagram of pictures (the Pictures_ rows): an outline of 200 boxes, each
// showing a photo of its own, beside the same outline without pictures.
// MoveAllRight moves every box of the grid right by one key.
//
// The export rows (a BMP, a GIF and a JPEG file, a print to PDF, and
// PluginPicture: the page picture a plug-in asks for by name) give the
// process's peak memory during the export as the counter peak_MB (the peak
// is reset before each export). Each runs on an unchanged document, after
// an arrow key moved one box (_AfterEdit) and right after every box moved
// by an arrow key (_AfterMoveAll).
//
// Run one row at a time for quiet figures, e.g.
//   ./bench/window_bench --benchmark_filter='Window_ArrowKey/boxes:5000'
// With WINDOW_BENCH_DOCUMENTS naming a folder, the documents are written
// there once and used again by later runs.
#include "app/main_window.h"
#include "app/owed_page.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "docfile/document_file.h"
#include "docfile/undo.h"
#include "docfile/undo_writer.h"
#include "model/document.h"
#include "model/interaction.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"
#include "tests/support/print_to_pdf.h"
#include "tests/support/scripted_messages.h"
#include "bench/support/photo_outline.h"
#include "bench/support/pictures.h"
#include "bench/support/program_window.h"

#include <QAction>
#include <QDirIterator>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>


namespace {

constexpr int kColumns = 100;

// The size the rows ask for their window, and the larger one of the rows
// ending in _1600x1000.
constexpr QSize kDefaultWindow(1280, 800);
constexpr QSize kLargeWindow(1600, 1000);

// The benchmark's documents and outputs: a temporary folder of the run, or
// the folder WINDOW_BENCH_DOCUMENTS names, where documents written by an
// earlier run are used again (rounds of a comparison then skip making them).
QDir &Work()
{
    static QTemporaryDir dir;
    static QDir d(qEnvironmentVariableIsSet("WINDOW_BENCH_DOCUMENTS") ? qEnvironmentVariable("WINDOW_BENCH_DOCUMENTS")
                                                                      : dir.path());
    return d;
}

// The pages the rows are timed on.
enum class Page {
    Sparse,  // the boxes 16 pixels apart
    Busy,    // as Sparse, with the grid painted and a photo in every 25th box
    Dense,   // the boxes' faces touching, the four shapes in turn
};

// The document of n boxes, written once per run. A busy page also shows
// the grid, painted, and a photo in every 25th box, as a teacher's page
// does, so that a redraw meets grid dots and pictures beside the boxes. On
// a dense page the boxes stand 105 x 43 pixels apart (side by side in a
// row, two pixels between the rows), their shapes taking turns.
QString Document(int n, Page page = Page::Sparse)
{
    const bool busy = page == Page::Busy;
    const bool dense = page == Page::Dense;
    const QString path = Work().filePath((busy    ? QStringLiteral("ventana_%1_rejilla.qzm")
                                          : dense ? QStringLiteral("ventana_%1_densa.qzm")
                                                  : QStringLiteral("ventana_%1.qzm"))
                                             .arg(n));
    if (QFileInfo::exists(path))
        return path;
    rf::Document doc;
    doc.ResetDefault();
    doc.DoSh = true;
    doc.TipoSombra = 2;  // alpha shadows
    doc.Grid = busy;
    doc.GridP = busy;
    for (int i = 1; i < n; ++i)
        doc.AddBoxFromBox0();
    // The gap between boxes is 240 twips, narrower where the page would
    // otherwise pass the program's limits (20 000 default-size boxes do).
    const rf::BoxData &first = doc.Box(0);
    const int rows = (n + kColumns - 1) / kColumns;
    float gap = 240;
    while (gap > 15
           && !rf::PageSizeFits(240 + kColumns * (first.Width + gap), 240 + rows * (first.Height + gap)))
        gap /= 2;
    const float stepX = dense ? 105 * rf::kTwipsPerPixel : first.Width + gap;
    const float stepY = dense ? 43 * rf::kTwipsPerPixel : first.Height + gap;
    for (int i = 0; i < n; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = float(240 + float(i % kColumns) * stepX);
        b.Top = float(240 + float(i / kColumns) * stepY);
        if (dense)
            b.Shape = qint16(i % 4);
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
        if (busy && i % 25 == 0) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            bench::MakePhoto(320, 240, i + 1).save(&buffer, "JPEG", 90);
            b.PicArray = bytes;
            b.PictureName = QStringLiteral("foto_%1.jpg").arg(i);
            b.UsePicture = true;
        }
    }
    for (int i = 1; i < n; ++i)
        doc.Ligar(i >= kColumns ? i - kColumns : i - 1, i);
    rf::GuardarEsquema(doc, path, false, {});
    return path;
}

using bench::Drain;
using bench::ResidentMegabytes;

std::shared_ptr<rf::ScriptedMessages> g_messages;

// Peak resident memory of the process since the last ResetPeak, MB.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMegabytes()
{
    return bench::StatusMegabytes("VmHWM:");
}

// The main window as main() makes it, with `path` on its command line,
// shown and painted.
class Window : public bench::ProgramWindow
{
public:
    explicit Window(const QString &path)
        : ProgramWindow(path.isEmpty() ? QStringList() : QStringList{path})
    {
    }
    // The window made active, as the user's window is, for the keys and
    // the menu shortcuts.
    void Activate(QSize size = kDefaultWindow)
    {
        ProgramWindow::Activate(size);
        if (qEnvironmentVariableIsSet("WINDOW_BENCH_TRACE")) {
            const QRect view = form().PageViewRect();
            fprintf(stderr, "window %dx%d, page in sight %dx%d\n", form().width(), form().height(), view.width(),
                    view.height());
        }
    }
    // A box in sight near the top left of the page.
    int VisibleBox() { return 1; }
    // The first release on a box after the document opened scrolls to the
    // end the page grew to while it opened: one click on a box, then the
    // scroll bars back to the top left, so that the boxes near the top
    // left are in sight for the rows that aim at them.
    void ClickAndScrollHome()
    {
        Click(VisibleBox());
        for (const char *name : {"hs", "vs"})
            if (auto *bar = form().findChild<QScrollBar *>(QString::fromLatin1(name)))
                bar->setValue(bar->minimum());
        Drain();
    }
};

// An edit far larger than the view draws what the window shows and leaves
// the rest of the page to the window's idle time (app/owed_page.h). The
// rows time the edit until the events it caused are handled; the rest of
// the page is drawn here, untimed, before the next edit, so that each edit
// starts from a finished page. Its time is the counter rest_ms (the mean
// over the edits of the row).
struct Rest
{
    double ms = 0;
    int edits = 0;
    void Finish(Window &w)
    {
        QElapsedTimer t;
        t.start();
        // A read of the page picture draws what is owed first.
        (void)w.form().cont()->Image();
        Drain();
        ms += double(t.nsecsElapsed()) / 1.0e6;
        ++edits;
    }
    void Report(benchmark::State &state) const { state.counters["rest_ms"] = edits ? ms / edits : 0.0; }
};

template <class F> double Seconds(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void SizeArgs(benchmark::internal::Benchmark *b)
{
    b->ArgName("boxes")->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
}

void CheckBoxes(benchmark::State &state, Window &w, int n)
{
    if (w.form().doc().Count() != n) {
        if (qEnvironmentVariableIsSet("WINDOW_BENCH_TRACE"))
            for (const auto &r : g_messages->log())
                fprintf(stderr, "message: %s / %s\n", qPrintable(r.title), qPrintable(r.text));
        if (qEnvironmentVariableIsSet("WINDOW_BENCH_TRACE"))
            fprintf(stderr, "boxes %d of %d\n", w.form().doc().Count(), n);
        state.SkipWithError("the document was not opened");
    }
}

// ---- the program's window ---------------------------------------------

// The two start rows are timed after one untimed start of a window of the
// same kind: the process's first-use work (Qt's font database, style and
// platform window, the program's own first loads) would otherwise fall on
// whichever row runs first, and a row run alone for one iteration would
// measure only that.
void BM_Window_StartNoDocument(benchmark::State &state)
{
    std::make_unique<Window>(QString()).reset();
    for (auto _ : state) {
        auto w = std::make_unique<Window>(QString());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Window_StartNoDocument)->Unit(benchmark::kMillisecond);

void BM_Window_OpenFromCommandLine(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString path = Document(n);
    for (auto _ : state) {
        auto w = std::make_unique<Window>(path);
        state.PauseTiming();
        CheckBoxes(state, *w, n);
        w.reset();
        if (state.error_occurred())
            break;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Window_OpenFromCommandLine)->Apply(SizeArgs);

// Arrow keys, right and left in turn: each moves the selected box, a full
// redraw and an undo snapshot.
void TimeArrowKeys(benchmark::State &state, Window &w)
{
    bool right = true;
    for (auto _ : state) {
        QTest::keyClick(w.window(), right ? Qt::Key_Right : Qt::Key_Left);
        Drain();
        right = !right;
    }
}

// Ctrl+Z after a click on a box and an arrow key (both untimed), the key
// held down for `repeats` repeats after its press: the level before the
// last of them is opened again.
void TimeUndoAfterKey(benchmark::State &state, Window &w, int repeats)
{
    const QKeySequence undo = w.Shortcut("mDeshacer");
    for (auto _ : state) {
        state.PauseTiming();
        w.Click(w.VisibleBox());
        QTest::keyPress(w.window(), Qt::Key_Right);
        for (int i = 0; i < repeats; ++i)
            QTest::keyEvent(QTest::Press, w.window(), Qt::Key_Right, Qt::NoModifier, -1);
        QTest::keyRelease(w.window(), Qt::Key_Right);
        Drain();
        state.ResumeTiming();
        w.Keys(undo);
        Drain();
    }
}

void TimeUndoSteps(benchmark::State &state, Window &w)
{
    TimeUndoAfterKey(state, w, 0);
}

void ArrowKeyOn(benchmark::State &state, Page page, QSize size = kDefaultWindow)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate(size);
    CheckBoxes(state, w, n);
    w.Click(w.VisibleBox());
    TimeArrowKeys(state, w);
}

// A row and its twins on a busy page (the grid painted and a photo in every
// 25th box) and on a dense one: `run(state, page, ...)`, the arguments
// given by `args` (ON_EACH_PAGE: the numbers of boxes).
#define ON_EACH_PAGE_WITH(args, name, run, ...)                                                         \
    void BM_Window_##name(benchmark::State &state) { run(state, Page::Sparse __VA_OPT__(, ) __VA_ARGS__); } \
    BENCHMARK(BM_Window_##name)->Apply(args);                                                            \
    void BM_Window_##name##BusyPage(benchmark::State &state) { run(state, Page::Busy __VA_OPT__(, ) __VA_ARGS__); } \
    BENCHMARK(BM_Window_##name##BusyPage)->Apply(args);                                                  \
    void BM_Window_##name##DensePage(benchmark::State &state)                                            \
    {                                                                                                    \
        run(state, Page::Dense __VA_OPT__(, ) __VA_ARGS__);                                              \
    }                                                                                                    \
    BENCHMARK(BM_Window_##name##DensePage)->Apply(args);
#define ON_EACH_PAGE(name, run, ...) ON_EACH_PAGE_WITH(SizeArgs, name, run __VA_OPT__(, ) __VA_ARGS__)

ON_EACH_PAGE(ArrowKey, ArrowKeyOn)
// The single-box rows ending in _1600x1000 time the same edit in a window
// of 1 600 x 1 000 pixels, which shows more of the page.
ON_EACH_PAGE(ArrowKey_1600x1000, ArrowKeyOn, kLargeWindow)

// Ctrl+Z on the grid (on `page`), timed by `time`.
void UndoOnGrid(benchmark::State &state, void (*time)(benchmark::State &, Window &), Page page = Page::Sparse,
                QSize size = kDefaultWindow)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate(size);
    CheckBoxes(state, w, n);
    time(state, w);
    CheckBoxes(state, w, n);
}

// Ctrl+Z after one box moved by an arrow key.
void UndoOn(benchmark::State &state, Page page, QSize size = kDefaultWindow)
{
    UndoOnGrid(state, TimeUndoSteps, page, size);
}

ON_EACH_PAGE(Undo, UndoOn)
ON_EACH_PAGE(Undo_1600x1000, UndoOn, kLargeWindow)


// Select all (the menu item "Seleccionar todo" by its shortcut), then
// Delete; the boxes come back by an undo step outside the timing.
void SelectAllDeleteOn(benchmark::State &state, Page page)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate();
    CheckBoxes(state, w, n);
    const QKeySequence all = w.Shortcut("mSeleccionarTodo");
    QAction *undo = w.form().MenuItem(QStringLiteral("mDeshacer"));
    int left = 0;
    Rest rest;
    for (auto _ : state) {
        state.PauseTiming();
        w.Click(w.VisibleBox());
        state.ResumeTiming();
        w.Keys(all);
        QTest::keyClick(w.window(), Qt::Key_Delete);
        Drain();
        state.PauseTiming();
        rest.Finish(w);
        left = w.form().doc().Count();
        // The deletion may have taken more than one undo level: the menu
        // item steps back until every box is there again.
        for (int k = 0; k < 10 && w.form().doc().Count() != n; ++k) {
            undo->trigger();
            Drain();
        }
        if (qEnvironmentVariableIsSet("WINDOW_BENCH_TRACE"))
            qWarning("deleted to %d, undone to %d", left, w.form().doc().Count());
        if (w.form().doc().Count() != n) {
            state.SkipWithError("the undo step did not bring the boxes back");
            break;
        }
        (void)w.form().cont()->Image();
        Drain();
        state.ResumeTiming();
    }
    rest.Report(state);
    if (left != 1)
        state.SkipWithError("the boxes were not deleted");
}
ON_EACH_PAGE(SelectAllDelete, SelectAllDeleteOn)

// A box dragged pixel by pixel: "move" is one mouse move (no live redraw)
// until the repaint is done; "live" is a move that redraws the page.
void Drag(benchmark::State &state, bool live)
{
    const int n = int(state.range(0));
    Window w(Document(n));
    w.Activate();
    CheckBoxes(state, w, n);
    const int box = w.VisibleBox();
    QPoint p = w.BoxCentre(box);
    QTest::mousePress(w.window(), Qt::LeftButton, {}, p);
    Drain();
    int step = 1;
    const int startX = p.x();
    for (auto _ : state) {
        // Moves one pixel at a time until one of the kind timed: the live
        // redraw runs when the dragged box's new place asks for it.
        double s = 0;
        for (int guard = 0; guard < 400; ++guard) {
            if (p.x() + step > startX + 300 || p.x() + step < startX - 300)
                step = -step;
            s = Seconds([&] {
                p.rx() += step;
                QTest::mouseMove(w.window(), p);
                Drain();
            });
            const rf::Document &d = w.form().doc();
            if (rf::LiveRedrawDue(d.Box(d.cuadrosel()).Left) == live)
                break;
        }
        state.SetIterationTime(s);
    }
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, p);
    Drain();
}

void BM_Window_DragMove(benchmark::State &state)
{
    Drag(state, false);
}
BENCHMARK(BM_Window_DragMove)->Apply(SizeArgs)->UseManualTime();

void BM_Window_DragLiveRedraw(benchmark::State &state)
{
    Drag(state, true);
}
BENCHMARK(BM_Window_DragLiveRedraw)->Apply(SizeArgs)->UseManualTime();

// ---- the edits a user makes by mouse, and paste ---------------------------

// The row's document in the active window, after one click on a box and
// with the page scrolled back to its top left (Window::ClickAndScrollHome).
Window &OpenAtHome(benchmark::State &state, std::unique_ptr<Window> &window, Page page = Page::Sparse,
                   QSize size = kDefaultWindow)
{
    const int n = int(state.range(0));
    window = std::make_unique<Window>(Document(n, page));
    window->Activate(size);
    CheckBoxes(state, *window, n);
    window->ClickAndScrollHome();
    return *window;
}

// A click on a box (press and release at its centre), on two boxes in
// turn, so that each click changes the selection: the release redraws the
// page and records an undo snapshot.
void ClickBoxOn(benchmark::State &state, Page page, QSize size = kDefaultWindow)
{
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page, size);
    int box = w.VisibleBox();
    for (auto _ : state) {
        box = box == 1 ? 2 : 1;
        w.Click(box);
    }
    if (w.form().doc().cuadrosel() != box || w.form().doc().BoxSelCount() != 1)
        state.SkipWithError("the click did not select the box");
}

ON_EACH_PAGE(ClickBox, ClickBoxOn)
ON_EACH_PAGE(ClickBox_1600x1000, ClickBoxOn, kLargeWindow)

// A box pressed and moved `step` pixels twice (the drag under way, its
// release still to come): where the pointer is.
QPoint PressAndMove(Window &w, int box, int step)
{
    QPoint p = w.BoxCentre(box);
    QTest::mousePress(w.window(), Qt::LeftButton, {}, p);
    Drain();
    for (int k = 0; k < 2; ++k) {
        p.rx() += step;
        QTest::mouseMove(w.window(), p);
        Drain();
    }
    return p;
}

// The end of a drag: a box pressed and moved a few pixels (untimed, right
// and back left in turn), then the release that drops it, redraws the page
// and records an undo snapshot.
void DragEndOn(benchmark::State &state, Page page, QSize size = kDefaultWindow)
{
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page, size);
    const int box = w.VisibleBox();
    int step = 3;
    for (auto _ : state) {
        state.PauseTiming();
        const float before = w.form().doc().Box(box).Left;
        const QPoint p = PressAndMove(w, box, step);
        step = -step;
        state.ResumeTiming();
        QTest::mouseRelease(w.window(), Qt::LeftButton, {}, p);
        Drain();
        state.PauseTiming();
        if (w.form().doc().Box(box).Left == before) {
            state.SkipWithError("the drag did not move the box");
            break;
        }
        state.ResumeTiming();
    }
}

ON_EACH_PAGE(DragEnd, DragEndOn)
ON_EACH_PAGE(DragEnd_1600x1000, DragEndOn, kLargeWindow)

// A caption edited in the box window: a right click on the box opens it and
// a new caption is typed (untimed); Enter in the text field writes the
// caption, redraws the page, records an undo snapshot and closes the
// window. The captions "Uno" and "Dos" take turns.
void CaptionEditOn(benchmark::State &state, Page page)
{
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page);
    const int box = w.VisibleBox();
    bool uno = true;
    for (auto _ : state) {
        state.PauseTiming();
        const QPoint p = w.BoxCentre(box);
        QTest::mousePress(w.window(), Qt::RightButton, {}, p);
        QTest::mouseRelease(w.window(), Qt::RightButton, {}, p);
        Drain();
        QPointer<QWidget> tx = rf::Ventanas::Find(QStringLiteral("tx"));
        QWidget *text = tx ? tx->findChild<QWidget *>(QStringLiteral("Text1")) : nullptr;
        if (!text || !QTest::qWaitForWindowActive(tx) || !text->hasFocus()) {
            state.SkipWithError("the box window did not open with its text field");
            break;
        }
        const char *typed = uno ? "Uno" : "Dos";
        const QString caption = QString::fromLatin1(typed);
        for (const char *c = typed; *c; ++c)
            QTest::keyClick(tx->windowHandle(), *c);
        Drain();
        state.ResumeTiming();
        QTest::keyClick(tx->windowHandle(), Qt::Key_Return);
        Drain();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Drain();
        if (w.form().doc().Box(box).Caption != caption || (tx && tx->isVisible())) {
            state.SkipWithError("the caption was not written");
            break;
        }
        uno = !uno;
        state.ResumeTiming();
    }
}

ON_EACH_PAGE(CaptionEdit, CaptionEditOn)

// Paste by its shortcut: `copied` boxes copied before (untimed), pasted as
// new boxes, redrawn with an undo snapshot; Delete (untimed) takes the
// pasted boxes, which are the ones selected, away again. (Undo would do it
// too, but the next paste would then write its snapshot over an older one
// of the same level, a cost an ordinary edit does not meet.)
void PasteBench(benchmark::State &state, Page page, bool all, QSize size = kDefaultWindow)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate(size);
    CheckBoxes(state, w, n);
    w.Click(w.VisibleBox());
    if (all)
        w.Keys(w.Shortcut("mSeleccionarTodo"));
    w.Keys(w.Shortcut("mCopiar"));
    Drain();
    const int copied = all ? n : 1;
    const QKeySequence paste = w.Shortcut("mPegar");
    for (auto _ : state) {
        w.Keys(paste);
        Drain();
        state.PauseTiming();
        const int pasted = w.form().doc().Count() - n;
        QTest::keyClick(w.window(), Qt::Key_Delete);
        Drain();
        if (pasted != copied || w.form().doc().Count() != n) {
            state.SkipWithError("the boxes were not pasted, or Delete did not take them away");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["pasted"] = copied;
}

ON_EACH_PAGE(PasteOneBox, PasteBench, false)
ON_EACH_PAGE(PasteOneBox_1600x1000, PasteBench, false, kLargeWindow)
// Every box of the diagram copied and pasted: the diagram doubles.
ON_EACH_PAGE(PasteAllBoxes, PasteBench, true)

// Every box selected (by the shortcut of "Seleccionar todo") and moved
// right by one arrow key at each iteration: the page grows at each press
// once the boxes reach its edge. The first press, untimed, is given apart
// (first_key_ms): the page's picture was made to the page's size when the
// diagram was opened, and that press gives its memory room to grow; on a
// big diagram it weighs on the few timed presses a row has.
void MoveAllRightOn(benchmark::State &state, Page page)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate();
    CheckBoxes(state, w, n);
    w.Click(w.VisibleBox());
    w.Keys(w.Shortcut("mSeleccionarTodo"));
    Drain();
    if (w.form().doc().BoxSelCount() != n)
        state.SkipWithError("the boxes were not all selected");
    const float left = w.form().doc().Box(n - 1).Left;
    QElapsedTimer first;
    first.start();
    QTest::keyClick(w.window(), Qt::Key_Right);
    Drain();
    state.counters["first_key_ms"] = double(first.nsecsElapsed()) / 1.0e6;
    (void)w.form().cont()->Image();
    Drain();
    int presses = 1;
    Rest rest;
    for (auto _ : state) {
        QTest::keyClick(w.window(), Qt::Key_Right);
        Drain();
        ++presses;
        state.PauseTiming();
        rest.Finish(w);
        state.ResumeTiming();
    }
    rest.Report(state);
    if (w.form().doc().Box(n - 1).Left != left + 45.0f * float(presses))
        state.SkipWithError("the keys did not move every box");
}
ON_EACH_PAGE(MoveAllRight, MoveAllRightOn)

// ---- Ctrl+Z after each edit -------------------------------------------------

// The edits whose Ctrl+Z is timed.
enum class Edit { Click, DragEnd, PasteOneBox, SelectAllDelete, MoveAllRight };

// The edit (untimed), then its Ctrl+Z (timed); the document has its n
// boxes again after each.
void UndoAfterEditOn(benchmark::State &state, Page page, Edit edit, QSize size = kDefaultWindow)
{
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page, size);
    const int n = int(state.range(0));
    const QKeySequence undo = w.Shortcut("mDeshacer");
    const int box = w.VisibleBox();
    if (edit == Edit::PasteOneBox) {
        w.Click(box);
        w.Keys(w.Shortcut("mCopiar"));
        Drain();
    }
    int step = 3;
    bool other = false;
    Rest rest;
    for (auto _ : state) {
        state.PauseTiming();
        const int levelBefore = w.form().doc().NivelUndo;
        switch (edit) {
        case Edit::Click:
            other = !other;
            w.Click(other ? box + 1 : box);
            break;
        case Edit::DragEnd: {
            const QPoint p = PressAndMove(w, box, step);
            step = -step;
            QTest::mouseRelease(w.window(), Qt::LeftButton, {}, p);
            break;
        }
        case Edit::PasteOneBox:
            w.Keys(w.Shortcut("mPegar"));
            break;
        case Edit::SelectAllDelete:
            w.Click(box);
            w.Keys(w.Shortcut("mSeleccionarTodo"));
            QTest::keyClick(w.window(), Qt::Key_Delete);
            break;
        case Edit::MoveAllRight:
            w.Click(box);
            w.Keys(w.Shortcut("mSeleccionarTodo"));
            QTest::keyClick(w.window(), Qt::Key_Right);
            break;
        }
        Drain();
        (void)w.form().cont()->Image();
        Drain();
        if (w.form().doc().NivelUndo == levelBefore) {
            state.SkipWithError("the edit made no undo level");
            break;
        }
        state.ResumeTiming();
        // A deletion may have taken more than one undo level: Ctrl+Z is
        // pressed until every box is there again.
        for (int k = 0; k < 10 && (k == 0 || w.form().doc().Count() != n); ++k) {
            w.Keys(undo);
            Drain();
        }
        state.PauseTiming();
        rest.Finish(w);
        if (w.form().doc().Count() != n) {
            state.SkipWithError("the Ctrl+Z did not give the boxes back");
            break;
        }
        state.ResumeTiming();
    }
    rest.Report(state);
}

ON_EACH_PAGE(ClickBox_Undo, UndoAfterEditOn, Edit::Click)
ON_EACH_PAGE(DragEnd_Undo, UndoAfterEditOn, Edit::DragEnd)
ON_EACH_PAGE(PasteOneBox_Undo, UndoAfterEditOn, Edit::PasteOneBox)
ON_EACH_PAGE(SelectAllDelete_Undo, UndoAfterEditOn, Edit::SelectAllDelete)
ON_EACH_PAGE(MoveAllRight_Undo, UndoAfterEditOn, Edit::MoveAllRight)
ON_EACH_PAGE(ClickBox_Undo_1600x1000, UndoAfterEditOn, Edit::Click, kLargeWindow)
ON_EACH_PAGE(DragEnd_Undo_1600x1000, UndoAfterEditOn, Edit::DragEnd, kLargeWindow)
ON_EACH_PAGE(PasteOneBox_Undo_1600x1000, UndoAfterEditOn, Edit::PasteOneBox, kLargeWindow)

// ---- Ctrl+Z five in a row --------------------------------------------------

// A click on a box and five arrow keys (untimed) make five levels; each
// iteration is then one Ctrl+Z of the five in a row, each going back one
// level. rss_growth_MB: the most the process's resident memory grew over
// one run of five.
void UndoFiveInARowOn(benchmark::State &state, Page page)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate();
    CheckBoxes(state, w, n);
    const QKeySequence undo = w.Shortcut("mDeshacer");
    int step = 0;
    double before = 0;
    double growth = 0;
    for (auto _ : state) {
        if (step == 0) {
            state.PauseTiming();
            w.Click(w.VisibleBox());
            for (int k = 0; k < 5; ++k) {
                QTest::keyClick(w.window(), Qt::Key_Right);
                Drain();
            }
            before = ResidentMegabytes();
            state.ResumeTiming();
        }
        w.Keys(undo);
        Drain();
        if (++step == 5) {
            state.PauseTiming();
            growth = std::max(growth, ResidentMegabytes() - before);
            step = 0;
            state.ResumeTiming();
        }
    }
    state.counters["rss_growth_MB"] = growth;
    CheckBoxes(state, w, n);
}

ON_EACH_PAGE(UndoFiveInARow, UndoFiveInARowOn)

// ---- a diagram of pictures -------------------------------------------------
//
// A teacher's outline of 200 boxes of 3 000 x 2 000 twips, each showing a
// photo of its own of 800 x 600 pixels (JPEG and PNG in turn), beside the
// same outline without pictures, in the same run. The peak_MB counters give
// the process's peak memory from the row's start (run a row alone for a
// figure of its own).

constexpr int kPictureBoxes = bench::kOutlineBoxes;

// The outline, with its photos when `pictures`; written once per run.
QString PictureDocument(bool pictures)
{
    const QString path =
        Work().filePath(pictures ? QStringLiteral("fotos.qzm") : QStringLiteral("sin_fotos.qzm"));
    if (QFileInfo::exists(path))
        return path;
    bench::WritePhotoOutline(path, pictures);
    return path;
}

void PictureArgs(benchmark::internal::Benchmark *b)
{
    b->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

// The outline opened in the active window and one box clicked, counting
// the peak memory from here.
Window &OpenPictures(benchmark::State &state, std::unique_ptr<Window> &window)
{
    const QString path = PictureDocument(state.range(0) != 0);
    ResetPeak();
    window = std::make_unique<Window>(path);
    window->Activate();
    CheckBoxes(state, *window, kPictureBoxes);
    window->Click(window->VisibleBox());
    return *window;
}

void BM_Pictures_ArrowKey(benchmark::State &state)
{
    std::unique_ptr<Window> window;
    TimeArrowKeys(state, OpenPictures(state, window));
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Pictures_ArrowKey)->Apply(PictureArgs);

void BM_Pictures_Undo(benchmark::State &state)
{
    std::unique_ptr<Window> window;
    Window &w = OpenPictures(state, window);
    TimeUndoSteps(state, w);
    CheckBoxes(state, w, kPictureBoxes);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Pictures_Undo)->Apply(PictureArgs);

// ---- the undo levels' disk and the first Ctrl+Z after a held key ----

// What the window's undo folder holds on disk, MB.
double UndoFolderMegabytes(Window &w)
{
    qint64 bytes = 0;
    QDirIterator it(w.form().UndoLevels().Folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += it.nextFileInfo().size();
    return double(bytes) / (1024.0 * 1024.0);
}

// Arrow keys on the outline after the first level: what the undo folder
// takes per key (disk_MB_per_key: a level file, and any picture not yet
// stored), its newest level file (level_KB), and the undo folder after
// the keys of the run (folder_MB; with --benchmark_min_time=200x the 200
// keys of the target) beside the document's size (document_MB). No level
// is dropped within these keys, so the folder's growth is what was
// written into it.
void BM_Pictures_ArrowKeyDisk(benchmark::State &state)
{
    std::unique_ptr<Window> window;
    Window &w = OpenPictures(state, window);
    rf::UndoHistory &undo = w.form().UndoLevels();
    undo.Store().Drain();
    const double before = UndoFolderMegabytes(w);
    TimeArrowKeys(state, w);
    undo.Store().Drain();
    const double after = UndoFolderMegabytes(w);
    state.counters["disk_MB_per_key"] = (after - before) / double(state.iterations());
    state.counters["level_KB"] = double(QFileInfo(undo.LevelPath(w.form().doc().NivelUndo)).size()) / 1024.0;
    state.counters["folder_MB"] = after;
    state.counters["bound_MB"] = double(undo.Bound()) / (1024.0 * 1024.0);
    state.counters["document_MB"] =
        double(QFileInfo(PictureDocument(state.range(0) != 0)).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Pictures_ArrowKeyDisk)->Apply(PictureArgs)->Iterations(200);

// The first Ctrl+Z right after an arrow key held down for 30 presses.
void TimeUndoAfterHeldKey(benchmark::State &state, Window &w)
{
    TimeUndoAfterKey(state, w, 29);
}

void BM_Pictures_UndoAfterHeldKey(benchmark::State &state)
{
    std::unique_ptr<Window> window;
    Window &w = OpenPictures(state, window);
    TimeUndoAfterHeldKey(state, w);
    CheckBoxes(state, w, kPictureBoxes);
    state.counters["levels_in_memory"] = w.form().UndoLevels().LevelsInMemory();
}
BENCHMARK(BM_Pictures_UndoAfterHeldKey)->Apply(PictureArgs);

void BM_Window_UndoAfterHeldKey(benchmark::State &state)
{
    UndoOnGrid(state, TimeUndoAfterHeldKey);
}
BENCHMARK(BM_Window_UndoAfterHeldKey)->Apply(SizeArgs);

// The window thread's own work on the undo levels while arrow keys move one
// box (all:0) or every box (all:1), right and left in turn:
// undo_ms_per_level, the processor time the recording of a level took on
// that thread, and undo_share, that time over the whole of the keys'
// processor time on that thread (the redraw most of it).
void UndoWorkOn(benchmark::State &state, Page page)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate();
    CheckBoxes(state, w, n);
    w.Click(w.VisibleBox());
    if (state.range(1) != 0)
        w.Keys(w.Shortcut("mSeleccionarTodo"));
    Drain();
    rf::UndoHistory &undo = w.form().UndoLevels();
    const double work = undo.RecordingSeconds();
    const int levels = undo.LevelsRecorded();
    const double cpu = bench::ThreadSeconds();
    bool right = true;
    for (auto _ : state) {
        QTest::keyClick(w.window(), right ? Qt::Key_Right : Qt::Key_Left);
        Drain();
        right = !right;
    }
    const double spent = undo.RecordingSeconds() - work;
    const int recorded = undo.LevelsRecorded() - levels;
    const double keys = bench::ThreadSeconds() - cpu;
    state.counters["undo_ms_per_level"] = recorded > 0 ? spent * 1000.0 / recorded : 0;
    state.counters["undo_share"] = keys > 0 ? spent / keys : 0;
}

void UndoWorkArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"boxes", "all"})->ArgsProduct({{1000, 5000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);
}

void BM_Window_UndoWork(benchmark::State &state)
{
    UndoWorkOn(state, Page::Sparse);
}
BENCHMARK(BM_Window_UndoWork)->Apply(UndoWorkArgs);

void BM_Window_UndoWorkBusyPage(benchmark::State &state)
{
    UndoWorkOn(state, Page::Busy);
}
BENCHMARK(BM_Window_UndoWorkBusyPage)->Apply(UndoWorkArgs);

void BM_Window_UndoWorkDensePage(benchmark::State &state)
{
    UndoWorkOn(state, Page::Dense);
}
BENCHMARK(BM_Window_UndoWorkDensePage)->Apply(UndoWorkArgs);

// ---- right after an every-box edit ------------------------------------------

// Runs the window's events until `due` (ns of `clock`), as the window does
// while the user does nothing: whatever it was doing when the moment came
// (the rest of a page drawn in idle time) goes on to its end. Returns how
// late the window was free for the next event, ns.
qint64 RunUntil(const QElapsedTimer &clock, qint64 due)
{
    for (;;) {
        const qint64 left = due - clock.nsecsElapsed();
        if (left <= 0)
            return -left;
        // A timer wakes the event loop at the moment.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(int((left + 999999) / 1000000));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Every box selected once, then moved by an arrow key, right and left in
// turn, the events it caused handled: the rest of the page is owed.
class EveryBoxEdit
{
public:
    EveryBoxEdit(benchmark::State &state, Window &w, int n) : m_w(w)
    {
        w.Click(w.VisibleBox());
        w.Keys(w.Shortcut("mSeleccionarTodo"));
        Drain();
        if (w.form().doc().BoxSelCount() != n)
            state.SkipWithError("the boxes were not all selected");
    }
    void Key()
    {
        QTest::keyClick(m_w.window(), m_right ? Qt::Key_Right : Qt::Key_Left);
        Drain();
        m_right = !m_right;
    }

private:
    Window &m_w;
    bool m_right = true;
};

// The scroll bar `name` ("hs", "vs") of the window.
QScrollBar *Bar(Window &w, const char *name)
{
    return w.form().findChild<QScrollBar *>(QString::fromLatin1(name));
}

// A part of the scroll bar (its slider, the groove after it) in the
// window's coordinates.
QRect BarPart(Window &w, QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
    return r.translated(bar->mapTo(&w.form(), QPoint(0, 0)));
}

// How the page is scrolled, by the mouse on the vertical scroll bar: one
// page step (a click in the groove below the slider), or to the far side
// of the page (the slider dragged to the groove's end).
enum class Scroll { PageStep, FarSide };

// Each iteration (untimed) scrolls back to the top left, lets the window
// finish the page, moves every box by an arrow key; then (timed) the scroll,
// right after the key, before the window was idle.
void ScrollAfterEditOn(benchmark::State &state, Page page, Scroll scroll)
{
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page);
    const int n = int(state.range(0));
    EveryBoxEdit edit(state, w, n);
    QScrollBar *vs = Bar(w, "vs");
    if (!vs || vs->maximum() <= vs->minimum())
        state.SkipWithError("the page does not scroll");
    Rest rest;
    int moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.error_occurred())
            break;
        vs->setValue(vs->minimum());
        (void)w.form().cont()->Image();
        Drain();
        edit.Key();
        const int before = vs->value();
        QPoint from, to;
        if (scroll == Scroll::PageStep) {
            from = to = BarPart(w, vs, QStyle::SC_ScrollBarAddPage).center();
        } else {
            const QRect slider = BarPart(w, vs, QStyle::SC_ScrollBarSlider);
            const QRect groove = BarPart(w, vs, QStyle::SC_ScrollBarGroove);
            from = slider.center();
            to = QPoint(from.x(), groove.bottom() + slider.height());
        }
        state.ResumeTiming();
        QTest::mousePress(w.window(), Qt::LeftButton, {}, from);
        if (to != from)
            QTest::mouseMove(w.window(), to);
        QTest::mouseRelease(w.window(), Qt::LeftButton, {}, to);
        Drain();
        state.PauseTiming();
        moved = vs->value() - before;
        if (moved <= 0 || (scroll == Scroll::FarSide && vs->value() != vs->maximum())) {
            state.SkipWithError("the scroll bar did not scroll the page");
            break;
        }
        rest.Finish(w);
        state.ResumeTiming();
    }
    rest.Report(state);
    state.counters["scrolled_px"] = moved;
}

ON_EACH_PAGE(PageStep_AfterMoveAll, ScrollAfterEditOn, Scroll::PageStep)
ON_EACH_PAGE(ScrollFarSide_AfterMoveAll, ScrollAfterEditOn, Scroll::FarSide)

void KeyDelayArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"boxes", "delay_ms"})
        ->ArgsProduct({{1000, 5000, 20000}, {0, 100, 200, 300}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

// Every box moved by an arrow key (untimed), then another such key
// `delay_ms` after the first was handled, the window running its events
// meanwhile as it does while the user waits (the rest of the page drawn in
// its idle time). The row times the second key from the moment it comes to
// the end of the events it caused: a key that comes while the window draws
// part of the rest waits for it.
void KeyAfterEditOn(benchmark::State &state, Page page)
{
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page);
    const int n = int(state.range(0));
    const qint64 delay = state.range(1) * 1000000;
    EveryBoxEdit edit(state, w, n);
    Rest rest;
    double waited = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (state.error_occurred())
            break;
        (void)w.form().cont()->Image();
        Drain();
        edit.Key();
        const qint64 due = clock.nsecsElapsed() + delay;
        const qint64 late = RunUntil(clock, due);
        waited += double(late) / 1.0e6;
        edit.Key();
        state.SetIterationTime(double(clock.nsecsElapsed() - due) / 1.0e9);
        rest.Finish(w);
    }
    rest.Report(state);
    // How long, of the key's time, the window was still busy when it came.
    state.counters["waited_ms"] = state.iterations() ? waited / double(state.iterations()) : 0.0;
}

ON_EACH_PAGE_WITH(KeyDelayArgs, Key_AfterMoveAll, KeyAfterEditOn)

// The processor time the window's thread has spent so far, ms.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1.0e3 + double(t.tv_nsec) / 1.0e6;
}

// Every box moved by an arrow key, then the window left idle until the
// rest of the page is drawn in its idle bands. Timed: the processor time of
// the window's thread over the key and all the rest it left (the manual
// time); key_ms, the key's part of it; bands, the idle bands drawn; band_ms,
// the longest of them (what a key pressed meanwhile may wait for).
void IdleRestOn(benchmark::State &state, Page page)
{
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page);
    const int n = int(state.range(0));
    EveryBoxEdit edit(state, w, n);
    double keyMs = 0, longest = 0;
    int bands = 0;
    for (auto _ : state) {
        if (state.error_occurred())
            break;
        (void)w.form().cont()->Image();
        Drain();
        OwedPage &owed = w.form().PageOwed();
        const int bandsBefore = owed.BandsDrawn();
        const double t0 = ThreadMs();
        edit.Key();
        keyMs += ThreadMs() - t0;
        while (owed.Pending()) {
            const int k = owed.BandsDrawn();
            const double b0 = ThreadMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (owed.BandsDrawn() != k)
                longest = std::max(longest, ThreadMs() - b0);
        }
        Drain();
        state.SetIterationTime((ThreadMs() - t0) / 1.0e3);
        bands += owed.BandsDrawn() - bandsBefore;
    }
    const double its = std::max<double>(1, double(state.iterations()));
    state.counters["key_ms"] = keyMs / its;
    state.counters["bands"] = bands / its;
    state.counters["band_ms"] = longest;
}

void IdleRestArgs(benchmark::internal::Benchmark *b)
{
    b->ArgName("boxes")->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

ON_EACH_PAGE_WITH(IdleRestArgs, IdleRest_AfterMoveAll, IdleRestOn)

// An arrow key held down for 3 s with every box selected, repeating 30
// times a second as the keyboard does. The keys come at their moments
// whatever the window does; those that came while it was busy are handled
// together, then the page is repainted once, as a window system queues
// them. Counters: key_ms, the window's time per key; behind_ms, how long
// after the key was let go the window had handled it; writer_s, from the
// release until the undo store's writer had done all it was given, the
// window running its events; rss_open_MB, the process after the document
// opened, and rss_before, rss_after, the process before the keys and once
// the writer was done, over that; undo_folder_MB, the undo folder then.
void HoldArgs(benchmark::internal::Benchmark *b)
{
    b->ArgName("boxes")->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

void HoldArrowEveryBoxOn(benchmark::State &state, Page page)
{
    constexpr qint64 kRepeatNs = 1000000000 / 30;
    constexpr int kRepeats = 90;  // 3 s
    std::unique_ptr<Window> window;
    Window &w = OpenAtHome(state, window, page);
    const int n = int(state.range(0));
    (void)w.form().cont()->Image();
    Drain();
    rf::UndoHistory &undo = w.form().UndoLevels();
    undo.Store().Drain();
    const double open = ResidentMegabytes();
    EveryBoxEdit edit(state, w, n);
    const float left = w.form().doc().Box(n - 1).Left;
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        QElapsedTimer clock;
        clock.start();
        double busy = 0;
        int sent = 0;
        // Presses at 0, 1/30 s, ..., the release at 3 s.
        const auto dueOf = [](int k) { return qint64(k) * kRepeatNs; };
        while (sent <= kRepeats) {
            RunUntil(clock, dueOf(sent));
            const qint64 start = clock.nsecsElapsed();
            // Every key that came by now, then the repaint.
            while (sent <= kRepeats && dueOf(sent) <= clock.nsecsElapsed()) {
                if (sent == kRepeats)
                    QTest::keyRelease(w.window(), Qt::Key_Right);
                else
                    QTest::keyEvent(QTest::Press, w.window(), Qt::Key_Right, Qt::NoModifier, -1);
                ++sent;
            }
            Drain();
            busy += double(clock.nsecsElapsed() - start) / 1.0e6;
        }
        const qint64 released = dueOf(kRepeats);
        const double behind = double(clock.nsecsElapsed() - released) / 1.0e6;
        while (undo.Store().Busy())
            RunUntil(clock, clock.nsecsElapsed() + 1000000);
        const double writer = double(clock.nsecsElapsed() - released) / 1.0e9;
        state.SetIterationTime(double(released) / 1.0e9 + behind / 1.0e3);
        state.counters["key_ms"] = busy / kRepeats;
        state.counters["behind_ms"] = behind;
        state.counters["writer_s"] = writer;
        state.counters["rss_open_MB"] = open;
        state.counters["rss_before"] = before / open;
        state.counters["rss_after"] = ResidentMegabytes() / open;
        state.counters["undo_folder_MB"] = UndoFolderMegabytes(w);
    }
    // The page's limits may stop the boxes before every key moved them.
    const float moved = w.form().doc().Box(n - 1).Left - left;
    state.counters["moved_px"] = moved / rf::kTwipsPerPixel;
    if (moved <= 0)
        state.SkipWithError("the keys did not move every box");
}

ON_EACH_PAGE_WITH(HoldArgs, HoldArrowEveryBox, HoldArrowEveryBoxOn)

// The exports, each as its menu path ends: the flattened page written.
// PluginBmp: the page picture a plug-in asks for, GuardarBitmap called by
// name with a file name, as plug-ins call it.
enum class Export { Bmp, Gif, Jpeg, Pdf, PluginBmp };

void RunExport(Window &w, Export kind, const QString &base)
{
    Form1 &f = w.form();
    switch (kind) {
    case Export::Bmp:
        f.GuardarBitmap(base + QStringLiteral(".bmp"));
        break;
    case Export::PluginBmp:
        rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {base + QStringLiteral(".bmp")},
                           rf::CallKind::Method);
        break;
    case Export::Gif:
        f.GuardarGIF2Archivo(base + QStringLiteral(".gif"));
        break;
    case Export::Jpeg:
        f.GuardarJPG(base + QStringLiteral(".jpg"), 75, QString(), 0, QString());
        break;
    case Export::Pdf:
        rf::test::PrintToPdf(f, base + QStringLiteral(".pdf"));
        break;
    }
    Drain();
}

// What happens before each export, untimed: nothing (the same export runs
// again on an unchanged document), an arrow key moving one box, so that
// nothing drawn before can be taken over, or every box (selected once)
// moved by an arrow key, the export then coming right after the key, before
// the window was idle.
enum class Before { Nothing, OneBox, EveryBox };

void ExportBench(benchmark::State &state, Page page, Export kind, Before before)
{
    const int n = int(state.range(0));
    Window w(Document(n, page));
    w.Activate();
    CheckBoxes(state, w, n);
    const bool afterEdit = before != Before::Nothing;
    if (afterEdit)
        w.Click(w.VisibleBox());
    if (before == Before::EveryBox) {
        w.Keys(w.Shortcut("mSeleccionarTodo"));
        Drain();
        if (w.form().doc().BoxSelCount() != n)
            state.SkipWithError("the boxes were not all selected");
    }
    const QString base = Work().filePath(QStringLiteral("salida_%1").arg(n));
    double peak = 0;
    bool right = true;
    // The page drawn back for the window after the export leaves what lies
    // out of sight to the window's idle time: drawn here, untimed. How
    // often something was left at all is counted.
    Rest rest;
    int leftOwed = 0, exports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (afterEdit) {
            QTest::keyClick(w.window(), right ? Qt::Key_Right : Qt::Key_Left);
            Drain();
            right = !right;
        }
        ResetPeak();
        state.ResumeTiming();
        RunExport(w, kind, base);
        state.PauseTiming();
        peak = std::max(peak, PeakMegabytes());
        leftOwed += w.form().PageOwed().Pending() ? 1 : 0;
        ++exports;
        rest.Finish(w);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["left_owed"] = exports ? double(leftOwed) / exports : 0.0;
    rest.Report(state);
}

// Each export on the three pages: on an unchanged document, right after an
// arrow key moved one box, and right after every box moved.
#define EXPORT_BENCH(name, kind)                                                \
    ON_EACH_PAGE(name, ExportBench, kind, Before::Nothing)                      \
    ON_EACH_PAGE(name##_AfterEdit, ExportBench, kind, Before::OneBox)           \
    ON_EACH_PAGE(name##_AfterMoveAll, ExportBench, kind, Before::EveryBox)

EXPORT_BENCH(ExportBmp, Export::Bmp)
EXPORT_BENCH(ExportGif, Export::Gif)
EXPORT_BENCH(ExportJpeg, Export::Jpeg)
EXPORT_BENCH(PrintPdf, Export::Pdf)
EXPORT_BENCH(PluginPicture, Export::PluginBmp)

// ---- the reference: a bare Qt main window -------------------------------

std::unique_ptr<QMainWindow> BareWindow()
{
    auto w = std::make_unique<QMainWindow>();
    for (const char *m : {"Archivo", "Edición", "Esquema", "Ayuda"}) {
        QMenu *menu = w->menuBar()->addMenu(QString::fromUtf8(m));
        for (int i = 0; i < 8; ++i)
            menu->addAction(QStringLiteral("Orden %1").arg(i));
    }
    QToolBar *bar = w->addToolBar(QStringLiteral("Barra"));
    for (int i = 0; i < 16; ++i)
        bar->addAction(QStringLiteral("B%1").arg(i));
    w->setCentralWidget(new QWidget);
    w->resize(1024, 768);
    return w;
}

void BM_BareWindow_StartToFirstPaint(benchmark::State &state)
{
    {
        // Untimed, as the program's window (see BM_Window_StartNoDocument).
        auto w = BareWindow();
        w->show();
        Drain();
        w.reset();
        Drain();
    }
    for (auto _ : state) {
        auto w = BareWindow();
        w->show();
        Drain();
        state.PauseTiming();
        w.reset();
        Drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindow_StartToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_BareWindow_Repaint(benchmark::State &state)
{
    auto w = BareWindow();
    w->show();
    Drain();
    for (auto _ : state) {
        w->update();
        w->centralWidget()->update();
        Drain();
    }
}
BENCHMARK(BM_BareWindow_Repaint)->Unit(benchmark::kMillisecond);

// ---- a start in a process of its own -------------------------------------
//
// A user's start is the first window of a new process: Qt's font database,
// style and platform window are made for it, as are the program's own first
// loads. Each iteration of these rows starts this benchmark program again in
// a mode that makes one window, the program's (as main() does) or the bare
// one, runs the event queue until it is empty and prints the time taken
// from the application object made to that point. The process's own start
// and end, the same for both windows, are left out. Each such process has a
// temporary home and program folder of its own, made before it is timed.

constexpr char kStartOneVariable[] = "WINDOW_BENCH_START_ONE";
// The document the program's window opens from its command line, if any.
constexpr char kStartDocumentVariable[] = "WINDOW_BENCH_START_DOCUMENT";

// In the child: one start of `which` ("window" or "bare"), timed; its
// seconds and the process's peak memory (MB) are the child's only output.
// Returns the process's exit code.
int StartOne(const QByteArray &which)
{
    if (which != "window" && which != "bare")
        return 2;
    const QString document = qEnvironmentVariable(kStartDocumentVariable);
    std::unique_ptr<Window> window;
    std::unique_ptr<QMainWindow> bare;
    const double seconds = Seconds([&] {
        if (which == "window") {
            window = std::make_unique<Window>(document);
        } else {
            bare = BareWindow();
            bare->show();
            Drain();
        }
    });
    if (window && (window->form().doc().Count() < 1 || (!document.isEmpty() && window->form().doc().Count() < 2)))
        return 2;
    std::printf("%.9f %.1f\n", seconds, PeakMegabytes());
    return 0;
}

struct ChildStart
{
    double seconds = -1;  // negative when the start failed
    double peakMegabytes = 0;
};

// One start of `which` in a process of its own, with `document` on the
// program's command line.
ChildStart StartInNewProcess(const char *which, const QString &document = QString())
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStartOneVariable), QString::fromLatin1(which));
    env.insert(QString::fromLatin1(kStartDocumentVariable), document);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    const bool ended = child.waitForFinished(120000);
    const QList<QByteArray> said = child.readAllStandardOutput().simplified().split(' ');
    ChildStart r;
    bool read = said.size() == 2;
    if (read) {
        bool peakRead = false;
        r.seconds = said[0].toDouble(&read);
        r.peakMegabytes = said[1].toDouble(&peakRead);
        read = read && peakRead;
    }
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !read) {
        // What the child said goes to the output only when it failed: each
        // start would otherwise repeat Qt's notes about the set-up.
        std::fputs(child.readAllStandardError().constData(), stderr);
        r.seconds = -1;
    }
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration starts the program's window (with `document` when one is
// given) and then the bare one, each in a process of its own, so that both
// meet the machine in the same state; the iteration's time is the
// program's start. The counters give the medians of both, in
// milliseconds, of the program's start beyond the bare one's in the same
// iteration, and their ratio, and the program's peak memory.
void StartsBesideBareWindow(benchmark::State &state, const QString &document)
{
    std::vector<double> window, bare, beyond, peak;
    for (auto _ : state) {
        const ChildStart w = StartInNewProcess("window", document);
        const ChildStart b = StartInNewProcess("bare");
        if (w.seconds < 0 || b.seconds < 0) {
            state.SkipWithError("a start in a process of its own failed");
            break;
        }
        window.push_back(w.seconds);
        bare.push_back(b.seconds);
        beyond.push_back(w.seconds - b.seconds);
        peak.push_back(w.peakMegabytes);
        state.SetIterationTime(w.seconds);
    }
    const double w = Median(window) * 1000, b = Median(bare) * 1000;
    state.counters["window_ms"] = w;
    state.counters["bare_ms"] = b;
    state.counters["beyond_ms"] = Median(beyond) * 1000;
    state.counters["ratio"] = b > 0 ? w / b : 0;
    state.counters["peak_MB"] = Median(peak);
}

void BM_StartInNewProcess(benchmark::State &state)
{
    StartsBesideBareWindow(state, QString());
}
BENCHMARK(BM_StartInNewProcess)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

// The document of the row's boxes opened from the command line of a new
// process, to the window's first paint.
void BM_OpenInNewProcess(benchmark::State &state)
{
    StartsBesideBareWindow(state, Document(int(state.range(0))));
}
BENCHMARK(BM_OpenInNewProcess)
    ->ArgName("boxes")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The outline of 200 photos (pictures:1) or the same one without them
// (pictures:0) opened from the command line of a new process, to the
// window's first paint.
void BM_Pictures_OpenInNewProcess(benchmark::State &state)
{
    StartsBesideBareWindow(state, PictureDocument(state.range(0) != 0));
}
BENCHMARK(BM_Pictures_OpenInNewProcess)->Apply(PictureArgs)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    bench::WindowProcess process(argc, argv);
    g_messages = process.messages();
    int code = 0;
    if (const QByteArray which = qgetenv(kStartOneVariable); !which.isEmpty()) {
        code = StartOne(which);
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return code;
}
