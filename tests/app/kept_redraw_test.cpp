// A redraw from the very state the last one drew from keeps the page as it
// is: the page, the faces and what the window shows are those a full
// redraw gives, whatever happened in between.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/canvas_timers.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "graphics/cont.h"
#include "platform/memory_info.h"
#include "platform/rounding.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "render/stages.h"
#include "tests/support/menu_shortcut.h"
#include "tests/support/page_pixel.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using rf::test::PicturesAndShadowsDrawn;
using rf::test::Shortcut;

class KeptRedraw : public StartedFormFixture
{
protected:
    // Boxes well apart with captions and links, one see-through, one far to
    // the right so that the page scrolls; no grid dots, no paper limits.
    void BuildDiagram(bool overlapping)
    {
        form->timer(QStringLiteral("TimerFlash"))->stop();
        rf::Document &d = form->doc();
        d.GridP = false;
        d.dibujarlimites = false;
        for (int i = 0; i < 4; ++i)
            form->NuevoCuadro(99);
        ASSERT_EQ(d.Count(), 5);
        const float lefts[] = {300, 3000, 6000, overlapping ? 6600.0f : 9000.0f, 40000};
        for (int i = 0; i < 5; ++i) {
            qzmBox *b = form->cuadro(i);
            b->setCaption(QStringLiteral("Cuadro %1").arg(i));
            b->setShape(qint16(i % 3));
            b->Move(lefts[i], 600 + 300 * i, 2100, 900);
        }
        form->cuadro(2)->setTRANSPARENT(true);
        form->Ligar(0, 1);
        form->Ligar(1, 2);
        form->Ligar(2, 3);
        d.QuitarSele();
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
    }

    struct Shown
    {
        QImage page;
        QImage window;
        std::vector<QImage> faces;
    };

    Shown Take()
    {
        QApplication::processEvents();
        Shown s;
        s.page = form->cont()->Image().copy();
        s.window = form->cont()->grab().toImage();
        for (int i = 0; i < form->doc().Count(); ++i)
            s.faces.push_back(form->cuadro(i)->Composed());
        return s;
    }

    // The same redraw from scratch: a page touched since is drawn anew.
    Shown FullRedraw()
    {
        form->cont()->Image().setPixel(0, 0, 0xFF123456);
        form->RedibujarTodo(nullptr, false, 0, false);
        return Take();
    }

    // The faces the window finds waiting for a turn of their own (it looks
    // again only at those whose box or face changed) are those that wait.
    void ExpectFacesWaitingAsTheyAre(Form1 &f, const QString &what)
    {
        std::vector<int> found;
        f.FacesWaiting(found);
        std::vector<int> waiting;
        for (int i = 0; i < f.doc().Count(); ++i)
            if (!f.cuadro(i)->FaceSettled(f.doc()))
                waiting.push_back(i);
        EXPECT_EQ(found, waiting) << qPrintable(what);
    }

    void ExpectSame(const Shown &got, const Shown &want, const char *what)
    {
        EXPECT_TRUE(got.page == want.page) << what;
        EXPECT_TRUE(got.window == want.window) << what;
        ASSERT_EQ(got.faces.size(), want.faces.size()) << what;
        for (size_t i = 0; i < want.faces.size(); ++i)
            EXPECT_TRUE(got.faces[i] == want.faces[i]) << what << ": face " << i;
    }
};

} // namespace

TEST_F(KeptRedraw, AnUnchangedDiagramKeepsThePageAndStillRecordsAnUndoLevel)
{
    BuildDiagram(false);
    const qint64 key = form->cont()->Image().cacheKey();
    const int level = form->doc().NivelUndo;
    form->RedibujarTodo(nullptr, false, 0, false);
    EXPECT_EQ(form->cont()->Image().cacheKey(), key) << "the page was drawn again";
    EXPECT_EQ(form->doc().NivelUndo, level + 1);
    const Shown kept = Take();
    ExpectSame(kept, FullRedraw(), "unchanged");
}

TEST_F(KeptRedraw, WhateverHappenedInBetweenTheRedrawShowsWhatAFullRedrawShows)
{
    struct Case
    {
        const char *what;
        bool overlapping;
        std::function<void(Form1 &)> between;
    };
    const Case cases[] = {
        {"nothing", false, [](Form1 &) {}},
        {"page scrolled", false,
         [](Form1 &f) {
             auto *hs = f.findChild<QScrollBar *>(QStringLiteral("hs"));
             ASSERT_NE(hs, nullptr);
             ASSERT_GT(hs->maximum(), 0);
             hs->setValue(hs->maximum());
         }},
        {"page scrolled and back", false,
         [](Form1 &f) {
             auto *hs = f.findChild<QScrollBar *>(QStringLiteral("hs"));
             ASSERT_NE(hs, nullptr);
             hs->setValue(hs->maximum());
             QApplication::processEvents();
             hs->setValue(0);
         }},
        {"line drawn on the page", false,
         [](Form1 &f) { f.cCont()->DLine(0, 0, 6000, 3000, 0xFF, QString()); }},
        {"line drawn on a face", false,
         [](Form1 &f) { f.cuadro(1)->Surface().DLine(0, 0, 900, 600, 0xFF, QString()); }},
        {"line drawn on a face after a kept redraw", false,
         [](Form1 &f) {
             // The redraw finds every face settled and does not look at
             // them again unless told.
             f.RedibujarTodo(nullptr, false, 0, false);
             f.cuadro(1)->Surface().DLine(0, 0, 900, 600, 0xFF, QString());
         }},
        {"pen width of the page", false, [](Form1 &f) { f.cCont()->setDrawWidth(4); }},
        {"box selected", false, [](Form1 &f) { f.cuadro(3)->setBorderStyle(1); }},
        // The outline a repaint shows on a selected box, hidden by the
        // magnet's unmarking, comes back with the redraw's repaint.
        {"selected box unmarked", false,
         [](Form1 &f) {
             f.cuadro(0)->setBorderStyle(1);
             f.RedibujarTodo(nullptr, false, 0, false);
             f.cuadro(0)->Mark(false);
         }},
        // The selection cleared while the boxes do not repaint (a delete):
        // the outline and the handle go with the redraw's repaint.
        {"selection cleared unpainted", false,
         [](Form1 &f) {
             f.cuadro(3)->setBorderStyle(1);
             f.RedibujarTodo(nullptr, false, 0, false);
             f.doc().LetUpdateCuadros(false);
             f.doc().QuitarSele();
             f.doc().LetUpdateCuadros(true);
         }},
        {"page colour", false, [](Form1 &f) { f.doc().fondocolor = 0x80C0FF; }},
        {"grid dots shown", false,
         [](Form1 &f) {
             f.doc().Grid = true;
             f.doc().GridP = true;
         }},
        {"overlapping boxes", true, [](Form1 &) {}},
        {"overlapping boxes scrolled", true,
         [](Form1 &f) { f.findChild<QScrollBar *>(QStringLiteral("hs"))->setValue(200); }},
    };
    for (const Case &c : cases) {
        form.reset();
        form = Started();
        BuildDiagram(c.overlapping);
        c.between(*form);
        ExpectFacesWaitingAsTheyAre(*form, QString::fromLatin1(c.what));
        form->RedibujarTodo(nullptr, false, 0, false);
        const Shown got = Take();
        ExpectSame(got, FullRedraw(), c.what);
    }
}

// A busy page: grid dots over the boxes' places (a see-through box shows
// the page under it, a box out of sight takes its copy at once) and boxes
// showing pictures. Once every picture is drawn from its kept copy the
// redraw is kept, wide grid dots too, and in every case shows what a full
// redraw shows.
TEST_F(KeptRedraw, APageWithGridDotsAndPicturesIsKeptAndShowsWhatAFullRedrawShows)
{
    struct Case
    {
        const char *what;
        bool grid;
        bool pictures;
        int dotWidth;
        bool kept;
        // Between the redraws: the see-through box out of sight repainted
        // on its own, its face copied from the page with the dots on it.
        bool farRepainted = false;
    };
    const Case cases[] = {
        {"grid dots", true, false, 1, true},
        {"pictures", false, true, 1, true},
        {"grid dots and pictures", true, true, 1, true},
        {"wide grid dots", true, false, 3, true},
        {"grid dots, a box out of sight repainted", true, false, 1, true, true},
    };
    for (const Case &c : cases) {
        form.reset();
        form = Started();
        BuildDiagram(false);
        rf::Document &d = form->doc();
        ShowGridDots(d, c.grid, 105, 90, c.dotWidth);
        form->cuadro(4)->setTRANSPARENT(true);
        if (c.pictures) {
            QImage photo(40, 30, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x)
                    photo.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
            for (int i : {1, 2, 4}) {
                d.SetBoxValue(i, rf::BoxProp::PicArray, rf::test::PngBytes(photo.scaled(40 + i, 30)));
                d.SetBoxValue(i, rf::BoxProp::PictureName, QStringLiteral("foto_%1.png").arg(i));
                d.SetBoxValue(i, rf::BoxProp::UsePicture, true);
            }
        }
        form->RedibujarTodo(nullptr, false, 0, false);
        // Pictures still being read, and the shadows made from them, are
        // drawn when they arrive.
        ASSERT_TRUE(rf::test::WaitFor([&] { return PicturesAndShadowsDrawn(d); })) << c.what;
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
        const qint64 key = form->cont()->Image().cacheKey();
        if (c.farRepainted) {
            ASSERT_FALSE(form->PageViewRect().intersects(form->cuadro(4)->geometry()));
            form->cuadro(4)->UpdateCtl();
        }
        ExpectFacesWaitingAsTheyAre(*form, QString::fromLatin1(c.what));
        form->RedibujarTodo(nullptr, false, 0, false);
        EXPECT_EQ(form->cont()->Image().cacheKey() == key, c.kept) << c.what;
        const Shown got = Take();
        ExpectSame(got, FullRedraw(), c.what);
    }
}

// The copies of the pictures at their boxes' sizes and the shadows of the
// picture boxes, let go after the redraws found every box drawn from them:
// the next redraw has them made again (the boxes are drawn again from them
// as they arrive), and the page shows what a full redraw shows.
TEST_F(KeptRedraw, PictureCopiesAndShadowsLetGoAreMadeAgain)
{
    BuildDiagram(false);
    rf::Document &d = form->doc();
    d.DoSh = true;
    d.TipoSombra = 2;
    QImage photo(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    for (int i : {1, 3}) {
        d.SetBoxValue(i, rf::BoxProp::PicArray, rf::test::PngBytes(photo.scaled(40 + i, 30)));
        d.SetBoxValue(i, rf::BoxProp::PictureName, QStringLiteral("foto_%1.png").arg(i));
        d.SetBoxValue(i, rf::BoxProp::UsePicture, true);
    }
    // Every picture box drawn from its copy and its shadow kept.
    const auto allKept = [&] { return PicturesAndShadowsDrawn(d); };
    form->RedibujarTodo(nullptr, false, 0, false);
    ASSERT_TRUE(rf::test::WaitFor([&] {
        form->RedibujarTodo(nullptr, false, 0, false);
        return allKept();
    }));
    form->RedibujarTodo(nullptr, false, 0, false);
    QApplication::processEvents();
    for (const bool copies : {true, false}) {
        if (copies)
            rf::render::ClearScaledPictureCache();
        else
            rf::render::ClearAlphaShadowCache();
        form->RedibujarTodo(nullptr, false, 0, false);
        ASSERT_TRUE(rf::test::WaitFor([&] {
            // Each redraw draws again what arrived since.
            form->RedibujarTodo(nullptr, false, 0, false);
            return allKept();
        })) << (copies ? "copies" : "shadows");
        const Shown got = Take();
        ExpectSame(got, FullRedraw(), copies ? "copies let go" : "shadows let go");
    }
}

// Boxes packed a few pixels apart, as a large diagram packs them to fit the
// page, then touching and overlapping by a pixel: every shape, shadows,
// links, places on whole pixels and between them, and boxes drawn before
// the ones to their left and above. At every spacing the redraw of the
// unchanged diagram is kept and shows what a full redraw shows.
TEST_F(KeptRedraw, BoxesAFewPixelsApartAreKeptAndShowWhatAFullRedrawShows)
{
    struct Case
    {
        float origin;  // twips; 300 is a whole pixel, 307 is not
        float gap;     // twips between neighbours
        bool kept;
    };
    const Case cases[] = {
        {307, 60, true}, {307, 30, true}, {307, 15, true}, {307, 0, true}, {307, -15, true},
        {300, 30, true}, {300, 15, true}, {300, 0, true},
    };
    for (const Case &c : cases) {
        form.reset();
        form = Started();
        form->timer(QStringLiteral("TimerFlash"))->stop();
        rf::Document &d = form->doc();
        d.GridP = false;
        d.dibujarlimites = false;
        d.DoSh = true;
        constexpr int kColumns = 4, kRows = 3, kCount = kColumns * kRows;
        for (int i = 1; i < kCount; ++i)
            form->NuevoCuadro(99);
        ASSERT_EQ(d.Count(), kCount);
        for (int i = 0; i < kCount; ++i) {
            // The last box is at the top left, the first at the bottom right.
            const int at = kCount - 1 - i;
            qzmBox *b = form->cuadro(i);
            b->setCaption(QStringLiteral("Cuadro %1").arg(i));
            b->setShape(qint16(i % 4));
            b->setShadow(i % 2 == 0);
            b->Move(c.origin + (at % kColumns) * (1350 + c.gap), c.origin + 300 + (at / kColumns) * (600 + c.gap),
                    1350, 600);
        }
        for (int i = 1; i < kCount; ++i)
            form->Ligar(i >= kColumns ? i - kColumns : i - 1, i);
        d.QuitarSele();
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();

        const QString what = QStringLiteral("%1 twips apart from %2").arg(c.gap).arg(c.origin);
        const qint64 key = form->cont()->Image().cacheKey();
        form->RedibujarTodo(nullptr, false, 0, false);
        EXPECT_EQ(form->cont()->Image().cacheKey() == key, c.kept) << qPrintable(what);
        const Shown kept = Take();
        ExpectSame(kept, FullRedraw(), qPrintable(what));
    }
}

// A release on a box and a paste change many boxes (the selection is
// cleared) and then redraw the whole page: the boxes leave their faces and
// their shapes on the page to that redraw, which must still show what a full
// redraw shows, with one undo level. A paste is tried also with grid dots
// and overlapping boxes; a release is not: there a face the release's
// redraw gives a see-through or overlapped box, or one under grid dots, is
// not yet the one a second redraw gives, with or without the boxes leaving
// their work to the redraw.
TEST_F(KeptRedraw, EditsEndingInAFullRedrawShowWhatAFullRedrawShows)
{
    // A press and release at a point of box i's face, by the page's events.
    const auto click = [](Form1 &f, int i, QPoint by) {
        const QPoint at = f.cuadro(i)->pos() + QPoint(20, 20);
        QTest::mousePress(f.cont(), Qt::LeftButton, {}, at);
        if (!by.isNull())
            QTest::mouseMove(f.cont(), at + by);
        QTest::mouseRelease(f.cont(), Qt::LeftButton, {}, at + by);
    };
    struct Case
    {
        const char *what;
        bool overlapping;
        bool grid;
        std::function<void(Form1 &)> edit;
        int boxesAdded;
    };
    const auto selectSome = [](Form1 &f) {
        f.cuadro(0)->setBorderStyle(1);
        f.cuadro(3)->setBorderStyle(1);
    };
    const auto clickOne = [&](Form1 &f) {
        selectSome(f);
        click(f, 1, {});
    };
    const auto dragOne = [&](Form1 &f) {
        selectSome(f);
        const float left = f.doc().Box(1).Left;
        click(f, 1, QPoint(7, 3));
        EXPECT_NE(f.doc().Box(1).Left, left) << "the box was not dragged";
    };
    const auto paste = [&](Form1 &f) {
        selectSome(f);
        ASSERT_TRUE(f.Copiar());
        ASSERT_TRUE(f.Pegar());
    };
    const Case cases[] = {
        {"click", false, false, clickOne, 0},
        {"drag", false, false, dragOne, 0},
        {"paste", false, false, paste, 2},
        {"paste, overlapping boxes", true, false, paste, 2},
        {"paste, grid dots", false, true, paste, 2},
    };
    for (const Case &c : cases) {
        form.reset();
        form = Started();
        BuildDiagram(c.overlapping);
        rf::Document &d = form->doc();
        d.Grid = c.grid;
        d.GridP = c.grid;
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
        const int level = d.NivelUndo;
        const int count = d.Count();
        c.edit(*form);
        EXPECT_EQ(d.Count(), count + c.boxesAdded) << c.what;
        EXPECT_EQ(d.NivelUndo, level + 1) << c.what;
        const Shown got = Take();
        ExpectSame(got, FullRedraw(), c.what);
    }
}

// Guards the page's memory taken anew, and the whole page copied, at every
// key that moves a box past the page's edge (the first one too, on a page
// just grown to hold a box far off), and a page that shows stale pixels
// after an undo step makes it smaller: the page keeps its memory while it
// grows by small steps, and shows what a full redraw shows.
TEST_F(KeptRedraw, KeysThatGrowThePageKeepItsMemoryAndUndoingThemShowsWhatAFullRedrawShows)
{
    // With grid dots, growing adds dot columns at the page's far end and
    // shrinking drops them: the dots elsewhere stay, and so does the page.
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid dots" : "no grid");
        form.reset();
        form = Started();
        BuildDiagram(false);
        rf::Document &d = form->doc();
        ShowGridDots(d, grid, 105, 90, 1);
        PageWidget *page = form->cont();
        form->cuadro(4)->setBorderStyle(1);  // the box at the page's right edge
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
        const int width = page->width();
        const uchar *memory = page->Image().constBits();
        // A pixel of the page far from every box and dot, marked: a page
        // drawn again only near the moving box keeps the mark.
        const QPoint far(3, 3);
        const auto at = [&]() -> QRgb & { return rf::test::PixelBehindKey(page->Pixels(), far); };
        const QRgb was = at();
        const QRgb mark = was ^ 0x00FFFFFF;
        at() = mark;
        const auto marked = [&] { return at() == mark; };
        // The first step past the edge takes room to spare in the memory
        // there is; the next ones fit.
        form->CuadroKeyEvent(39);
        ASSERT_GT(page->width(), width);
        ASSERT_EQ(page->Image().constBits(), memory) << "first key";
        EXPECT_TRUE(marked()) << "first key";
        const int level = d.NivelUndo;
        for (int k = 0; k < 20; ++k) {
            form->CuadroKeyEvent(39);
            ASSERT_EQ(page->Image().constBits(), memory) << "key " << k;
        }
        EXPECT_TRUE(marked()) << "the page was drawn whole as it grew";
        EXPECT_GE(page->width(), width + 21 * 3);
        EXPECT_EQ(page->Image().size(), page->size());
        EXPECT_EQ(rf::TwipsToPixels(page->ScaleWidth()), page->width());
        at() = was;
        ExpectSame(Take(), FullRedraw(), "grown by keys");

        // Undo steps back to the page before the first key: the page
        // shrinks within its memory.
        at() = mark;
        QAction *undo = form->MenuItem(QStringLiteral("mDeshacer"));
        for (int k = 0; k < 40 && d.NivelUndo >= level; ++k)
            undo->trigger();
        ASSERT_EQ(d.NivelUndo, level - 1);
        ASSERT_EQ(page->width(), width);
        EXPECT_EQ(page->Image().size(), page->size());
        EXPECT_EQ(page->Image().constBits(), memory);
        EXPECT_TRUE(marked()) << "the page was drawn whole as it shrank";
        at() = was;
        ExpectSame(Take(), FullRedraw(), "shrunk by undo");
    }
}

// When memory runs short, what the redraws keep (the record of the last
// redraw, the boxes' shadows) is let go of once a redraw is over: the next
// redraw draws the whole page, which shows what a full redraw shows, and
// keeps it again.
TEST_F(KeptRedraw, WhatTheRedrawsKeepIsLetGoWhenMemoryIsShort)
{
    // The shadows kept for the windows together start empty: those the
    // windows of earlier tests drew stay kept a while after they went.
    rf::render::ClearAlphaShadowCache();
    BuildDiagram(false);
    rf::Document &d = form->doc();
    d.DoSh = true;
    d.TipoSombra = 2;
    form->RedibujarTodo(nullptr, false, 0, false);
    form->RedibujarTodo(nullptr, false, 0, false);
    qint64 key = form->cont()->Image().cacheKey();
    form->RedibujarTodo(nullptr, false, 0, false);
    ASSERT_EQ(form->cont()->Image().cacheKey(), key) << "not kept to begin with";
    ASSERT_GT(rf::render::AlphaShadowCacheEntries(), 0);
    {
        const auto shortNow = rf::test::ScopedReplace(rf::MemoryShortTest(), std::function<bool()>([] { return true; }));
        form->RedibujarTodo(nullptr, false, 0, false);
        EXPECT_EQ(rf::render::AlphaShadowCacheEntries(), 0);
    }
    key = form->cont()->Image().cacheKey();
    form->RedibujarTodo(nullptr, false, 0, false);
    EXPECT_NE(form->cont()->Image().cacheKey(), key) << "the page was not drawn whole";
    const Shown got = Take();
    ExpectSame(got, FullRedraw(), "after memory ran short");
    key = form->cont()->Image().cacheKey();
    form->RedibujarTodo(nullptr, false, 0, false);
    EXPECT_EQ(form->cont()->Image().cacheKey(), key) << "not kept again";
}

namespace {

// A busy page: boxes of every shape in rows and columns, wider and taller
// than the window, linked each to the one above it (the first row to its
// left neighbour), a photo in every fifth box, the grid painted, the paper
// limits across the boxes, and the settings of `kind`.
struct BusyKind
{
    const char *what;
    double shadow;     // TipoSombra
    double gradient;   // SelGradient, -1 none
    double lineStyle;  // TipoLinea
    bool arrows;
    bool borders;
    // Twips from a box to its neighbours (a dense page: less than a box's
    // size, the faces touching or overlapping).
    float stepX = 1575 + 300;
    float stepY = 615 + 330;
};

constexpr int kBusyColumns = 12;
constexpr int kBusyBoxes = 60;

void WriteBusyPage(const BusyKind &kind, const QString &path)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.FondoTipo = 0;
    doc.fondocolor = 0xF0E8D8;
    doc.SelGradient = kind.gradient;
    doc.DoSh = true;
    doc.TipoSombra = kind.shadow;
    doc.Grid = true;
    doc.GridP = true;
    doc.GridX = 105;
    doc.GridY = 90;
    doc.dibujarlimites = true;
    doc.AnchoPapel = QStringLiteral("700");
    doc.AltoPapel = QStringLiteral("250");
    doc.TipoLinea = kind.lineStyle;
    doc.Flechas = kind.arrows;
    doc.dibujarborde = kind.borders;
    doc.estiloborde = 1;
    doc.grosorborde = 2;
    for (int i = 1; i < kBusyBoxes; ++i)
        doc.AddBoxFromBox0();
    QImage photo(48, 36, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 5, y * 7, (x * y) % 256));
    const qint32 backs[] = {0xFFFFFF, 0xC0E0FF, 0xD0FFD0, 0xFFD0E0};
    for (int i = 0; i < kBusyBoxes; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = 300 + float(i % kBusyColumns) * kind.stepX;
        b.Top = 300 + float(i / kBusyColumns) * kind.stepY;
        b.Width = 1575;
        b.Height = 615;
        b.Shape = qint16(i % 4);
        b.BackColor = backs[i % 4];
        b.Caption = QStringLiteral("Caja %1").arg(i);
        b.Visible = true;
        if (i % 5 == 2) {
            b.PicArray = rf::test::PngBytes(photo.scaled(48 + i, 36));
            b.PictureName = QStringLiteral("foto_%1.png").arg(i);
            b.UsePicture = true;
        }
    }
    for (int i = 1; i < kBusyBoxes; ++i)
        doc.Ligar(i >= kBusyColumns ? i - kBusyColumns : i - 1, i);
    ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
}

// Every picture of the window's page and every alpha shadow made from one
// drawn from what was kept (they are read in the background), then a
// redraw.
void DrawPictures(Form1 &form)
{
    const rf::Document &d = form.doc();
    ASSERT_TRUE(rf::test::WaitFor([&] { return PicturesAndShadowsDrawn(d); }));
    form.RedibujarTodo(nullptr, false, 0, false);
    QApplication::processEvents();
}

QPoint CentreOf(Form1 &form, int i)
{
    return form.cuadro(i)->geometry().center();
}

} // namespace

// The edits the window benchmark times, made as a user makes them (keys
// and the mouse through the page), each ending in a redraw that draws
// again only where something changed: after each, the page and every
// box's face are those a fresh window opening the same document draws,
// pixel for pixel. On busy pages: every kind of shadow, a gradient, the
// grid, the paper limits, pictures, borders, arrowheads and link styles.
TEST_F(KeptRedraw, EveryEditOfTheBenchmarkOnABusyPageShowsWhatAFreshWindowDraws)
{
    const BusyKind kinds[] = {
        {"alpha shadows", 2, -1, 0, true, false},
        {"stepped shadows, gradient, borders", 0, 5, 3, false, true},
        {"drop shadows, elbows", 1, -1, 7, false, false},
        {"alpha shadows, gradient, trunks, borders", 2, 12, 1, true, true},
        // Dense pages: the faces touching, or overlapping by a pixel.
        {"dense, alpha shadows", 2, -1, 0, true, false, 1575, 645},
        {"dense and overlapping, stepped shadows, elbows, borders", 0, 5, 7, false, true, 1560, 600},
        {"dense, drop shadows, trunks", 1, -1, 1, true, false, 1590, 630},
    };
    struct Step
    {
        const char *what;
        std::function<void(Form1 &)> edit;
    };
    const Step steps[] = {
        {"click on a box",
         [](Form1 &f) {
             QTest::mouseClick(f.cont(), Qt::LeftButton, {}, CentreOf(f, 14));
             QApplication::processEvents();
         }},
        {"arrow key",
         [](Form1 &f) {
             const float left = f.doc().Box(14).Left;
             QTest::keyClick(f.cont(), Qt::Key_Right);
             QApplication::processEvents();
             EXPECT_EQ(f.doc().Box(14).Left, left + 45);
         }},
        {"arrow key again", [](Form1 &f) { QTest::keyClick(f.cont(), Qt::Key_Down); }},
        {"click on another box",
         [](Form1 &f) {
             QTest::mouseClick(f.cont(), Qt::LeftButton, {}, CentreOf(f, 15));
             QApplication::processEvents();
         }},
        {"end of a drag",
         [](Form1 &f) {
             const QPoint at = CentreOf(f, 15);
             QTest::mousePress(f.cont(), Qt::LeftButton, {}, at);
             QTest::mouseMove(f.cont(), at + QPoint(9, 5));
             QTest::mouseRelease(f.cont(), Qt::LeftButton, {}, at + QPoint(9, 5));
             QApplication::processEvents();
         }},
        {"paste one box",
         [](Form1 &f) {
             Shortcut(f, "mCopiar");
             Shortcut(f, "mPegar");
             EXPECT_EQ(f.doc().Count(), kBusyBoxes + 1);
         }},
        {"Ctrl+Z",
         [](Form1 &f) {
             Shortcut(f, "mDeshacer");
             EXPECT_EQ(f.doc().Count(), kBusyBoxes);
         }},
        {"arrow key, every box selected",
         [](Form1 &f) {
             Shortcut(f, "mSeleccionarTodo");
             EXPECT_EQ(f.doc().BoxSelCount(), kBusyBoxes);
             QTest::keyClick(f.cont(), Qt::Key_Left);
             QApplication::processEvents();
         }},
        {"Ctrl+Z after every box moved", [](Form1 &f) { Shortcut(f, "mDeshacer"); }},
        {"select all and Delete",
         [](Form1 &f) {
             Shortcut(f, "mSeleccionarTodo");
             QTest::keyClick(f.cont(), Qt::Key_Delete);
             QApplication::processEvents();
             EXPECT_EQ(f.doc().Count(), 1);
         }},
        {"Ctrl+Z after Delete",
         [](Form1 &f) {
             for (int k = 0; k < 4 && f.doc().Count() != kBusyBoxes; ++k)
                 Shortcut(f, "mDeshacer");
             EXPECT_EQ(f.doc().Count(), kBusyBoxes);
         }},
        {"Ctrl+Z five in a row",
         [](Form1 &f) {
             for (int k = 0; k < 5; ++k)
                 Shortcut(f, "mDeshacer");
         }},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int saved = 0;
    for (const BusyKind &kind : kinds) {
        const QString path = dir.filePath(QStringLiteral("busy.qzm"));
        WriteBusyPage(kind, path);
        form.reset();
        form = Started(path);
        form->timer(QStringLiteral("TimerFlash"))->stop();
        ASSERT_EQ(form->doc().Count(), kBusyBoxes) << kind.what;
        DrawPictures(*form);
        for (const Step &step : steps) {
            step.edit(*form);
            QApplication::processEvents();
            const QString what = QStringLiteral("%1: %2").arg(QString::fromLatin1(kind.what), QString::fromLatin1(step.what));
            ExpectFacesWaitingAsTheyAre(*form, what);
            // The same document in a window of its own, drawn whole.
            const QString now = dir.filePath(QStringLiteral("now_%1.qzm").arg(++saved));
            form->GuardarEsquema(now, false);
            std::unique_ptr<Form1> fresh = Started(now);
            fresh->timer(QStringLiteral("TimerFlash"))->stop();
            DrawPictures(*fresh);
            ASSERT_EQ(fresh->doc().Count(), form->doc().Count()) << qPrintable(what);
            const QImage want = fresh->cont()->Image();
            // A picture the edit let go of is read again in the background
            // and drawn when it arrives (with its shadow): the edited page
            // shows the fresh one's once they are there.
            const auto same = [&] {
                if (!PicturesAndShadowsDrawn(form->doc()) || form->cont()->Image() != want)
                    return false;
                for (int i = 0; i < form->doc().Count(); ++i)
                    if (form->cuadro(i)->SurfaceImage() != fresh->cuadro(i)->SurfaceImage())
                        return false;
                return true;
            };
            rf::test::WaitFor(same);
            const QImage got = form->cont()->Image();
            ASSERT_EQ(got.size(), want.size()) << qPrintable(what);
            EXPECT_TRUE(got == want) << qPrintable(what);
            for (int i = 0; i < form->doc().Count(); ++i)
                EXPECT_TRUE(form->cuadro(i)->SurfaceImage() == fresh->cuadro(i)->SurfaceImage())
                    << qPrintable(what) << ": face " << i;
        }
    }
}

// A dense page (the faces touching, the alpha shadows falling on the
// neighbours, each box linked to the one above it): an arrow key draws the
// page again near the box it moves only, and the window shows what a full
// redraw shows. A mark written into the page far from the box, unknown to
// the redraw, is left as it is by a redraw in part only.
TEST_F(KeptRedraw, AnArrowKeyOnADensePageDrawsAgainOnlyNearTheBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dense.qzm"));
    WriteBusyPage({"dense, alpha shadows", 2, -1, 0, true, false, 1575, 645}, path);
    form.reset();
    form = Started(path);
    form->timer(QStringLiteral("TimerFlash"))->stop();
    ASSERT_EQ(form->doc().Count(), kBusyBoxes);
    DrawPictures(*form);
    QTest::mouseClick(form->cont(), Qt::LeftButton, {}, CentreOf(*form, 14));
    QApplication::processEvents();
    ASSERT_EQ(form->doc().cuadrosel(), 14);
    // The last box's middle, far from box 14.
    const QPoint far = CentreOf(*form, kBusyBoxes - 1);
    const QImage &page = form->cont()->Image();
    ASSERT_TRUE(page.rect().contains(far));
    const auto at = [&]() -> QRgb & { return rf::test::PixelBehindKey(page, far); };
    const QRgb was = at();
    const QRgb mark = was ^ 0x00FFFFFF;
    at() = mark;
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
        QTest::keyClick(form->cont(), key);
        QApplication::processEvents();
        EXPECT_EQ(at(), mark) << "the page was drawn whole after key " << int(key);
    }
    at() = was;
    const Shown got = Take();
    ExpectSame(got, FullRedraw(), "dense page, arrow keys");
}
