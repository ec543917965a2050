// The full redraw: order of its steps and stages, NumOpt rules, page growth,
// backgrounds, grid and paper limits, and the picture stage, checked on the
// recording surface and on a page image.
#include "model/document.h"
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "graphics/tdraw.h"
#include "pictures/freeimage_runtime.h"
#include "pictures/picture_batch.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/own_program_folder.h"
#include "tests/support/scripted_messages.h"
#include "render/kept_page.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "tests/support/png_bytes.h"
#include "tests/support/recording_surface.h"
#include "tests/support/redraw_hooks.h"
#include "tests/support/plain_page.h"
#include "tests/support/scoped_global.h"
#include "tests/support/stand_in_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using rf::BoxData;
using rf::Document;
using rf::test::RecordingSurface;
using namespace rf::render;

namespace {

// The settings file and the language files of these tests live in a folder
// of their own, so settings written by other programs' tests in the build
// folder cannot change what the redraw reads.
[[maybe_unused]] ::testing::Environment *const g_ownProgramFolder =
    ::testing::AddGlobalTestEnvironment(new rf::test::OwnProgramFolder);

// Writes every step the redraw asks of its owner, and what the boxes are
// told, into one journal.
struct Journal : rf::DocumentObserver
{
    QStringList lines;
    RecordingSurface *surface = nullptr;

    void BoxPropertyChanged(int index, rf::BoxProp prop) override
    {
        lines << QStringLiteral("box %1 %2").arg(index).arg(rf::BoxPropName(prop));
    }
    void BoxUpdateRequested(int index) override { lines << QStringLiteral("box %1 UpdateCtl").arg(index); }

    RedrawHooks Hooks()
    {
        RedrawHooks h;
        h.OnCls = [this] { lines << "Cls"; };
        h.OnSetPageBackColor = [this](int32_t c) { lines << "BackColor " + RecordingSurface::Color(c); };
        h.OnComprobarScrolls = [this](int f) { lines << QStringLiteral("ComprobarScrolls(%1)").arg(f); };
        h.OnLogd = [this](const QString &l) {
            // The number of surface calls so far shows which stage drew what.
            lines << QStringLiteral("%1 @%2").arg(l).arg(surface ? int(surface->Calls().size()) : -1);
        };
        h.OnCrearUndo = [this] { lines << "CrearUndo"; };
        return h;
    }
};

Document PlainDoc()
{
    Document doc = rf::test::PlainPageDocument();
    BoxData &b = doc.MutableBox(0);
    b.UsePicture = false;
    b.TRANSPARENT = false;
    return doc;
}

// 20 x 10: left half red, right half blue.
QImage TwoColours()
{
    QImage img(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

// A page image and its screen surface, run through the redraw.
struct Page
{
    explicit Page(Document &d) : doc(d), page(d, 0xE0E0E0), cont(&page.Image()), hooks(HooksOf(page)) {}
    // As the window does: the redraw, then its failures shown.
    void Redraw(bool sinCuadricula = false, int numOpt = 0, bool sinFondo = false)
    {
        rf::TellNotices(RedibujarTodo(doc, cont, hooks, sinCuadricula, numOpt, sinFondo));
    }
    QRgb At(int x, int y) { return page.Image().pixel(x, y); }

    Document &doc;
    PageImage page;
    rf::clsCont cont;
    RedrawHooks hooks;
};

} // namespace

// A background that keeps the page's own colour (FondoTipo 2) or paints a
// picture is drawn over a page cleared first; a colour background clears
// the page by setting its colour, once.
TEST(RedibujarTodo, PageClearedOnceForEachBackgroundKind)
{
    for (const double kind : {0.0, 1.0, 2.0, 99.0}) {
        Document doc = PlainDoc();
        doc.FondoTipo = kind;
        Journal j;
        RecordingSurface s;
        s.setCanvas(QImage(600, 500, QImage::Format_RGB32));
        j.surface = &s;
        RedrawHooks hooks = j.Hooks();
        RedibujarTodo(doc, s, hooks);
        const int clears = int(j.lines.count(QStringLiteral("Cls")));
        int backColours = 0;
        for (const QString &l : j.lines)
            backColours += l.startsWith(QLatin1String("BackColor")) ? 1 : 0;
        EXPECT_EQ(clears + backColours, 1) << "FondoTipo " << kind;
    }
}

TEST(RedibujarTodo, StepsAndStagesInOrder)
{
    Document doc = PlainDoc();
    doc.dibujarborde = true;
    doc.grosorborde = 1;
    doc.estiloborde = 0;
    doc.colorborde = 0;
    doc.MutableBox(0).Shape = 0;
    doc.Grid = true;
    doc.GridP = true;
    doc.GridX = 3000;
    doc.GridY = 3000;
    doc.dibujarlimites = true;
    doc.AnchoPapel = QStringLiteral("400");
    doc.AltoPapel = QStringLiteral("300");
    Journal j;
    doc.AddObserver(&j);
    RecordingSurface s;
    s.setCanvas(QImage(600, 500, QImage::Format_RGB32));
    j.surface = &s;
    RedrawHooks hooks = j.Hooks();
    RedibujarTodo(doc, s, hooks);
    doc.RemoveObserver(&j);

    // The steps in order; the stages' log lines follow each stage. With a
    // colour background setting the colour clears the page, so the page is
    // not cleared a first time before it (a Cls that nothing could see).
    QStringList steps;
    for (const QString &l : j.lines)
        steps << (l.startsWith("box") ? l : l.section(QLatin1Char(' '), 0, 0));
    EXPECT_EQ(steps, (QStringList{"ComprobarScrolls(0)", "BackColor", "redraw_before", "redraw_shadows",
                                  "redraw_lines", "redraw_arrows", "redraw_borders", "box 0 BackStyle", "redraw_images",
                                  "CrearUndo"}));
    // What the border stage drew lies between the arrows' and the borders'
    // log lines: the pen set, one "B" outline, the pen put back.
    auto at = [&](const char *line) {
        for (const QString &l : j.lines)
            if (l.startsWith(QLatin1String(line) + " @"))
                return l.section('@', 1).toInt();
        return -1;
    };
    const QStringList calls = s.CallStrings();
    const QStringList borders = calls.mid(at("redraw_arrows"), at("redraw_borders") - at("redraw_arrows"));
    ASSERT_EQ(borders.size(), 3);
    EXPECT_EQ(borders[0], "DrawWidth = 1");
    EXPECT_EQ(borders[1], "DLine(105, 105, 1695, 735, &H0, \"B\")");
    // Nothing drawn by the picture stage; the paper limits come last.
    EXPECT_EQ(at("redraw_images"), at("redraw_borders"));
    EXPECT_EQ(calls.mid(at("redraw_images")),
              (QStringList{"DrawStyle = 2", "DLine(6000, 0, 6000, 4500, &H0, \"\")",
                           "DLine(0, 4500, 6000, 4500, &H0, \"\")", "DrawStyle = " + QString::number(s.DrawStyle())}));
}

TEST(RedibujarTodo, NumOptRules)
{
    struct Case
    {
        int numOpt;
        QStringList expected;
    } cases[] = {
        {0, {"ComprobarScrolls(0)", "CrearUndo"}},  {88, {"ComprobarScrolls(0)", "CrearUndo"}},
        {97, {"ComprobarScrolls(1)", "CrearUndo"}}, {98, {"CrearUndo"}},
        {99, {"ComprobarScrolls(0)"}},              {5, {"ComprobarScrolls(0)", "CrearUndo"}},
    };
    for (const Case &c : cases) {
        Document doc = PlainDoc();
        Journal j;
        RecordingSurface s;
        RedrawHooks hooks = j.Hooks();
        RedibujarTodo(doc, s, hooks, false, c.numOpt, false);
        QStringList got;
        for (const QString &l : j.lines)
            if (l.startsWith("ComprobarScrolls") || l == "CrearUndo")
                got << l;
        EXPECT_EQ(got, c.expected) << "NumOpt " << c.numOpt;
    }
    // Without any hooks the redraw still runs through.
    Document doc = PlainDoc();
    RecordingSurface s;
    RedrawHooks none;
    EXPECT_NO_THROW(RedibujarTodo(doc, s, none));
}

TEST(RedibujarTodo, LogFailureEndsTheRedrawThere)
{
    Document doc = PlainDoc();
    Journal j;
    RecordingSurface s;
    RedrawHooks hooks = j.Hooks();
    hooks.OnLogd = [&](const QString &l) {
        if (l == QLatin1String("redraw_lines"))
            throw std::runtime_error("log file cannot be opened");
        j.lines << l;
    };
    EXPECT_THROW(RedibujarTodo(doc, s, hooks), std::runtime_error);
    EXPECT_FALSE(j.lines.contains("CrearUndo"));
    EXPECT_EQ(j.lines.last(), "redraw_shadows");
}

// The page takes its new size once, and that size and the growth flag are
// those of growing box by box (the page size read afresh for each box),
// also where the page reaches its limits.
TEST(ComprobarEspacio, GrowsOnceAsBoxByBoxWould)
{
    struct PageCount : rf::DocumentObserver {
        int resizes = 0;
        void PageSizeChanged() override { ++resizes; }
    };
    const auto boxByBox = [](Document &d, int &flag) {
        for (int i = 0; i <= d.UBound(); ++i) {
            const BoxData &b = d.Box(i);
            if (b.Top + b.Height > d.ContHeight() - 240) {
                const float before = d.ContHeight();
                d.SetContSize(d.ContWidth(), b.Top + b.Height + 240);
                if (d.ContHeight() > before) flag = 1;
            }
            if (b.Left + b.Width > d.ContWidth() - 240) {
                const float before = d.ContWidth();
                d.SetContSize(b.Left + b.Width + 240, d.ContHeight());
                if (d.ContWidth() > before) flag = flag == 1 ? 3 : 2;
            }
        }
    };
    const std::vector<std::vector<std::array<float, 4>>> layouts = {
        {{9000, 100, 600, 300}, {100, 8000, 600, 300}},               // wider, then taller
        {{100, 8000, 600, 300}, {9000, 100, 600, 300}},               // taller, then wider: 3
        {{100, 8000, 600, 300}, {9000, 100, 600, 300}, {100, 9000, 600, 300}},  // then taller again: 1
        {{200000, 100, 600, 300}, {100, 200000, 600, 300}},           // up to the pixel limit
        {{300000, 300000, 600, 300}},                                 // beyond the side limit
        {{100, 100, 600, 300}},                                       // no growth
    };
    for (size_t k = 0; k < layouts.size(); ++k) {
        Document doc;
        for (size_t i = 1; i < layouts[k].size(); ++i) doc.AddBoxFromBox0();
        for (size_t i = 0; i < layouts[k].size(); ++i) {
            BoxData &b = doc.MutableBox(int(i));
            b.Left = layouts[k][i][0];
            b.Top = layouts[k][i][1];
            b.Width = layouts[k][i][2];
            b.Height = layouts[k][i][3];
        }
        Document want = doc;
        int wantFlag = 0;
        boxByBox(want, wantFlag);
        PageCount count;
        doc.AddObserver(&count);
        int flag = 0;
        ComprobarEspacio(doc, flag);
        doc.RemoveObserver(&count);
        EXPECT_EQ(doc.ContWidth(), want.ContWidth()) << "layout " << k;
        EXPECT_EQ(doc.ContHeight(), want.ContHeight()) << "layout " << k;
        EXPECT_EQ(flag, wantFlag) << "layout " << k;
        EXPECT_EQ(count.resizes, doc.ContWidth() == 8535 && doc.ContHeight() == 7095 ? 0 : 1) << "layout " << k;
    }
}

// The edges kept from an earlier redraw (BoxEdges) give the growth reading
// every box gives, after boxes moved by any way of changing them, came,
// went or moved down a place.
TEST(ComprobarEspacio, KeptEdgesGiveTheGrowthOfReadingEveryBox)
{
    struct Change {
        const char *what;
        std::function<void(Document &)> apply;
    };
    const Change changes[] = {
        {"moved through MutableBox", [](Document &d) { d.MutableBox(1).Left = 14000; }},
        {"moved through SetBoxValue", [](Document &d) { d.SetBoxValue(2, rf::BoxProp::Top, 12000.0f); }},
        {"made taller", [](Document &d) { d.SetBoxValue(0, rf::BoxProp::Height, 11000.0f); }},
        {"a new box", [](Document &d) {
             const int n = d.AddBoxFromBox0();
             d.MutableBox(n).Left = 16000;
             d.MutableBox(n).Top = 15000;
         }},
        {"a box removed, the next moved down", [](Document &d) { ASSERT_EQ(d.RemoveBox(1), rf::RemoveResult::Removed); }},
        {"nothing", [](Document &) {}},
    };
    rf::render::BoxEdges kept;
    Document doc = PlainDoc();
    for (int i = 0; i < 3; ++i) doc.AddBoxFromBox0();
    for (int i = 0; i < doc.Count(); ++i) {
        doc.MutableBox(i).Left = 1000.0f * float(i);
        doc.MutableBox(i).Top = 800.0f * float(i);
        doc.MutableBox(i).Width = 600;
        doc.MutableBox(i).Height = 300;
    }
    doc.MutableBox(3).Left = 9500;
    int flag = 0;
    ComprobarEspacio(doc, flag, &kept);
    for (const Change &c : changes) {
        c.apply(doc);
        Document want = doc;
        int wantFlag = 0, gotFlag = 0;
        ComprobarEspacio(want, wantFlag);
        ComprobarEspacio(doc, gotFlag, &kept);
        EXPECT_EQ(doc.ContWidth(), want.ContWidth()) << c.what;
        EXPECT_EQ(doc.ContHeight(), want.ContHeight()) << c.what;
        EXPECT_EQ(gotFlag, wantFlag) << c.what;
    }
    // Another diagram with as many boxes, read with the same edges.
    Document other = PlainDoc();
    for (int i = 0; i < doc.Count() - 1; ++i) other.AddBoxFromBox0();
    other.MutableBox(0).Top = 30000;
    Document want = other;
    int wantFlag = 0, gotFlag = 0;
    ComprobarEspacio(want, wantFlag);
    ComprobarEspacio(other, gotFlag, &kept);
    EXPECT_EQ(other.ContHeight(), want.ContHeight());
    EXPECT_EQ(gotFlag, wantFlag);
}

TEST(ComprobarEspacio, GrowsNeverShrinks)
{
    Document doc = PlainDoc();
    BoxData &b = doc.MutableBox(0);
    b.Left = 10000;
    b.Top = 9000;
    b.Width = 1575;
    b.Height = 615;
    int grown = 0;
    ComprobarEspacio(doc, grown);
    EXPECT_EQ(doc.ContWidth(), 11815);
    EXPECT_EQ(doc.ContHeight(), 9855);
    EXPECT_EQ(grown, 3);
    doc.MutableBox(0).Left = 120;
    doc.MutableBox(0).Top = 120;
    grown = 0;
    ComprobarEspacio(doc, grown);
    EXPECT_EQ(doc.ContWidth(), 11815);
    EXPECT_EQ(doc.ContHeight(), 9855);
    EXPECT_EQ(grown, 0);

    // Height from one box, then width from another: 3.
    Document two = PlainDoc();
    two.MutableBox(0).Top = 9000;
    const int n = two.AddBoxFromBox0();
    two.MutableBox(n).Top = 0;
    two.MutableBox(n).Left = 12000;
    grown = 0;
    ComprobarEspacio(two, grown);
    EXPECT_EQ(grown, 3);
    // Width first (box 0), then height (box 1): the height's 1 replaces it.
    two.MutableBox(0).Left = 20000;
    two.MutableBox(n).Left = 0;
    two.MutableBox(n).Top = 20000;
    grown = 0;
    ComprobarEspacio(two, grown);
    EXPECT_EQ(grown, 1);
}

TEST(RedibujarTodo, Backgrounds)
{
    Document doc = PlainDoc();
    Page p(doc);

    // Colour.
    doc.fondocolor = 0x00FF00;
    p.Redraw();
    EXPECT_EQ(p.At(5, 5), qRgb(0, 255, 0));
    // A preset hides the colour.
    doc.SelGradient = 7;
    p.Redraw();
    EXPECT_EQ(p.At(5, 5), qRgb(0, 0, 0));
    // ... unless SinFondo.
    p.Redraw(false, 0, true);
    EXPECT_EQ(p.At(5, 5), qRgb(0, 255, 0));
    // Kind 2 without preset keeps the page's last back colour.
    doc.FondoTipo = 2;
    doc.SelGradient = -1;
    p.page.setBackColor(0x0000FF);
    p.Redraw();
    EXPECT_EQ(p.At(5, 5), qRgb(255, 0, 0));
    // Kind 99: white, and no preset even when one is chosen.
    doc.FondoTipo = 99;
    doc.SelGradient = 7;
    p.Redraw();
    EXPECT_EQ(p.At(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(doc.FondoTipo, 99);

    // A picture, stretched over the whole page.
    QTemporaryDir dir;
    const QString path = dir.filePath("fondo.png");
    ASSERT_TRUE(TwoColours().save(path));
    doc.FondoTipo = 1;
    doc.SelGradient = -1;
    doc.ImgFondoRuta = path;
    p.Redraw();
    const int w = p.page.Image().width();
    const int h = p.page.Image().height();
    EXPECT_EQ(p.At(w / 4, h / 2), qRgb(255, 0, 0));
    EXPECT_EQ(p.At(3 * w / 4, h / 2), qRgb(0, 0, 255));
    // A picture that cannot be loaded: the placeholder, stretched (its red
    // outline at the page's edge, the scratch colour inside).
    doc.ImgFondoRuta = dir.filePath("missing.png");
    p.Redraw();
    EXPECT_EQ(p.At(0, h / 2), qRgb(255, 0, 0));
    EXPECT_EQ(p.At(w / 2, h / 2), qRgb(255, 255, 255));
}

TEST(RedibujarTodo, TallPageKeepsItsBackgroundKind)
{
    Document doc = PlainDoc();
    doc.MutableBox(0).Top = 40000;
    doc.FondoTipo = 2;
    doc.SelGradient = 3;
    Page p(doc);
    p.Redraw();
    EXPECT_GT(doc.ContHeight(), 32767);
    EXPECT_EQ(doc.FondoTipo, 2);
    const int h = p.page.Image().height();
    EXPECT_EQ(p.At(5, 0), qRgb(255, 255, 255));
    EXPECT_EQ(qRed(p.At(5, h - 1)), 151);
}

TEST(RedibujarTodo, GridDotsAndPaperLimits)
{
    Document doc = PlainDoc();
    doc.GridX = 150;
    doc.GridY = 150;
    doc.Grid = true;
    doc.GridP = true;
    doc.fondocolor = 0xFFFFFF;
    Page p(doc);
    ASSERT_EQ(p.page.Image().width(), 569); // 8535 twips
    p.Redraw();
    // Row y = 0: dots at x = 0, 10, ..., 560 pixels (0 to 8400 twips): 57.
    int dots = 0;
    for (int x = 0; x < p.page.Image().width(); ++x) {
        if (p.At(x, 0) == qRgb(0, 0, 0)) {
            EXPECT_EQ(x % 10, 0) << x;
            ++dots;
        }
    }
    EXPECT_EQ(dots, 57);
    EXPECT_EQ(p.At(5, 0), qRgb(255, 255, 255));

    auto blackCount = [&] {
        int n = 0;
        const QImage &img = p.page.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(0, 0, 0);
        return n;
    };
    // Snapping off: no dots, whatever GridP says; SinCuadricula: none either.
    doc.Grid = false;
    p.Redraw();
    EXPECT_EQ(blackCount(), 0);
    doc.Grid = true;
    p.Redraw(true);
    EXPECT_EQ(blackCount(), 0);
    // A step of zero or less draws nothing (and ends).
    doc.GridX = 0;
    p.Redraw();
    EXPECT_EQ(blackCount(), 0);
    doc.GridX = -150;
    p.Redraw();
    EXPECT_EQ(blackCount(), 0);
    // A larger pen makes larger dots.
    doc.GridX = 1500;
    doc.GridY = 1500;
    p.page.Cls();
    p.cont.setDrawWidth(3);
    Grilla(doc, p.cont);
    EXPECT_EQ(p.At(101, 100), qRgb(0, 0, 0));
    EXPECT_EQ(p.At(100, 101), qRgb(0, 0, 0));
    EXPECT_NE(p.At(103, 100), qRgb(0, 0, 0));
    p.cont.setDrawWidth(1);

    // Paper limits: a dotted vertical and horizontal line; not with SinCuadricula.
    doc.Grid = false;
    doc.dibujarlimites = true;
    doc.AnchoPapel = QStringLiteral("300");
    doc.AltoPapel = QStringLiteral("200");
    p.Redraw(true);
    EXPECT_EQ(blackCount(), 0);
    p.Redraw();
    int onV = 0, onH = 0;
    for (int y = 0; y < 200; ++y)
        onV += p.At(300, y) == qRgb(0, 0, 0);
    for (int x = 0; x < 300; ++x)
        onH += p.At(x, 200) == qRgb(0, 0, 0);
    EXPECT_GT(onV, 40);
    EXPECT_LT(onV, 190); // dotted
    EXPECT_GT(onH, 60);
    EXPECT_LT(onH, 290);
    EXPECT_EQ(p.cont.DrawStyle(), rf::kDrawSolid);
}

// One-pixel dots are written into the page picture's rows: the same pixels
// the painter gives them (a scratch surface still paints them), for steps
// that land between pixels and pages whose last dot row or column lies on
// the picture's edge or past it. What they covered is recorded and put back
// in a face copied from the page, for the dots within the face only.
TEST(RedibujarTodo, GridDotsWrittenIntoTheRowsAreThePaintersAndWhatTheyCoveredComesBack)
{
    struct Case
    {
        float gridX, gridY;
        int pageW, pageH;  // picture size, pixels, beside the page's twips
    };
    const Case cases[] = {{150, 150, 60, 40}, {100, 70, 61, 43}, {15, 45, 30, 20}, {250, 40, 45, 50}};
    for (const Case &c : cases) {
        Document doc = PlainDoc();
        doc.GridX = c.gridX;
        doc.GridY = c.gridY;
        doc.SetContSize(900, 600);
        QImage before(c.pageW, c.pageH, QImage::Format_RGB32);
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                before.setPixel(x, y, qRgb(x * 4, y * 5, 200 - x - y));
        QImage written = before.copy();
        QImage painted = before.copy();
        rf::clsCont page(&written);
        rf::clsTDraw scratch(&painted);
        GridDotsUnder under;
        Grilla(doc, page, &under);
        Grilla(doc, scratch);
        const QString what = QStringLiteral("%1 x %2 twips on %3 x %4").arg(c.gridX).arg(c.gridY).arg(c.pageW).arg(c.pageH);
        EXPECT_TRUE(written == painted) << qPrintable(what);
        EXPECT_FALSE(written == before) << qPrintable(what);
        ASSERT_TRUE(under.Holds(written)) << qPrintable(what);
        // A face over part of the page and past its right and bottom edges.
        const QRect at(7, 5, c.pageW, c.pageH);
        QImage face(at.size(), QImage::Format_RGB32);
        face.fill(Qt::white);
        const QRect src = at.intersected(written.rect());
        for (int y = src.top(); y <= src.bottom(); ++y)
            for (int x = src.left(); x <= src.right(); ++x)
                face.setPixel(x - at.x(), y - at.y(), written.pixel(x, y));
        under.PutBack(face, at.topLeft());
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QPoint p = at.topLeft() + QPoint(x, y);
                const QRgb want = written.rect().contains(p) ? before.pixel(p) : qRgb(255, 255, 255);
                ASSERT_EQ(face.pixel(x, y), want) << qPrintable(what) << " at " << x << ", " << y;
            }
        // The page drawn on since: the record no longer holds it.
        written.setPixel(1, 1, qRgb(1, 2, 3));
        EXPECT_FALSE(under.Holds(written)) << qPrintable(what);
    }
}

class PictureStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetPictureReports();
        ClearScaledPictureCache();
        globalImage::ClearPictureCache();
        m_messages = std::make_shared<rf::ScriptedMessages>();
        m_guard = std::make_unique<rf::ScopedMessageHandler>(m_messages);
    }
    void TearDown() override { m_guard.reset(); }

    std::shared_ptr<rf::ScriptedMessages> m_messages;
    std::unique_ptr<rf::ScopedMessageHandler> m_guard;
};

TEST_F(PictureStage, OpaqueKeyedAndBrokenPictures)
{
    Document doc = PlainDoc();
    doc.fondocolor = 0x00FF00; // green page
    // Box 0: opaque picture, 600 x 300 twips at (150, 150) = 40 x 20 pixels.
    BoxData &b0 = doc.MutableBox(0);
    b0.Left = 150;
    b0.Top = 150;
    b0.Width = 600;
    b0.Height = 300;
    b0.UsePicture = true;
    b0.PicArray = rf::test::PngBytes(TwoColours());
    b0.PictureName = QStringLiteral("foto.png");
    // Box 1: broken picture bytes.
    const int b1 = doc.AddBoxFromBox0();
    doc.MutableBox(b1) = doc.Box(0);
    doc.MutableBox(b1).Left = 1500;
    doc.MutableBox(b1).PicArray = QByteArray(80, '\x7F');
    doc.MutableBox(b1).PictureName = QStringLiteral("roto.pcx");
    // Box 2: a see-through picture (by name): white background, black square.
    QImage keyed(20, 20, QImage::Format_RGB32);
    keyed.fill(Qt::white);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            keyed.setPixel(x, y, qRgb(0, 0, 0));
    const int b2 = doc.AddBoxFromBox0();
    doc.MutableBox(b2) = doc.Box(0);
    doc.MutableBox(b2).Left = 3000;
    doc.MutableBox(b2).Width = 300;
    doc.MutableBox(b2).Height = 300;
    doc.MutableBox(b2).PicArray = rf::test::PngBytes(keyed);
    doc.MutableBox(b2).PictureName = QStringLiteral("icono.GIF");
    // Box 3: no picture.
    const int b3 = doc.AddBoxFromBox0();
    doc.MutableBox(b3).UsePicture = false;
    doc.MutableBox(b3).BackStyle = 0;
    doc.TransImage = true;

    Journal j;
    doc.AddObserver(&j);
    Page p(doc);
    p.Redraw();
    p.Redraw();
    doc.RemoveObserver(&j);

    // Box 0: the picture stretched (red left, blue right).
    EXPECT_EQ(p.At(10 + 5, 10 + 10), qRgb(255, 0, 0));
    EXPECT_EQ(p.At(10 + 34, 10 + 10), qRgb(0, 0, 255));
    // Box 1: the placeholder stretched over it; reported once over two redraws.
    EXPECT_EQ(p.At(100, 10), qRgb(255, 0, 0));
    EXPECT_EQ(p.At(120, 20), qRgb(255, 255, 255));
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_TRUE(m_messages->log().first().text.contains("roto.pcx"));
    EXPECT_EQ(m_messages->log().first().style & rf::MsgCritical, rf::MsgCritical);
    // Box 2: keyed, the page shows where the picture is white.
    EXPECT_EQ(p.At(200 + 1, 10 + 1), qRgb(0, 255, 0));
    EXPECT_EQ(p.At(200 + 10, 10 + 10), qRgb(0, 0, 0));
    // Every picture box repaints; the others get BackStyle 1.
    EXPECT_EQ(doc.Box(b3).BackStyle, 1);
    EXPECT_EQ(j.lines.count("box 0 UpdateCtl"), 2);
    EXPECT_EQ(j.lines.count("box 1 UpdateCtl"), 2);
    EXPECT_EQ(j.lines.count("box 2 UpdateCtl"), 2);
    EXPECT_EQ(j.lines.count("box 3 BackStyle"), 2);

    // With TransImage off the see-through picture is painted opaque.
    doc.TransImage = false;
    p.Redraw();
    EXPECT_EQ(p.At(200 + 1, 10 + 1), qRgb(255, 255, 255));
}

// Nothing is shown while the page is drawn: the pictures that cannot be
// drawn come back as one message, naming them in box order, after every box
// is drawn and the undo snapshot is recorded. A message box lets the
// window's events run, and they may change the diagram; here the one shown
// deletes boxes, and it comes only when the redraw is over.
TEST_F(PictureStage, FailuresComeBackAfterTheWholeRedraw)
{
    Document doc = PlainDoc();
    const char *names[3] = {"uno.pcx", "dos.pcx", "tres.pcx"};
    for (int i = 0; i < 3; ++i) {
        const int k = i == 0 ? 0 : doc.AddBoxFromBox0();
        BoxData &b = doc.MutableBox(k);
        b.Left = float(150 + 900 * i);
        b.UsePicture = true;
        b.PicArray = QByteArray(70 + i, char(0x61 + i));
        b.PictureName = QString::fromLatin1(names[i]);
    }
    Journal j;
    doc.AddObserver(&j);

    class Meddler : public rf::ScriptedMessages
    {
    public:
        Meddler(Document &d, Journal &j) : m_doc(d), m_j(j) {}
        int messageBox(QWidget *parent, const QString &text, int style, const QString &title) override
        {
            m_j.lines << QStringLiteral("message");
            while (m_doc.Count() > 1)
                m_doc.RemoveBox(m_doc.UBound());
            return ScriptedMessages::messageBox(parent, text, style, title);
        }

    private:
        Document &m_doc;
        Journal &m_j;
    };
    auto meddler = std::make_shared<Meddler>(doc, j);
    rf::ScopedMessageHandler guard(meddler);

    PageImage page(doc, 0xFFFFFF);
    rf::clsCont cont(&page.Image());
    RedrawHooks hooks = HooksOf(page);
    hooks.OnCrearUndo = [&] { j.lines << QStringLiteral("CrearUndo"); };
    const rf::Notices failures = RedibujarTodo(doc, cont, hooks);

    EXPECT_TRUE(meddler->log().isEmpty());
    EXPECT_FALSE(j.lines.contains(QStringLiteral("message")));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(j.lines.contains(QStringLiteral("box %1 UpdateCtl").arg(i))) << i;
    EXPECT_EQ(j.lines.last(), QStringLiteral("CrearUndo"));
    ASSERT_EQ(failures.size(), 1);
    const QString &text = failures[0].text;
    EXPECT_LT(text.indexOf(QLatin1String("uno.pcx")), text.indexOf(QLatin1String("dos.pcx")));
    EXPECT_LT(text.indexOf(QLatin1String("dos.pcx")), text.indexOf(QLatin1String("tres.pcx")));
    EXPECT_EQ(failures[0].style, rf::MsgCritical);

    rf::TellNotices(failures);
    ASSERT_EQ(meddler->log().size(), 1);
    EXPECT_EQ(meddler->log()[0].text, text);
    EXPECT_EQ(doc.Count(), 1);
    doc.RemoveObserver(&j);
}

TEST_F(PictureStage, PrinterScalesEveryDestination)
{
    Document doc = PlainDoc();
    BoxData &b = doc.MutableBox(0);
    b.Left = 150;
    b.Top = 150;
    b.Width = 600;
    b.Height = 300;
    b.UsePicture = true;
    b.PicArray = rf::test::PngBytes(TwoColours());
    // Paper twice the page's size in each direction: api_x 2.
    QImage paper(2 * 569, 2 * 473, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        rf::clsPrint printer(&paper, QSizeF(8535, 7095));
        printer.UpdateUnits();
        ASSERT_FLOAT_EQ(printer.api_x(), 2);
        RedrawHooks none;
        RedibujarImagenes(doc, printer, true, none);
    }
    // The box lands at (20, 20), 80 x 40 device pixels.
    EXPECT_EQ(paper.pixel(21, 21), qRgb(255, 0, 0));
    EXPECT_EQ(paper.pixel(98, 58), qRgb(0, 0, 255));
    EXPECT_EQ(paper.pixel(101, 30), qRgb(255, 255, 255));
    EXPECT_EQ(paper.pixel(19, 30), qRgb(255, 255, 255));
}

TEST_F(PictureStage, VeryLargeBoxGetsItsPictureStretched)
{
    Document doc = PlainDoc();
    BoxData &b = doc.MutableBox(0);
    b.Left = 0;
    b.Top = 0;
    b.Width = 45000; // 3000 x 1500 pixels
    b.Height = 22500;
    b.UsePicture = true;
    b.PicArray = rf::test::PngBytes(TwoColours());
    Page p(doc);
    p.Redraw();
    EXPECT_EQ(p.At(10, 750), qRgb(255, 0, 0));
    EXPECT_EQ(p.At(2990, 750), qRgb(0, 0, 255));
    EXPECT_EQ(p.At(3005, 750), qRgb(255, 255, 255));
}

// The page's background picture is read through the pictures' decoding (a
// type only the helper reads here) and kept by the file's identity: an
// unchanged file is read once over several redraws, a file replaced in its
// place is read again, and a file that went missing gives the placeholder.
TEST(RedibujarTodo, BackgroundPictureIsKeptWhileItsFileStaysTheSame)
{
    if (!rf::pictures::FreeImageRuntime::instance().available())
        GTEST_SKIP() << "FreeImage is not installed (the helper reads this picture through it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A helper that counts its starts and answers one pixel of the colour
    // named by the file's last byte ('g' green, anything else blue).
    const QByteArray count = QFile::encodeName(dir.filePath(QStringLiteral("count")));
    const QString helper = rf::test::StandInHelper(
        dir, "colour",
        "echo x >> '" + count + "'; last=$(tail -c 1); if [ \"$last\" = g ]; then "
        "printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\000\\377\\000\\377'; else "
        "printf 'RFPX\\001\\000\\000\\000\\001\\000\\000\\000\\377\\000\\000\\377'; fi");
    ASSERT_FALSE(helper.isEmpty());
    rf::pictures::SetPictureDecoderProgram(helper);
    rf::pictures::ClearKeptFiles();
    const rf::test::ScopedRestore restore([] {
        rf::pictures::SetPictureDecoderProgram(QString());
        rf::pictures::ClearKeptFiles();
    });
    const auto starts = [&] {
        QFile f(QFile::decodeName(count));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('x')) : 0;
    };
    const QString path = dir.filePath(QStringLiteral("fondo.psd"));
    const auto write = [&](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };

    Document doc = PlainDoc();
    doc.FondoTipo = 1;
    doc.ImgFondoRuta = path;
    Page p(doc);
    const int h = p.page.Image().height();
    write(QByteArray("8BPS") + QByteArray(40, '\x01') + "g");
    p.Redraw();
    p.Redraw();
    EXPECT_EQ(p.At(5, h - 5), qRgb(0, 255, 0));
    EXPECT_EQ(starts(), 1);

    // Replaced: longer, and written after the first.
    write(QByteArray("8BPS") + QByteArray(80, '\x01') + "b");
    p.Redraw();
    EXPECT_EQ(p.At(5, h - 5), qRgb(0, 0, 255));
    EXPECT_EQ(starts(), 2);

    // Missing: the placeholder's red outline at the page's edge, without a
    // helper.
    ASSERT_TRUE(QFile::remove(path));
    p.Redraw();
    EXPECT_EQ(p.At(0, h / 2), qRgb(255, 0, 0));
    EXPECT_EQ(p.At(p.page.Image().width() / 2, h / 2), qRgb(255, 255, 255));
    EXPECT_EQ(starts(), 2);
}
