// A flattening takes over the page the last one left when that page was
// drawn the same way and nothing changed since; the undo snapshots and the
// page afterwards stay those of a flattening that draws.
#include "export/flatten.h"

#include "graphics/cont.h"
#include "tests/support/flatten_hooks.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace rf;

namespace {

// The window around the flattening: a redraw that paints something of the
// document (its back colour, and a mark per box) and counts itself, and
// the undo snapshots of the repaints the flattening skipped.
struct Window
{
    QImage page{120, 90, QImage::Format_RGB32};
    std::unique_ptr<clsCont> cont{std::make_unique<clsCont>(&page, DecidedGDIP{false})};
    const Document *doc = nullptr;
    int redraws = 0;
    int snapshots = 0;  // undo snapshots: one per repaint, drawn or skipped

    struct Hooks : FlattenHooks
    {
        Window *w = nullptr;
        void RepaintReused(int NumOpt) const override
        {
            EXPECT_NE(NumOpt, 99);
            ++w->snapshots;
        }
    };

    Hooks Make()
    {
        Hooks h;
        h.w = this;
        h.OnRedibujarTodo = [this](clsSurface *, bool, int, bool) {
            ++redraws;
            ++snapshots;
            page.fill(QColor::fromRgb(QRgb(doc->fondocolor)));
            QPainter p(&page);
            for (int i = 0; i <= doc->UBound(); ++i)
                p.fillRect(int(doc->Box(i).Left / 15), 80, 3, 3, Qt::black);
        };
        h.OnDibujarForma = [](clsSurface &d, int, qint32 color, float x, float y, float w, float hh) {
            d.DLine(x, y, x + w, y + hh, color, QStringLiteral("BF"));
        };
        h.OnScreenSurface = [this]() -> clsSurface * { return cont.get(); };
        h.OnPageImage = [this] { return page; };
        return h;
    }
};

Document TwoBoxes()
{
    Document doc;
    BoxData b = BoxData::DesignBox0();
    b.Left = 150;
    b.Top = 150;
    b.Width = 600;
    b.Height = 300;
    b.BackColor = 0x00FF00;
    b.Caption.clear();
    b.Shape = 0;
    doc.MutableBox(0) = b;
    doc.AddBoxFromBox0();
    BoxData c = b;
    c.Left = 900;
    doc.MutableBox(1) = c;
    return doc;
}

struct Between
{
    const char *what;
    std::function<void(Document &, Window &, clsSurface *&disp, int &printOr, bool &forPrint)> change;
    bool reused;
};

} // namespace

TEST(FlattenReuse, OnlyAnUnchangedPageDrawnTheSameWayIsTakenOver)
{
    const Between cases[] = {
        {"nothing", [](Document &, Window &, clsSurface *&, int &, bool &) {}, true},
        {"the undo level only", [](Document &d, Window &, clsSurface *&, int &, bool &) { d.NivelUndo += 3; }, true},
        {"a box moved", [](Document &d, Window &, clsSurface *&, int &, bool &) { d.MutableBox(1).Left += 15; }, false},
        {"the page colour",
         [](Document &d, Window &, clsSurface *&, int &, bool &) { d.fondocolor = 0x123456; }, false},
        {"a link", [](Document &d, Window &, clsSurface *&, int &, bool &) { d.Ligar(0, 1); }, false},
        {"something drawn on the page",
         [](Document &, Window &w, clsSurface *&, int &, bool &) {
             QPainter p(&w.page);
             p.fillRect(0, 0, 2, 2, Qt::red);
         },
         false},
        {"the page cleared", [](Document &, Window &w, clsSurface *&, int &, bool &) { w.cont->DLine(0, 0, 15, 15, 0, QStringLiteral("BF")); },
         false},
        {"for printing", [](Document &, Window &, clsSurface *&, int &, bool &forPrint) { forPrint = true; }, false},
    };
    for (const Between &c : cases) {
        Document doc = TwoBoxes();
        Window win;
        win.doc = &doc;
        ASSERT_TRUE(GuardarBitmap(doc, kNoSave, nullptr, 0, false, win.Make())) << c.what;
        const QImage first = win.page.copy();
        clsSurface *disp = nullptr;
        int printOr = 0;
        bool forPrint = false;
        c.change(doc, win, disp, printOr, forPrint);
        ASSERT_TRUE(GuardarBitmap(doc, kNoSave, disp, printOr, forPrint, win.Make())) << c.what;
        EXPECT_EQ(win.redraws, c.reused ? 1 : 2) << c.what;
        // A snapshot for every flattening, drawn or taken over.
        EXPECT_EQ(win.snapshots, 2) << c.what;
        if (c.reused) {
            EXPECT_EQ(win.page, first) << c.what;
        }

        // What a fresh window draws for the document as it is now.
        Window fresh;
        Document copy = doc;
        fresh.doc = &copy;
        ASSERT_TRUE(GuardarBitmap(copy, kNoSave, nullptr, 0, forPrint, fresh.Make())) << c.what;
        EXPECT_EQ(win.page, fresh.page) << c.what;
    }
}

TEST(FlattenReuse, AfterABmpFileOrABoxPaintingWithoutRepaintThePageIsDrawnAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Document doc = TwoBoxes();
    Window win;
    win.doc = &doc;
    // The BMP file repaints the page afterwards (two snapshots): the page is
    // no longer flattened.
    ASSERT_TRUE(GuardarBitmap(doc, dir.filePath(QStringLiteral("a.bmp")), nullptr, 0, false, win.Make()));
    EXPECT_EQ(win.redraws, 2);
    ASSERT_TRUE(GuardarBitmap(doc, kNoSave, nullptr, 0, false, win.Make()));
    EXPECT_EQ(win.redraws, 3);
    // Boxes painted over the page without a repaint (PrintOr): the next
    // flattening draws.
    ASSERT_TRUE(GuardarBitmap(doc, kNoSave, nullptr, 1, false, win.Make()));
    EXPECT_EQ(win.redraws, 3);
    ASSERT_TRUE(GuardarBitmap(doc, kNoSave, nullptr, 0, false, win.Make()));
    EXPECT_EQ(win.redraws, 4);
    // Now unchanged: taken over, also for the clipboard.
    ASSERT_TRUE(GuardarBitmap(doc, kClipboardBmp, nullptr, 0, false, win.Make()));
    EXPECT_EQ(win.redraws, 4);
    EXPECT_EQ(win.snapshots, 5);
}
