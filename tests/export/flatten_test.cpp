/*
 * Runs GuardarBitmap on a small document and checks what it leaves in each destination: a
 * recording surface, the page picture, a BMP file and the clipboard. Window stands in for the
 * screen. Its hooks log the redraws and shapes GuardarBitmap asks for, and they also paint into
 * the page, so a test can check both the order of the calls and the resulting pixels. ThreeBoxes
 * supplies one box for each mix of fill and caption. The last test leaves the drawing aside and
 * covers ScopedFlattenSettings, the nested guard over a document's drawing settings.
 */
#include "export/flatten.h"

#include "export/bitmap_export.h"
#include "graphics/cont.h"
#include "tests/support/recording_surface.h"
#include "tests/support/flatten_hooks.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rf;
using namespace rf::test;

namespace {

// The window around the flattening: the page picture and a redraw that
// paints the background and counts itself.
struct Window
{
    // Must stay declared before cont: members are initialised in declaration order, and cont is
    // built on the address of this picture.
    QImage page{100, 80, QImage::Format_RGB32};
    std::unique_ptr<clsCont> cont{std::make_unique<clsCont>(&page)};
    QList<QString> redraws;  // "Disp SinCuadricula NumOpt SinFondo"
    QStringList shapes;

    // The hooks hold a pointer to this Window, so it has to outlive the GuardarBitmap call. A
    // surface passed as screen takes the place of cont as the screen surface.
    FlattenHooks Hooks(clsSurface *screen = nullptr)
    {
        FlattenHooks h;
        h.OnRedibujarTodo = [this](clsSurface *d, bool g, int n, bool f) {
            // The two bools are printed as 1 or 0, so "clsCont 1 0 0" reads as surface clsCont,
            // first flag set, NumOpt 0, last flag clear.
            redraws << QStringLiteral("%1 %2 %3 %4").arg(d ? d->ClassName() : "none").arg(g).arg(n).arg(f);
            // A solid blue fill wipes earlier boxes. A pixel that is still blue after a flattening
            // was therefore not covered by a box.
            page.fill(QColor(0, 0, 255));
        };
        h.OnDibujarForma = [this](clsSurface &d, int shape, qint32 color, float x, float y, float w, float hh) {
            shapes << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(shape).arg(color).arg(x).arg(y).arg(w).arg(hh);
            d.DLine(x, y, x + w, y + hh, color, QStringLiteral("BF"));
        };
        h.OnScreenSurface = [this, screen]() -> clsSurface * { return screen ? screen : cont.get(); };
        h.OnPageImage = [this] { return page; };
        return h;
    }
};

// Returns four boxes, indices 0 to 3, in a two by two grid. They are, in order: fill and caption,
// caption alone, neither, fill alone. At 15 units to a pixel, box 0 covers pixels 10 to 50 across
// and 10 to 30 down.
Document ThreeBoxes()
{
    Document doc;
    BoxData b = BoxData::DesignBox0();
    b.FontName = QStringLiteral("DejaVu Sans");
    b.Left = 150;
    b.Top = 150;
    b.Width = 600;
    b.Height = 300;
    b.BackColor = 0x00FF00;  // green
    b.Caption = QStringLiteral("Uno");
    b.Shape = 0;
    doc.MutableBox(0) = b;
    // Makes the slot for index 1, which is then overwritten whole. Boxes 2 and 3 are made the same
    // way, each starting from an unchanged copy of b.
    doc.AddBoxFromBox0();
    BoxData t = b;
    t.Left = 900;
    t.TRANSPARENT = true;  // no fill, caption still drawn
    t.Caption = QStringLiteral("Dos");
    doc.MutableBox(1) = t;
    doc.AddBoxFromBox0();
    BoxData p = b;
    p.Top = 600;
    p.UsePicture = true;  // neither fill nor caption
    doc.MutableBox(2) = p;
    doc.AddBoxFromBox0();
    BoxData e = b;
    e.Left = 900;
    e.Top = 600;
    e.Caption.clear();  // fill only
    e.AutoSize = true;
    doc.MutableBox(3) = e;
    return doc;
}

}  // namespace

TEST(Flatten, BoxesGetFillAndCaptionAsTheirKindAllows)
{
    Document doc = ThreeBoxes();
    Window win;
    RecordingSurface rec;
    ASSERT_TRUE(GuardarBitmap(doc, "nosave", &rec, 0, false, win.Hooks()));
    // The expected shapes below carry the colour in decimal: 65280 is the green 0x00FF00 given to
    // the boxes.
    EXPECT_EQ(win.redraws, QList<QString>{"RecordingSurface 1 0 0"});
    // Fills: box 0 and box 3 only.
    EXPECT_EQ(win.shapes, (QStringList{"0 65280 150 150 600 300", "0 65280 900 600 600 300"}));
    // Captions: "Uno" and "Dos".
    const QStringList prints = rec.CallStrings("DPrint");
    EXPECT_EQ(prints, (QStringList{"DPrint(\"Uno\")", "DPrint(\"Dos\")"}));
    // Every box sets the surface's font first, in index order.
    QStringList names = rec.CallStrings("FontName");
    // Four font settings against two captions: boxes 2 and 3 set the font although they print
    // nothing.
    EXPECT_EQ(names.size(), 4);
}

TEST(Flatten, PrintOrSkipsTheRepaintAndForPrintMarksIt)
{
    Document doc = ThreeBoxes();
    Window win;
    RecordingSurface rec;
    // With printOr at 1 the boxes go straight onto the given surface and the redraw hook is not
    // called, yet both fills are still drawn.
    ASSERT_TRUE(GuardarBitmap(doc, "nosave", &rec, 1, false, win.Hooks()));
    EXPECT_TRUE(win.redraws.isEmpty());
    EXPECT_EQ(win.shapes.size(), 2);
    // No surface is passed here, so the one from OnScreenSurface is used. Printing shows up in the
    // redraw as NumOpt 88 instead of 0.
    ASSERT_TRUE(GuardarBitmap(doc, "nosave", nullptr, 0, true, win.Hooks(&rec)));
    EXPECT_EQ(win.redraws, QList<QString>{"RecordingSurface 1 88 0"});
}

TEST(Flatten, ScreenSurfacePaintsTheBoxesIntoThePage)
{
    Document doc = ThreeBoxes();
    Window win;
    ASSERT_TRUE(GuardarBitmap(doc, "nosave", nullptr, 0, false, win.Hooks()));
    EXPECT_EQ(win.redraws, QList<QString>{"clsCont 1 0 0"});
    // Inside box 0 (pixels 10..50, 10..30), away from its caption, the fill is green; the
    // see-through box 1 keeps the blue background.
    EXPECT_EQ(win.page.pixelColor(46, 28), QColor(0, 255, 0));
    // Box 1 starts at 900 / 15 = 60 and is 40 pixels wide, so (90, 12) lies inside it.
    EXPECT_EQ(win.page.pixelColor(90, 12), QColor(0, 0, 255));
}

TEST(Flatten, BmpFileIsWrittenAndThePageRepaintedTwice)
{
    QTemporaryDir dir;
    Document doc = ThreeBoxes();
    Window win;
    const QString path = dir.filePath("diagrama.jpg");
    QString error;
    ASSERT_TRUE(GuardarBitmap(doc, path, nullptr, 0, false, win.Hooks(), &error)) << error.toStdString();
    // The second redraw, without a surface, comes after the picture for the file has been taken.
    // It fills the page blue again, so the green pixel found in the file below could not come from
    // a picture taken later.
    EXPECT_EQ(win.redraws, (QList<QString>{"clsCont 1 0 0", "none 0 0 0"}));
    QImage back;
    ASSERT_TRUE(back.load(path, "BMP"));  // BMP content whatever the extension
    EXPECT_EQ(back.size(), QSize(100, 80));
    EXPECT_EQ(back.pixelColor(46, 28), QColor(0, 255, 0));

    // A mode word in another case is a file name.
    const QString cwd = QDir::currentPath();
    // The bare name resolves against the current folder, so the test moves into the temporary one
    // to have the file created there.
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(GuardarBitmap(doc, "NoSave", nullptr, 0, false, win.Hooks()));
    QDir::setCurrent(cwd);
    EXPECT_TRUE(QFile::exists(dir.filePath("NoSave")));
}

TEST(Flatten, FailedBmpWriteIsReportedAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    Document doc = ThreeBoxes();
    Window win;
    QString error;
    EXPECT_FALSE(GuardarBitmap(doc, dir.filePath("missing/folder/x.bmp"), nullptr, 0, false, win.Hooks(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The page is repainted afterwards all the same.
    EXPECT_EQ(win.redraws.size(), 2);
    // A folder in the way of the file.
    QDir().mkpath(dir.filePath("taken"));
    // The folder must survive: a failed save may not replace or remove what already has that name.
    EXPECT_FALSE(GuardarBitmap(doc, dir.filePath("taken"), nullptr, 0, false, win.Hooks(), &error));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
}

TEST(Flatten, ClipboardGetsThePictureAndKeepsOtherFormats)
{
    QClipboard *clip = QGuiApplication::clipboard();
    auto *old = new QMimeData;
    old->setText(QStringLiteral("texto previo"));
    old->setData(QStringLiteral("application/x-qzm-object"), QByteArray("boxes"));
    // The clipboard takes ownership of old, so the test does not delete it.
    clip->setMimeData(old);

    // The second mode starts from the clipboard the first one left, so the text and the private
    // format have to survive two flattenings in a row.
    for (const char *mode : {"clipboard_bmp", "clipboard_wmf"}) {
        Document doc = ThreeBoxes();
        Window win;
        ASSERT_TRUE(GuardarBitmap(doc, QString::fromLatin1(mode), nullptr, 0, false, win.Hooks())) << mode;
        EXPECT_EQ(win.redraws.size(), 1) << mode;  // no second repaint
        const QMimeData *now = clip->mimeData();
        ASSERT_NE(now, nullptr);
        ASSERT_TRUE(now->hasImage()) << mode;
        const QImage img = qvariant_cast<QImage>(now->imageData());
        // Both sides are brought to RGB32 so that pixels are compared and not storage formats. The
        // page still shows the boxes because no second repaint has wiped them.
        EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), win.page.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(now->text(), "texto previo") << mode;
        EXPECT_EQ(now->data("application/x-qzm-object"), "boxes") << mode;
    }
}

TEST(Flatten, GuardRestoresDrawingSettingsButNotTheRunState)
{
    Document doc;
    doc.FondoTipo = 1;
    doc.CalidadLineasOrganicas = 50;
    doc.NivelUndo = 3;
    {
        ScopedFlattenSettings outer(doc);
        doc.FondoTipo = 99;
        {
            ScopedFlattenSettings inner(doc);
            doc.CalidadLineasOrganicas = 100;
            // FondoTipo was already 99 when the inner guard began, yet 1 is reported: the stored
            // settings are those from before the outermost guard.
            EXPECT_EQ(ScopedFlattenSettings::StoredSettings(doc).FondoTipo, 1.0);
            EXPECT_EQ(ScopedFlattenSettings::StoredSettings(doc).CalidadLineasOrganicas, 50.0);
        }
        EXPECT_EQ(doc.CalidadLineasOrganicas, 50.0);
        // NivelUndo belongs to the run state, so the value set under the guard must remain after
        // it ends.
        doc.NivelUndo = 5;
    }
    EXPECT_EQ(doc.FondoTipo, 1.0);
    EXPECT_EQ(doc.NivelUndo, 5);
    // With no guard alive, the stored settings are the document's own, returned as the same object
    // and not as a copy.
    EXPECT_EQ(&ScopedFlattenSettings::StoredSettings(doc), static_cast<const DocumentSettings *>(&doc));
}
