// Seeded random edits made in the window as a user or a plug-in makes them
// (keys and the mouse through the page, the menus' shortcuts, the boxes'
// and the window's members by name, an export or a print that flattens the
// page and draws it back), on a sparse, a dense and a busy page:
// after each step, once the window's background work is over, the page
// picture and every box's face are those a fresh window opening the saved
// document draws whole, pixel for pixel. Some steps do not wait for the
// window to be idle after an edit of every box: the window made larger, a
// scroll, a key, a reader of the page, Ctrl+Z right after it; no paint of
// the page ever shows a part still left to draw. What a redraw sets on the
// boxes (BackStyle), read by name right after each step, is what the fresh
// window's whole redraw sets.
//
// A mismatch names the seed, the step, the edits so far and the pixels
// off. The run is short by default; for a long run by hand:
//   RAMIFLOXIA_RANDOM_STEPS   steps of each round (default kDefaultSteps)
//   RAMIFLOXIA_RANDOM_ROUNDS  rounds of each page, each with its own seed
//                             and a window of its own (default 1)
//   RAMIFLOXIA_RANDOM_SEED    the seed of the first round (default: the
//                             page's own); round r takes that seed + r
//   RAMIFLOXIA_RANDOM_GRID    the wide dots page's grid steps in twips,
//                             e.g. "60,45" (default "150,105")
//   RAMIFLOXIA_RANDOM_WINDOW  the window's size at the start of a round,
//                             e.g. "300x220" (default "260x230")
//   RAMIFLOXIA_RANDOM_NO_WAIT 1: most steps follow the one before without
//                             waiting for the window to be idle or for its
//                             pictures (the page is compared every few
//                             steps, and always after the last); the paints
//                             and the BackStyle reads are checked at every
//                             step all the same
// e.g. RAMIFLOXIA_RANDOM_ROUNDS=40 RAMIFLOXIA_RANDOM_STEPS=80
// test_app_random_edits_test --gtest_filter='*Dense*'
// The edits of a seed are the same on every run; when the pictures arrive
// is not: RAMIFLOXIA_SLOW_PICTURES=300 (every picture late) gives a fault
// that depends on it on every run.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/owed_page.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "platform/dispatch.h"
#include "platform/memory_info.h"
#include "render/lines.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "tests/support/menu_shortcut.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/print_to_pdf.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultSteps = 100;
// How long a page that differs from the fresh window's is given to show
// it all the same, for pictures let go of by an edit and read again in the
// background: far longer than they take, even on a busy machine.
constexpr int kArrivalMs = 20000;

int EnvInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// ---- the pages ---------------------------------------------------------

struct PageKind
{
    const char *name;
    quint64 seed;  // of the first round, unless the environment says
    std::function<void(rf::Document &)> build;
};

// A photo of its own for `n`: gradients that differ from one to the next.
QByteArray Photo(int n)
{
    QImage photo(40 + n % 17, 30 + n % 11, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 6 + n * 37) % 256, (y * 8 + n * 11) % 256, (x * y + n) % 256));
    return rf::test::PngBytes(photo);
}

void SetPhoto(rf::BoxData &b, int n)
{
    b.PicArray = Photo(n);
    b.PictureName = QStringLiteral("foto_%1.png").arg(n);
    b.UsePicture = true;
}

// `count` boxes of `width` x `height` twips in rows of `columns`, `gap`
// twips apart, captioned, each linked to the one above it (the first row to
// its left neighbour); alpha shadows, no grid, no paper limits.
void Grid(rf::Document &doc, int count, int columns, float width, float height, float gap, bool shapes)
{
    doc.ResetDefault();
    doc.FondoTipo = 0;
    doc.fondocolor = 0xFFFFFF;
    doc.DoSh = true;
    doc.TipoSombra = 2;
    doc.Grid = false;
    doc.GridP = false;
    doc.dibujarlimites = false;
    for (int i = 1; i < count; ++i)
        doc.AddBoxFromBox0();
    const qint32 backs[] = {0xFFFFFF, 0xC0E0FF, 0xD0FFD0, 0xFFD0E0};
    for (int i = 0; i < count; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = 240 + float(i % columns) * (width + gap);
        b.Top = 240 + float(i / columns) * (height + gap);
        b.Width = width;
        b.Height = height;
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
        if (shapes) {
            b.Shape = qint16(i % 4);
            b.BackColor = backs[i % 4];
        }
    }
    for (int i = 1; i < count; ++i)
        doc.Ligar(i >= columns ? i - columns : i - 1, i);
    // Some long links, across the boxes between their ends.
    for (int i = 3; i + 2 * columns + 3 < count; i += 7)
        doc.Ligar(i, i + 2 * columns + 3);
}

const PageKind kSparse{"sparse", 2004, [](rf::Document &doc) {
                           // Boxes 16 px apart, dashed wide links with arrowheads.
                           Grid(doc, 40, 8, 1200, 450, 240, false);
                           doc.EstiloLinea = 2;
                           doc.GrosorLinea = 2;
                           doc.Flechas = true;
                       }};

const PageKind kDense{"dense", 76002, [](rf::Document &doc) {
                          // Boxes touching their neighbours, about 105 x 43 px
                          // apart, four shapes in turn; the alpha shadows fall on
                          // the neighbours.
                          Grid(doc, 60, 10, 1575, 645, 0, true);
                          doc.EstiloLinea = 3;
                          doc.GrosorLinea = 3;
                          doc.ASHOffsetX = 4;
                          doc.ASHOffsetY = 4;
                      }};

const PageKind kBusy{"busy", 2005, [](rf::Document &doc) {
                         // Grid dots and a photo every few boxes, 16 px apart.
                         Grid(doc, 40, 8, 1200, 450, 240, true);
                         doc.Grid = true;
                         doc.GridP = true;
                         doc.GridX = 105;
                         doc.GridY = 90;
                         doc.EstiloLinea = 1;
                         doc.GrosorLinea = 4;
                         doc.Flechas = true;
                         for (int i = 2; i < doc.Count(); i += 5)
                             SetPhoto(doc.MutableBox(i), i);
                     }};

const PageKind kWideDots{"wide dots", 3003, [](rf::Document &doc) {
                             // Grid dots three pixels wide, close together, in
                             // a small window; a photo now and then.
                             Grid(doc, 120, 12, 1200, 450, 240, true);
                             doc.Grid = true;
                             doc.GridP = true;
                             const QStringList steps =
                                 qEnvironmentVariable("RAMIFLOXIA_RANDOM_GRID", QStringLiteral("150,105"))
                                     .split(u',');
                             doc.GridX = steps.value(0).toInt() > 0 ? steps.value(0).toInt() : 150;
                             doc.GridY = steps.value(1).toInt() > 0 ? steps.value(1).toInt() : 105;
                             doc.EstiloLinea = 0;
                             doc.GrosorLinea = 3;
                             doc.Flechas = true;
                             for (int i = 4; i < doc.Count(); i += 9)
                                 SetPhoto(doc.MutableBox(i), i);
                         }};

const PageKind kPhotoLinks{"photo links", 6006, [](rf::Document &doc) {
                               // Six photo boxes, no link yet; the links take
                               // a box's back colour, two pixels wide, dashed,
                               // with arrowheads.
                               doc.ResetDefault();
                               doc.FondoTipo = 0;
                               doc.fondocolor = 0xFFFFFF;
                               doc.Grid = false;
                               doc.GridP = false;
                               doc.dibujarlimites = false;
                               doc.UsarColorCuadro = true;
                               doc.GrosorLinea = 2;
                               doc.EstiloLinea = 1;
                               doc.Flechas = true;
                               for (int i = 1; i < 6; ++i)
                                   doc.AddBoxFromBox0();
                               const qint32 backs[] = {0x2040C0, 0xC04020, 0x20A040, 0x808080, 0x4080FF, 0xFF8040};
                               for (int i = 0; i < 6; ++i) {
                                   rf::BoxData &b = doc.MutableBox(i);
                                   b.Left = 600 + float(i % 3) * 2400;
                                   b.Top = 600 + float(i / 3) * 1800;
                                   b.Width = 1500;
                                   b.Height = 900;
                                   b.Caption = QStringLiteral("Foto %1").arg(i);
                                   b.Visible = true;
                                   b.BackColor = backs[i];
                                   SetPhoto(b, i);
                               }
                           }};

// ---- comparing ---------------------------------------------------------

// Pixels that differ between two pictures of the same size, and where.
struct Difference
{
    qint64 pixels = 0;
    QRect where;
};

Difference Compare(const QImage &got, const QImage &want)
{
    Difference d;
    if (got.size() != want.size()) {
        d.pixels = -1;
        return d;
    }
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x]) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
    }
    return d;
}

QString Describe(const Difference &d, const QSize &got, const QSize &want)
{
    if (d.pixels < 0)
        return QStringLiteral("size %1x%2, fresh %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    return QStringLiteral("%1 px off within (%2,%3 %4x%5)")
        .arg(d.pixels)
        .arg(d.where.x())
        .arg(d.where.y())
        .arg(d.where.width())
        .arg(d.where.height());
}

// Every picture box of the window drawn from its picture's kept copy, and,
// unless memory is short (the alpha shadows are let go of after each
// redraw then), its alpha shadow made: the pictures read in the background
// have arrived and the page was drawn with them.
bool PicturesIn(const rf::Document &d, bool shortOfMemory)
{
    if (!shortOfMemory)
        return rf::test::PicturesAndShadowsDrawn(d);
    for (int i = 0; i < d.Count(); ++i)
        if (d.Box(i).UsePicture && !rf::render::PictureCopyKept(d, i, 0xFFFFFF))
            return false;
    return true;
}

// What the page showed again since it was last cleared: the page's paint
// events, which a redraw drawn in part asks for its region only.
class PaintedRegion : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    QRegion region;
};

// Paints of the page that showed a part of it still left to draw (the
// page from before an edit), by the step they came in.
class PaintsOwed : public QObject
{
public:
    explicit PaintsOwed(Form1 &f) : m_form(f) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion shown = static_cast<QPaintEvent *>(event)->region();
            const QRegion owed = m_form.PageOwed().Owed().intersected(shown);
            if (!owed.isEmpty() && stale.isEmpty())
                stale = owed.boundingRect();
        }
        return QObject::eventFilter(watched, event);
    }
    QRect stale;

private:
    Form1 &m_form;
};

// ---- the edits ---------------------------------------------------------

class RandomEdits : public StartedFormFixture
{
protected:
    void Run(const PageKind &page, int defaultSteps = kDefaultSteps)
    {
        const int steps = EnvInt("RAMIFLOXIA_RANDOM_STEPS", defaultSteps);
        const int rounds = EnvInt("RAMIFLOXIA_RANDOM_ROUNDS", 1);
        const quint64 first = qEnvironmentVariableIsSet("RAMIFLOXIA_RANDOM_SEED")
                                  ? qEnvironmentVariable("RAMIFLOXIA_RANDOM_SEED").toULongLong()
                                  : page.seed;
        for (int r = 0; r < rounds; ++r) {
            const auto *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            const int parts = result->total_part_count();
            Round(page, first + quint64(r), steps);
            const bool fault = result->total_part_count() != parts;
            // For a long run by hand: how far each round went.
            std::printf("%s page, seed %llu: %d steps%s\n", page.name, static_cast<unsigned long long>(first + quint64(r)),
                        m_stepsDone, fault ? ", the last one off" : "");
            std::fflush(stdout);
        }
        std::string summary;
        for (const auto &[kind, count] : m_drawn)
            summary += "  " + kind + ": " + std::to_string(count.first) + " in part, " + std::to_string(count.second)
                       + " whole\n";
        summary += "  edits that left part of the page to draw later: " + std::to_string(m_owedSteps) + "\n";
        summary += "  steps followed by the next without waiting: " + std::to_string(m_unwaited) + "\n";
        std::printf("%s page, what each edit showed again:\n%s", page.name, summary.c_str());
        std::fflush(stdout);
    }

private:
    void Round(const PageKind &page, quint64 seed, int steps)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString start = dir.filePath(QStringLiteral("start.qzm"));
        {
            rf::Document doc;
            page.build(doc);
            ASSERT_TRUE(rf::GuardarEsquema(doc, start, false, {}));
        }
        form.reset();
        form = Started(start);
        // Small at first: an edit of many boxes then reaches far beyond
        // what the window shows.
        m_small = true;
        const QStringList startSize =
            qEnvironmentVariable("RAMIFLOXIA_RANDOM_WINDOW", QStringLiteral("260x230")).split(u'x');
        form->resize(startSize.value(0).toInt() > 0 ? startSize.value(0).toInt() : 260,
                     startSize.value(1).toInt() > 0 ? startSize.value(1).toInt() : 230);
        form->timer(QStringLiteral("TimerFlash"))->stop();
        ASSERT_TRUE(rf::test::WaitFor([&] {
            QApplication::processEvents();
            return rf::test::PicturesAndShadowsDrawn(form->doc());
        }));
        m_openedLevel = form->doc().NivelUndo;
        m_rng.seed(seed);
        m_seed = seed;
        const bool noWait = EnvInt("RAMIFLOXIA_RANDOM_NO_WAIT", 0) == 1;
        m_page = page.name;
        m_work = dir.path();
        m_edits.clear();
        m_forced.clear();
        PaintedRegion painted;
        form->cont()->installEventFilter(&painted);
        PaintsOwed paintsOwed(*form);
        form->cont()->installEventFilter(&paintsOwed);
        bool shortOfMemory = false;
        m_stepsDone = 0;
        for (int step = 1; step <= steps; ++step) {
            m_stepsDone = step;
            // Memory runs short now and then, for a few steps in a row,
            // from the edit until the window is compared: for the edited
            // window's redraws (the window asks at the end of each), not
            // for the fresh window's.
            shortOfMemory = Pick(shortOfMemory ? 2 : 8) == 0 ? !shortOfMemory : shortOfMemory;
            std::optional<rf::test::ScopedRestore> memory;
            if (shortOfMemory) {
                auto old =
                    std::exchange(rf::MemoryShortTest(), [this] { return form && form->RedrawsUnderWay() > 0; });
                memory.emplace([old] { rf::MemoryShortTest() = old; });
            }
            painted.region = QRegion();
            const qint64 pageKey = form->cont()->Pixels().cacheKey();
            const std::string kind = Edit(*form, shortOfMemory);
            if (HasFatalFailure())
                return;
            if (form->PageOwed().Pending())
                ++m_owedSteps;
            // What the redraws set, read at once, as a plug-in reads it.
            m_backStyles = BackStyles(*form);
            if (!paintsOwed.stale.isEmpty()) {
                const QRect r = paintsOwed.stale;
                ADD_FAILURE() << qPrintable(Where(step)) << "a paint showed a part of the page left to draw, within ("
                              << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
                return;
            }
            // The next step at once, before the window is idle: what this
            // one left to draw or to read is still under way then.
            if (noWait && step < steps && Pick(4) != 0) {
                ++m_unwaited;
                continue;
            }
            // An edit that drew nothing on the page (a window made larger)
            // asked for no picture: what an earlier step's fresh window or
            // memory short let go of is made again by the next redraw.
            const bool pageDrawn = form->cont()->Pixels().cacheKey() != pageKey;
            ASSERT_TRUE(rf::test::WaitFor([&] {
                QApplication::processEvents();
                return !pageDrawn || PicturesIn(form->doc(), shortOfMemory);
            })) << qPrintable(Where(step));
            // Whether the page showed again all of its part in sight.
            auto &count = m_drawn[kind];
            if ((QRegion(form->PageViewRect()) - painted.region).isEmpty())
                ++count.second;
            else
                ++count.first;
            if (!SameAsFresh(dir, step, shortOfMemory))
                return;  // what follows would show the same fault again
        }
    }

    QString Where(int step) const
    {
        QString s = QStringLiteral("%1 page, seed %2, step %3; edits so far:\n")
                        .arg(QString::fromLatin1(m_page))
                        .arg(m_seed)
                        .arg(step);
        for (int i = 0; i < m_edits.size(); ++i)
            s += QStringLiteral("  %1. %2\n").arg(i + 1).arg(m_edits[i]);
        return s;
    }

    // The page and the faces, as drawn.
    struct Shown
    {
        QImage page;
        std::vector<QImage> faces;
        std::vector<int> backStyles;
    };
    // Every box's BackStyle, read by name.
    static std::vector<int> BackStyles(Form1 &f)
    {
        std::vector<int> v;
        for (int i = 0; i < f.doc().Count(); ++i)
            v.push_back(rf::Dispatch::get(Box(f, i), QStringLiteral("BackStyle")).toInt());
        return v;
    }
    static Shown Take(Form1 &f)
    {
        Shown s;
        s.page = f.cont()->Image().copy();
        for (int i = 0; i < f.doc().Count(); ++i)
            s.faces.push_back(f.cuadro(i)->SurfaceImage().copy());
        return s;
    }

    // What differs between the edited window and `want`: the page, then
    // the faces; empty when nothing does.
    QStringList Differences(const Shown &want)
    {
        QStringList off;
        const QImage &page = form->cont()->Image();
        const Difference d = Compare(page, want.page);
        if (d.pixels != 0)
            off << QStringLiteral("page: ") + Describe(d, page.size(), want.page.size());
        for (int i = 0; i < form->doc().Count() && size_t(i) < want.faces.size(); ++i) {
            const QImage &face = form->cuadro(i)->SurfaceImage();
            const Difference f = Compare(face, want.faces[size_t(i)]);
            if (f.pixels != 0)
                off << QStringLiteral("face %1: ").arg(i) + Describe(f, face.size(), want.faces[size_t(i)].size());
        }
        return off;
    }

    // The page and the faces of a fresh window opening the saved document,
    // drawn whole once its pictures and their shadows are there. The alpha
    // shadows are kept for the windows of the program together: the edited
    // window, short of memory, may let go of the fresh window's too, which
    // is then drawn again (and asks for them again).
    Shown Fresh(const QString &path, int step, bool forgetShadows)
    {
        std::unique_ptr<Form1> fresh = Started(path);
        fresh->timer(QStringLiteral("TimerFlash"))->stop();
        for (;;) {
            quint64 drops = rf::render::AlphaShadowDrops();
            EXPECT_TRUE(rf::test::WaitFor([&] {
                QApplication::processEvents();
                if (rf::test::PicturesAndShadowsDrawn(fresh->doc()))
                    return true;
                if (rf::render::AlphaShadowDrops() != drops) {
                    drops = rf::render::AlphaShadowDrops();
                    fresh->RedibujarTodo(nullptr, false, 0, false);
                }
                return false;
            })) << qPrintable(Where(step));
            // A page touched since its last redraw is drawn whole.
            fresh->cont()->Image().setPixel(0, 0, 0xFF123456);
            fresh->RedibujarTodo(nullptr, false, 0, false);
            if (rf::test::PicturesAndShadowsDrawn(fresh->doc()) || HasFailure()) {
                Shown shown = Take(*fresh);
                shown.backStyles = BackStyles(*fresh);
                if (forgetShadows)
                    rf::render::ForgetAlphaShadowsOf(fresh->doc());
                return shown;
            }
        }
    }

    // The edited window against a fresh one.
    bool SameAsFresh(const QTemporaryDir &dir, int step, bool shortOfMemory)
    {
        // What the window shows, as it is: a part of the page left to draw
        // later lies outside it.
        const QRect view = form->PageViewRect();
        const QImage inSight = form->cont()->Pixels().copy(view);
        // Pictures or shadows still on their way arrive while the fresh
        // window opens: what was in sight before then is not compared.
        const bool settled = rf::test::PicturesAndShadowsDrawn(form->doc());
        const QString path = dir.filePath(QStringLiteral("step_%1.qzm").arg(step));
        form->GuardarEsquema(path, false);
        // What the fresh window kept for the windows together (the shadows
        // its page drew last and the links' curves) is let go of again, as
        // the edited window short of memory left it: its next redraws must
        // make them anew.
        const Shown want = Fresh(path, step, shortOfMemory);
        if (shortOfMemory)
            rf::render::ClearLineCurves();
        if (want.faces.size() != size_t(form->doc().Count())) {
            ADD_FAILURE() << qPrintable(Where(step)) << "boxes " << form->doc().Count() << ", fresh "
                          << want.faces.size();
            return false;
        }
        // Read right after the step, before the window was idle.
        for (size_t i = 0; i < want.backStyles.size() && i < m_backStyles.size(); ++i) {
            if (m_backStyles[i] != want.backStyles[i]) {
                ADD_FAILURE() << qPrintable(Where(step)) << "cuadro(" << i << ").BackStyle read "
                              << m_backStyles[i] << " right after the step; a whole redraw gives "
                              << want.backStyles[i];
                return false;
            }
        }
        if (Differences(want).isEmpty()) {
            if (!settled)
                return true;
            // Drawn at once, nothing arriving later: the part in sight was
            // right before the rest was drawn.
            const Difference d = Compare(inSight, want.page.copy(view));
            if (d.pixels == 0)
                return true;
            ADD_FAILURE() << qPrintable(Where(step)) << "in sight, before the rest of the page was drawn: "
                          << qPrintable(Describe(d, inSight.size(), view.size()));
            return false;
        }
        // A picture or a shadow the edit let go of and read again in the
        // background is drawn when it arrives.
        if (rf::test::WaitFor(
                [&] {
                    QApplication::processEvents();
                    return Differences(want).isEmpty();
                },
                kArrivalMs))
            return true;
        const QStringList off = Differences(want);
        ADD_FAILURE() << qPrintable(Where(step)) << "against a fresh window:\n  "
                      << qPrintable(off.join(QStringLiteral("\n  ")));
        return false;
    }

    // ---- one random edit ----

    int Pick(int n) { return int(m_rng() % quint64(n)); }

    QPoint Centre(Form1 &f, int i) { return f.cuadro(i)->geometry().center(); }

    void Log(const QString &what, bool shortOfMemory)
    {
        m_edits << (shortOfMemory ? what + QStringLiteral(" [memory short]") : what);
    }

    void Click(Form1 &f, int i, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(f.cont(), Qt::LeftButton, mods, Centre(f, i));
        QApplication::processEvents();
    }

    static QObject *Box(Form1 &f, int i)
    {
        return rf::Dispatch::call(&f, QStringLiteral("cuadro"), {i}).value<QObject *>();
    }
    static void Let(QObject *o, const char *name, const QVariant &v)
    {
        rf::Dispatch::call(o, QString::fromLatin1(name), {v}, rf::CallKind::Let);
    }
    // What a plug-in calls once it changed the diagram.
    static void Redraw(Form1 &f)
    {
        rf::Dispatch::call(&f, QStringLiteral("RedibujarTodo"), {}, rf::CallKind::Method);
        QApplication::processEvents();
    }

    // Makes one edit, logged; the kind of edit it was.
    std::string Edit(Form1 &f, bool shortOfMemory)
    {
        const int count = f.doc().Count();
        const int box = Pick(count);
        const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        const char *arrowNames[] = {"Left", "Right", "Up", "Down"};
        std::string kind;
        if (!m_forced.isEmpty()) {
            kind = m_forced.takeFirst().toStdString();
        } else {
            // Weighted: the single-box edits most often.
            static const std::pair<const char *, int> kinds[] = {
                {"click", 3},          {"ctrl+click", 1}, {"arrow", 5},      {"arrow, every box", 1},
                {"drag", 3},           {"paste", 2},      {"delete", 1},     {"select all, delete", 1},
                {"ctrl+z", 3},         {"caption", 3},    {"link style", 2}, {"shadow kind", 2},
                {"picture", 2},        {"window size", 1}, {"export", 1},
                {"every box, then at once", 3},        {"plug-in moves every box", 1},
                {"link", 2},           {"box colour", 2}, {"link colour", 1},
            };
            int total = 0;
            for (const auto &k : kinds)
                total += k.second;
            int p = Pick(total);
            for (const auto &k : kinds) {
                if (p < k.second) {
                    kind = k.first;
                    break;
                }
                p -= k.second;
            }
        }
        if (kind == "click") {
            Log(QStringLiteral("click box %1").arg(box), shortOfMemory);
            Click(f, box);
        } else if (kind == "ctrl+click") {
            Log(QStringLiteral("Ctrl+click box %1").arg(box), shortOfMemory);
            Click(f, box, Qt::ControlModifier);
        } else if (kind == "arrow") {
            const int a = Pick(4);
            Log(QStringLiteral("arrow %1 (%2 selected, current %3)")
                    .arg(QString::fromLatin1(arrowNames[a]))
                    .arg(f.doc().BoxSelCount())
                    .arg(f.cuadroselText()),
                shortOfMemory);
            QTest::keyClick(f.cont(), arrows[a]);
        } else if (kind == "arrow, every box") {
            const int a = Pick(4);
            Log(QStringLiteral("select all, arrow %1").arg(QString::fromLatin1(arrowNames[a])), shortOfMemory);
            rf::test::Shortcut(f, "mSeleccionarTodo");
            QTest::keyClick(f.cont(), arrows[a]);
        } else if (kind == "drag") {
            const int dx = Pick(61) - 30;
            const int dy = Pick(41) - 20;
            const QPoint by(dx, dy);
            Log(QStringLiteral("drag box %1 by (%2,%3) px").arg(box).arg(by.x()).arg(by.y()), shortOfMemory);
            const QPoint at = Centre(f, box);
            QTest::mousePress(f.cont(), Qt::LeftButton, {}, at);
            QTest::mouseMove(f.cont(), at + by / 2);
            QTest::mouseMove(f.cont(), at + by);
            QTest::mouseRelease(f.cont(), Qt::LeftButton, {}, at + by);
        } else if (kind == "paste") {
            Log(QStringLiteral("click box %1, Ctrl+C, Ctrl+V").arg(box), shortOfMemory);
            Click(f, box);
            rf::test::Shortcut(f, "mCopiar");
            rf::test::Shortcut(f, "mPegar");
        } else if (kind == "delete" && count > 4) {
            Log(QStringLiteral("click box %1, Delete").arg(box), shortOfMemory);
            Click(f, box);
            QTest::keyClick(f.cont(), Qt::Key_Delete);
        } else if (kind == "select all, delete") {
            Log(QStringLiteral("select all, Delete"), shortOfMemory);
            rf::test::Shortcut(f, "mSeleccionarTodo");
            QTest::keyClick(f.cont(), Qt::Key_Delete);
            m_forced << QStringLiteral("ctrl+z");
        } else if (kind == "ctrl+z" || kind == "delete") {
            // Never back past the document opened (the window's empty page
            // before it is no edit of this page).
            const int times = std::min(1 + Pick(3), f.doc().NivelUndo - m_openedLevel);
            if (times <= 0) {
                Log(QStringLiteral("click box %1").arg(box), shortOfMemory);
                Click(f, box);
                return "click";
            }
            Log(QStringLiteral("Ctrl+Z x%1").arg(times), shortOfMemory);
            for (int k = 0; k < times; ++k)
                rf::test::Shortcut(f, "mDeshacer");
            kind = "ctrl+z";
        } else if (kind == "caption") {
            // Taken one by one: the order of a call's arguments is open.
            const bool empty = Pick(5) == 0;
            const int number = Pick(1000);
            const int tail = Pick(12);
            const QString text = empty ? QString() : QStringLiteral("Texto %1 %2").arg(number).arg(QString(tail, u'x'));
            Log(QStringLiteral("box %1 Caption = \"%2\", RedibujarTodo").arg(box).arg(text), shortOfMemory);
            Let(Box(f, box), "Caption", text);
            Redraw(f);
        } else if (kind == "link style") {
            // Dashed lines two pixels wide or more most of the time.
            const int type = Pick(9);
            const int style = Pick(4) == 0 ? 0 : 1 + Pick(4);
            const int width = Pick(4) == 0 ? 1 : 2 + Pick(3);
            const bool arrows = Pick(3) != 0;
            Log(QStringLiteral("TipoLinea = %1, EstiloLinea = %2, GrosorLinea = %3, Flechas = %4, RedibujarTodo")
                    .arg(type)
                    .arg(style)
                    .arg(width)
                    .arg(arrows),
                shortOfMemory);
            Let(&f, "TipoLinea", type);
            Let(&f, "EstiloLinea", style);
            Let(&f, "GrosorLinea", width);
            Let(&f, "Flechas", arrows);
            Redraw(f);
        } else if (kind == "shadow kind") {
            const int choice = Pick(5);
            if (choice < 3) {
                Log(QStringLiteral("DoSh = true, TipoSombra = %1, RedibujarTodo").arg(choice), shortOfMemory);
                Let(&f, "DoSh", true);
                Let(&f, "TipoSombra", choice);
            } else if (choice == 3) {
                Log(QStringLiteral("DoSh = %1, RedibujarTodo").arg(!f.doc().DoSh), shortOfMemory);
                Let(&f, "DoSh", !f.doc().DoSh);
            } else {
                const bool on = !f.doc().Box(box).Shadow;
                Log(QStringLiteral("box %1 Shadow = %2, RedibujarTodo").arg(box).arg(on), shortOfMemory);
                Let(Box(f, box), "Shadow", on);
            }
            Redraw(f);
        } else if (kind == "window size") {
            // A small window: an edit of many boxes then reaches far beyond
            // what it shows, and draws the rest of the page later.
            m_small = !m_small;
            const QSize size = m_small ? (Pick(2) == 0 ? QSize(260, 230) : QSize(300, 220)) : QSize(900, 650);
            Log(QStringLiteral("window %1 x %2").arg(size.width()).arg(size.height()), shortOfMemory);
            f.resize(size);
        } else if (kind == "export") {
            // The page flattened for the reader, then drawn back for the
            // window, the part in sight first.
            const int how = Pick(3);
            const QString file = m_work + QStringLiteral("/export.") + (how == 2 ? "pdf" : "bmp");
            if (how == 0) {
                Log(QStringLiteral("GuardarBitmap"), shortOfMemory);
                f.GuardarBitmap(file);
            } else if (how == 1) {
                Log(QStringLiteral("GuardarBitmap by name"), shortOfMemory);
                rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {file}, rf::CallKind::Method);
            } else {
                Log(QStringLiteral("print to PDF"), shortOfMemory);
                rf::test::PrintToPdf(f, file);
            }
        } else if (kind == "every box, then at once") {
            EveryBoxThenAtOnce(f, shortOfMemory);
        } else if (kind == "plug-in moves every box") {
            // As a plug-in does it: some boxes' BackStyle 0, every box 15
            // twips right, then one redraw.
            const int a = Pick(count), b = Pick(count);
            Log(QStringLiteral("boxes %1 and %2 BackStyle = 0, every box Left + 15, RedibujarTodo").arg(a).arg(b),
                shortOfMemory);
            Let(Box(f, a), "BackStyle", 0);
            Let(Box(f, b), "BackStyle", 0);
            for (int i = 0; i < count; ++i) {
                QObject *o = Box(f, i);
                Let(o, "Left", rf::Dispatch::get(o, QStringLiteral("Left")).toDouble() + 15);
            }
            rf::Dispatch::call(&f, QStringLiteral("RedibujarTodo"), {}, rf::CallKind::Method);
            // Read before anything else runs.
            return kind;
        } else if (kind == "link") {
            // As a plug-in links two boxes (the same two again now and then).
            const int child = Pick(count);
            Log(QStringLiteral("Ligar %1 %2, RedibujarTodo").arg(box).arg(child), shortOfMemory);
            rf::Dispatch::call(&f, QStringLiteral("Ligar"), {box, child}, rf::CallKind::Method);
            Redraw(f);
        } else if (kind == "box colour") {
            const qint32 colours[] = {0xFFFFFF, 0x000000, 0x2040C0, 0xC04020, 0x20A040, 0xFFD0E0};
            const qint32 colour = colours[Pick(6)];
            Log(QStringLiteral("box %1 BackColor = &H%2, RedibujarTodo").arg(box).arg(colour, 0, 16), shortOfMemory);
            Let(Box(f, box), "BackColor", colour);
            Redraw(f);
        } else if (kind == "link colour") {
            const bool on = Pick(3) != 0;
            const int which = Pick(3);
            Log(QStringLiteral("UsarColorCuadro = %1, UsarQueCuadro = %2, RedibujarTodo").arg(on).arg(which),
                shortOfMemory);
            Let(&f, "UsarColorCuadro", on);
            Let(&f, "UsarQueCuadro", which);
            Redraw(f);
        } else if (kind == "picture") {
            QObject *b = Box(f, box);
            if (f.doc().Box(box).UsePicture && Pick(2) == 0) {
                Log(QStringLiteral("box %1 UsePicture = false, RedibujarTodo").arg(box), shortOfMemory);
                Let(b, "UsePicture", false);
            } else {
                const int n = Pick(1000);
                Log(QStringLiteral("box %1 picture %2, RedibujarTodo").arg(box).arg(n), shortOfMemory);
                Let(b, "PicArray", Photo(n));
                Let(b, "PictureName", QStringLiteral("foto_%1.png").arg(n));
                Let(b, "UsePicture", true);
            }
            Redraw(f);
        }
        QApplication::processEvents();
        return kind;
    }

    // An edit of every box (its Ctrl+Z, or a Delete of every box and its
    // Ctrl+Z), then one step right after it, before the window is idle.
    void EveryBoxThenAtOnce(Form1 &f, bool shortOfMemory)
    {
        const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        const int how = Pick(3);
        if (how == 2) {
            Log(QStringLiteral("select all, Delete, Ctrl+Z"), shortOfMemory);
            rf::test::Shortcut(f, "mSeleccionarTodo");
            QTest::keyClick(f.cont(), Qt::Key_Delete);
            QCoreApplication::sendPostedEvents();
            rf::test::Shortcut(f, "mDeshacer");
        } else {
            const int a = Pick(4);
            Log(QStringLiteral("select all, arrow %1%2").arg(a).arg(how == 1 ? QStringLiteral(", Ctrl+Z") : QString()),
                shortOfMemory);
            rf::test::Shortcut(f, "mSeleccionarTodo");
            QTest::keyClick(f.cont(), arrows[a]);
            if (how == 1) {
                QCoreApplication::sendPostedEvents();
                rf::test::Shortcut(f, "mDeshacer");
            }
        }
        // Only the events the edit posted.
        QCoreApplication::sendPostedEvents();
        const QString file = m_work + QStringLiteral("/at_once.");
        // The readers that draw the page back for the window (a JPEG, a GIF
        // or a web page leaves the flattened page in it, as it should).
        switch (Pick(9)) {
        case 0:
            if (m_small) {
                Log(QStringLiteral("  at once: window twice as large"), shortOfMemory);
                f.resize(f.size() * 2);
                m_small = false;
                break;
            }
            [[fallthrough]];
        case 1: {
            const bool across = Pick(2) == 0;
            const bool back = Pick(3) == 0;
            Log(QStringLiteral("  at once: scroll %1 by a page %2")
                    .arg(across ? QStringLiteral("right") : QStringLiteral("down"))
                    .arg(back ? QStringLiteral("back") : QStringLiteral("on")),
                shortOfMemory);
            if (auto *bar = f.findChild<QScrollBar *>(across ? QStringLiteral("hs") : QStringLiteral("vs")))
                bar->triggerAction(back ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
            break;
        }
        case 2: {
            const int a = Pick(4);
            Log(QStringLiteral("  at once: arrow %1 (%2 selected)").arg(a).arg(f.doc().BoxSelCount()), shortOfMemory);
            QTest::keyClick(f.cont(), arrows[a]);
            break;
        }
        case 3:
            Log(QStringLiteral("  at once: Ctrl+Z"), shortOfMemory);
            rf::test::Shortcut(f, "mDeshacer");
            break;
        case 4:
            Log(QStringLiteral("  at once: GuardarBitmap"), shortOfMemory);
            f.GuardarBitmap(file + QStringLiteral("bmp"));
            break;
        case 5:
            Log(QStringLiteral("  at once: GuardarBitmap by name"), shortOfMemory);
            rf::Dispatch::call(&f, QStringLiteral("GuardarBitmap"), {file + QStringLiteral("bmp")}, rf::CallKind::Method);
            break;
        case 6:
            Log(QStringLiteral("  at once: print to PDF"), shortOfMemory);
            rf::test::PrintToPdf(f, file + QStringLiteral("pdf"));
            break;
        case 7:
            Log(QStringLiteral("  at once: the page's surface by name"), shortOfMemory);
            if (QObject *surface = rf::Dispatch::get(&f, QStringLiteral("cCont")).value<QObject *>())
                rf::Dispatch::get(surface, QStringLiteral("ForeColor"));
            break;
        default:
            Log(QStringLiteral("  at once: save with its thumbnail"), shortOfMemory);
            f.GuardarEsquema(file + QStringLiteral("qzm"), true);
            break;
        }
    }

    std::mt19937_64 m_rng;
    quint64 m_seed = 0;
    const char *m_page = "";
    // The round's folder, where the exports go.
    QString m_work;
    // The window made small by an edit, and the edits that left part of the
    // page to draw later.
    bool m_small = false;
    int m_owedSteps = 0;
    int m_unwaited = 0;
    // Steps of the round so far.
    int m_stepsDone = 0;
    QStringList m_edits;
    QStringList m_forced;
    // The undo level of the document as opened.
    int m_openedLevel = 0;
    // Per kind of edit: how often the page showed again part of what is in
    // sight, and how often all of it.
    std::map<std::string, std::pair<int, int>> m_drawn;
    // Every box's BackStyle read by name right after the step.
    std::vector<int> m_backStyles;
};

} // namespace

TEST_F(RandomEdits, SparsePageShowsWhatAFreshWindowDraws)
{
    Run(kSparse);
}

TEST_F(RandomEdits, DensePageShowsWhatAFreshWindowDraws)
{
    Run(kDense);
}

TEST_F(RandomEdits, BusyPageShowsWhatAFreshWindowDraws)
{
    Run(kBusy);
}

TEST_F(RandomEdits, WideDotsPageShowsWhatAFreshWindowDraws)
{
    Run(kWideDots, 20);
}


TEST_F(RandomEdits, PhotoLinksPageShowsWhatAFreshWindowDraws)
{
    Run(kPhotoLinks, 40);
}
