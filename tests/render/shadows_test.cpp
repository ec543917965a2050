// The shadow stage: the stepped and drop shadows as exact calls, the three
// kinds as pixels on a page, which boxes get none, the guards on a
// document's values, and the alpha shadows kept between redraws.
#include "render/shadows.h"

#include "model/document.h"
#include "model/settings.h"
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "tests/support/recording_surface.h"
#include "tests/support/blocking_picture_wait.h"
#include "tests/support/png_bytes.h"
#include "tests/support/redraw_hooks.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rf::test::RecordingSurface;

namespace {

rf::Document OneBox(float l = 1000, float t = 1000, float w = 1500, float h = 600)
{
    rf::Document doc;
    doc.ResetDefault();
    rf::BoxData &b = doc.MutableBox(0);
    b.Left = l;
    b.Top = t;
    b.Width = w;
    b.Height = h;
    b.Shape = 0;
    b.BackColor = 0xFFFFFF;
    b.PictureName.clear();
    return doc;
}

// The call of a step from (x1, y1) to (x2, y2) twips: the step covers the
// pixels a box of that place and size covers, from the first corner's
// pixel up to the second corner's, that one left out; the filled box is
// given the first and the last pixel it covers.
QString StepCall(double x1, double y1, double x2, double y2, const char *colour)
{
    const auto px = [](double v) { return int(std::nearbyint(v / 15)); };
    return QStringLiteral("DLine(%1, %2, %3, %4, %5, \"BF\")")
        .arg(px(x1) * 15)
        .arg(px(y1) * 15)
        .arg((px(x2) - 1) * 15)
        .arg((px(y2) - 1) * 15)
        .arg(QLatin1String(colour));
}

QStringList Record(rf::Document &doc)
{
    RecordingSurface s;
    rf::render::RedrawHooks hooks;
    rf::render::RedibujarSombras(doc, s, hooks);
    return s.CallStrings();
}

// Only the drawing, without the pen the drop shadow sets and puts back.
QStringList RecordLines(rf::Document &doc)
{
    RecordingSurface s;
    rf::render::RedrawHooks hooks;
    rf::render::RedibujarSombras(doc, s, hooks);
    return s.CallStrings(QStringLiteral("DLine"));
}

TEST(ShadowsTest, SteppedShadowRectangles)
{
    // The stepped preset (0, 0, 120): nine steps, farthest and darkest first.
    rf::Document doc = OneBox();
    doc.TipoSombra = 0;
    rf::render::PerfilSh(doc, true);
    QStringList calls = Record(doc);
    ASSERT_EQ(calls.size(), 9);
    EXPECT_EQ(calls[0], StepCall(1120, 1120, 2620, 1720, "&H141414"));
    // 200 - 105 x 1.5 = 42.5, to the even 42.
    EXPECT_EQ(calls[1], StepCall(1105, 1105, 2605, 1705, "&H2A2A2A"));
    EXPECT_EQ(calls[8], StepCall(1000, 1000, 2500, 1600, "&HC8C8C8"));

    // The default offsets (15, 60, 50): steps 50, 35, 20, 5; the bottom edge
    // takes ShDesX.
    rf::render::PerfilSh(doc, false);
    calls = Record(doc);
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0], StepCall(1065, 1110, 2565, 1665, "&H141414"));
    EXPECT_EQ(calls[3], StepCall(1020, 1065, 2520, 1620, "&HB6B6B6"));
}

TEST(ShadowsTest, SteppedShadowDepthIsGuarded)
{
    struct Case
    {
        double prof;
        int rectangles;
        bool last;
    } cases[] = {
        // No depth: the one step under the box.
        {0, 1, true},
        // A depth no dialog gives is taken as the limit: 101 steps.
        {1e9, 101, true},
        {-30, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prof);
        rf::Document doc = OneBox();
        doc.TipoSombra = 0;
        doc.ShProf = c.prof;
        const QStringList calls = Record(doc);
        ASSERT_EQ(calls.size(), c.rectangles);
        if (c.last) {
            EXPECT_EQ(calls.last(), StepCall(1015, 1060, 2515, 1615, "&HC8C8C8"));
        }
    }
}

TEST(ShadowsTest, DropShadowRectanglesWithBevelledCorners)
{
    rf::Document doc = OneBox();
    doc.TipoSombra = 1;
    const QStringList calls = Record(doc);
    // A solid one-pixel pen while the rows are drawn, the old pen after.
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls[0], "DrawWidth = 1");
    EXPECT_EQ(calls[1], "DrawStyle = 0");
    EXPECT_EQ(calls[calls.size() - 2], "DrawWidth = 1");
    EXPECT_EQ(calls.last(), "DrawStyle = 0");
    const QStringList lines = calls.mid(2, calls.size() - 4);
    // 41 rows for the outer rectangle down to 33 for the ninth.
    EXPECT_EQ(lines.size(), 41 + 40 + 39 + 38 + 37 + 36 + 35 + 34 + 33);
    // Outermost: ShDesY right of and below the box, its size, grey 206;
    // only the first and the last row cut by ShDesX at both ends.
    EXPECT_EQ(lines[0], "DLine(1075, 1060, 2545, 1060, &HCECECE, \"\")");
    EXPECT_EQ(lines[1], "DLine(1060, 1075, 2560, 1075, &HCECECE, \"\")");
    EXPECT_EQ(lines[39], "DLine(1060, 1645, 2560, 1645, &HCECECE, \"\")");
    EXPECT_EQ(lines[40], "DLine(1075, 1660, 2545, 1660, &HCECECE, \"\")");
    // Innermost: 120 twips in and 120 smaller, grey 86.
    EXPECT_EQ(lines[lines.size() - 33], "DLine(1135, 1120, 2485, 1120, &H565656, \"\")");

    // Darker than black stays black.
    doc.ShProf = 200;
    const QStringList dark = Record(doc);
    EXPECT_TRUE(dark[dark.size() - 3].contains("&H0, ")) << dark[dark.size() - 3].toStdString();
}

TEST(ShadowsTest, DrawRectCutsItsCorners)
{
    struct Case
    {
        double c;
        double h;
        QStringList calls;
    } cases[] = {
        {15, 45,
         {"DLine(115, 200, 385, 200, &H7B, \"\")", "DLine(100, 215, 400, 215, &H7B, \"\")",
          "DLine(100, 230, 400, 230, &H7B, \"\")", "DLine(115, 245, 385, 245, &H7B, \"\")"}},
        // Corners of 30: two rows cut at each end.
        {30, 45,
         {"DLine(130, 200, 370, 200, &H7B, \"\")", "DLine(115, 215, 385, 215, &H7B, \"\")",
          "DLine(115, 230, 385, 230, &H7B, \"\")", "DLine(130, 245, 370, 245, &H7B, \"\")"}},
        // No corner: a plain rectangle.
        {0, 15, {"DLine(100, 200, 400, 200, &H7B, \"\")", "DLine(100, 215, 400, 215, &H7B, \"\")"}},
        {15, -15, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.c);
        rf::DocumentSettings s;
        s.ShDesX = c.c;
        RecordingSurface rec;
        rf::render::DrawRect(s, rec, 100, 200, 300, c.h, 0x7B);
        EXPECT_EQ(rec.CallStrings(), c.calls);
    }
}

TEST(ShadowsTest, WhichBoxesGetAShadow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray oldDir = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
    qputenv("RAMIFLOXIA_PROGRAM_DIR", dir.path().toLocal8Bit());

    for (double kind : {0.0, 1.0}) {
        SCOPED_TRACE(kind);
        rf::Document doc = OneBox();
        doc.TipoSombra = kind;
        EXPECT_FALSE(RecordLines(doc).isEmpty());

        doc.DoSh = false;
        EXPECT_TRUE(RecordLines(doc).isEmpty());
        rf::render::AlternarSombras(doc);
        EXPECT_TRUE(doc.DoSh);

        doc.MutableBox(0).TRANSPARENT = true;
        EXPECT_TRUE(RecordLines(doc).isEmpty());
        doc.MutableBox(0).TRANSPARENT = false;

        // A see-through picture has a shadow unless pictures are keyed.
        doc.MutableBox(0).PictureName = QStringLiteral("foto.GIF");
        SS("misc", "imgtransparent", "0");
        EXPECT_FALSE(RecordLines(doc).isEmpty());
        SS("misc", "imgtransparent", "1");
        EXPECT_TRUE(RecordLines(doc).isEmpty());
        SS("misc", "imgtransparent", "");
    }
    for (double kind : {3.0, 1.5, -1.0}) {
        rf::Document doc = OneBox();
        doc.TipoSombra = kind;
        EXPECT_TRUE(RecordLines(doc).isEmpty());
    }
    qputenv("RAMIFLOXIA_PROGRAM_DIR", oldDir);
}

TEST(ShadowsTest, PresetsAndCorrection)
{
    rf::DocumentSettings s;
    rf::render::PerfilSh(s, true);
    EXPECT_EQ(s.ShDesX, 0);
    EXPECT_EQ(s.ShDesY, 0);
    EXPECT_EQ(s.ShProf, 120);
    rf::render::PerfilSh(s, false);
    EXPECT_EQ(s.ShDesX, 15);
    EXPECT_EQ(s.ShDesY, 60);
    EXPECT_EQ(s.ShProf, 50);
    s.ShDesX = 45;
    rf::render::ShCorreccion(s);
    EXPECT_EQ(s.ShDesX, 45);
}

// ---- pixels ----------------------------------------------------------------

constexpr QRgb kWhite = 0xFFFFFFFF;

QRgb Grey(int g) { return qRgb(g, g, g); }

struct Page
{
    explicit Page(QRgb back = kWhite) : image(300, 200, QImage::Format_RGB32), surface(&image)
    {
        image.fill(back);
    }
    void Draw(rf::Document &doc)
    {
        rf::render::RedrawHooks hooks;
        rf::render::RedibujarSombras(doc, surface, hooks);
    }
    QImage image;
    rf::clsCont surface;
};

TEST(ShadowPixelsTest, Stepped)
{
    // Box at pixels (100, 100), 100 x 40; default offsets.
    rf::Document doc = OneBox(1500, 1500, 1500, 600);
    doc.TipoSombra = 0;
    Page page;
    page.Draw(doc);
    // Each step covers the pixels a box of its place and size covers: the
    // farthest, 65 twips right of the box, ends at pixel 203 (the box's last
    // is 199).
    EXPECT_EQ(page.image.pixel(203, 120), Grey(20));   // only the farthest step
    EXPECT_EQ(page.image.pixel(202, 120), Grey(74));
    EXPECT_EQ(page.image.pixel(150, 120), Grey(182));  // the nearest, over the others
    EXPECT_EQ(page.image.pixel(101, 104), Grey(182));
    EXPECT_EQ(page.image.pixel(100, 104), kWhite);
    EXPECT_EQ(page.image.pixel(204, 120), kWhite);
    EXPECT_EQ(page.image.pixel(150, 143), Grey(20));   // 65 twips below the box, too
    EXPECT_EQ(page.image.pixel(150, 144), kWhite);
}

TEST(ShadowPixelsTest, DropShadowIsFilledWhateverPenTheLinesLeft)
{
    rf::Document doc = OneBox(1500, 1500, 1500, 600);
    doc.TipoSombra = 1;
    Page plain;
    plain.Draw(doc);
    // The outer rectangle starts at pixel 104 with its corner cut off.
    EXPECT_EQ(plain.image.pixel(104, 104), kWhite);
    EXPECT_EQ(plain.image.pixel(105, 104), Grey(206));
    EXPECT_EQ(plain.image.pixel(104, 105), Grey(206));
    // The middle is the innermost, darkest rectangle.
    EXPECT_EQ(plain.image.pixel(154, 124), Grey(86));
    EXPECT_EQ(plain.image.pixel(205, 124), kWhite);

    // A wide dashed pen from the last redraw's links changes nothing, and
    // the page keeps it afterwards.
    Page dashed;
    dashed.surface.setDrawWidth(5);
    dashed.surface.setDrawStyle(rf::kDrawDash);
    dashed.Draw(doc);
    EXPECT_EQ(dashed.image, plain.image);
    EXPECT_EQ(dashed.surface.DrawWidth(), 5);
    EXPECT_EQ(dashed.surface.DrawStyle(), int(rf::kDrawDash));
}

TEST(ShadowPixelsTest, DropShadowOfAHugeBoxDrawsOnlyThePage)
{
    // A damaged document's box far taller than any page: the rows on the
    // page are drawn, the others cost nothing.
    for (float h : {3.0e9f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(h);
        rf::Document doc = OneBox(1500, -1.0e9f, 1500, h);
        doc.TipoSombra = 1;
        Page page;
        page.Draw(doc);
        EXPECT_EQ(page.image.pixel(150, 0), Grey(86));
        EXPECT_EQ(page.image.pixel(150, 199), Grey(86));
        EXPECT_EQ(page.image.pixel(50, 100), kWhite);
    }
    // The other kinds: the stepped shadow covers the page's part, the alpha
    // shadow of a box larger than any page is left out.
    rf::Document doc = OneBox(1500, -1.0e9f, 3.0e9f, 3.0e9f);
    doc.TipoSombra = 0;
    Page stepped;
    stepped.Draw(doc);
    EXPECT_EQ(stepped.image.pixel(299, 199), Grey(182));
    doc.TipoSombra = 2;
    Page alpha;
    EXPECT_NO_THROW(alpha.Draw(doc));
    EXPECT_EQ(alpha.image.pixel(150, 100), kWhite);
}

// The drop shadows go straight into the page picture, one tile a box; the
// page must get the pixels (and the position) the rows drawn one by one on
// the page surface give it: boxes overlapping each other, half a pixel off
// the grid, narrower than the rectangles' insets, partly off the page, see-
// through, and one larger than any tile.
TEST(ShadowPixelsTest, DropShadowOnThePageIsTheRowsDrawnOneByOne)
{
    struct Case
    {
        double desX, desY, prof;
    };
    const Case cases[] = {{15, 60, 50}, {0, 0, 120}, {45, 7.5, 30}, {100, -22.5, 0}, {7.5, 37.5, 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.desX).arg(c.desY).arg(c.prof).toStdString());
        rf::Document doc = OneBox(1500, 1500, 1500, 600);
        doc.TipoSombra = 1;
        doc.ShDesX = c.desX;
        doc.ShDesY = c.desY;
        doc.ShProf = c.prof;
        const float boxes[][4] = {{1507.5f, 1522.5f, 1500, 600}, {-300, -200, 900, 700}, {4200, 2700, 900, 500},
                                  {2000, 1000, 100, 90},         {3000, 100, 7.5f, 2000}, {600, 2400, 60000, 60000},
                                  {1200, 1100, 1600, 800}};
        for (const auto &b : boxes) {
            doc.AddBoxFromBox0();
            rf::BoxData &box = doc.MutableBox(doc.UBound());
            box.Left = b[0];
            box.Top = b[1];
            box.Width = b[2];
            box.Height = b[3];
        }
        doc.MutableBox(3).TRANSPARENT = true;
        for (QSize size : {QSize(300, 200), QSize(2100, 2100)}) {
            SCOPED_TRACE(size.width());
            QImage fast(size, QImage::Format_RGB32), rows(size, QImage::Format_RGB32);
            fast.fill(qRgb(30, 90, 200));
            rows.fill(qRgb(30, 90, 200));
            rf::clsCont onPage(&fast), byRows(&rows);
            rf::render::RedrawHooks hooks;
            rf::render::RedibujarSombras(doc, onPage, hooks);
            byRows.setUseGDIP(false);
            byRows.setDrawWidth(1);
            byRows.setDrawStyle(rf::kDrawSolid);
            for (int i = 0; i <= doc.UBound(); ++i) {
                if (!doc.Box(i).TRANSPARENT)
                    rf::render::DropShadow(doc, i, byRows);
            }
            EXPECT_EQ(fast, rows);
            EXPECT_EQ(onPage.CurrentX(), byRows.CurrentX());
            EXPECT_EQ(onPage.CurrentY(), byRows.CurrentY());
        }
    }
}

rf::Document AlphaDoc()
{
    rf::Document doc = OneBox(1500, 1500, 1500, 600);
    doc.TipoSombra = 2;  // offsets 2, 2, blur 3, opacity 100, black
    return doc;
}

// AlphaDoc with its box showing `picture`, stored as PNG.
rf::Document AlphaDocShowing(const QImage &picture, const QString &name)
{
    rf::Document doc = AlphaDoc();
    doc.MutableBox(0).UsePicture = true;
    doc.MutableBox(0).PicArray = rf::test::PngBytes(picture);
    doc.MutableBox(0).PictureName = name;
    return doc;
}

TEST(ShadowPixelsTest, AlphaShadowAroundTheBoxOnly)
{
    rf::render::ClearAlphaShadowCache();
    const QRgb back = qRgb(128, 128, 128);
    struct Case
    {
        const char *name;
        int32_t backColor;
        int shape;
    } cases[] = {
        {"rectangle", 0xFFFFFF, 0},
        // A pure red box is keyed with green.
        {"red rectangle", 0xFF, 0},
        {"ellipse", 0xFFFFFF, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rf::Document doc = AlphaDoc();
        doc.MutableBox(0).BackColor = c.backColor;
        doc.MutableBox(0).Shape = qint16(c.shape);
        Page page(back);
        page.Draw(doc);
        // Right of the box, in the shadow: darker grey, no colour.
        const QRgb shade = page.image.pixel(201, 122);
        EXPECT_LT(qRed(shade), 128);
        EXPECT_EQ(qRed(shade), qGreen(shade));
        EXPECT_EQ(qRed(shade), qBlue(shade));
        // Under the box's middle the page is as it was: the key colour is
        // fully transparent.
        EXPECT_EQ(page.image.pixel(150, 120), back);
        // Beyond the blur nothing changes.
        EXPECT_EQ(page.image.pixel(212, 120), back);
        EXPECT_EQ(page.image.pixel(99, 120), back);
    }
}

TEST(ShadowPixelsTest, AlphaShadowOfAPictureKeepsThePicture)
{
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    rf::Document doc = AlphaDocShowing(blue, QStringLiteral("azul.png"));
    Page page;
    page.Draw(doc);
    EXPECT_EQ(page.image.pixel(150, 120), qRgb(0, 0, 255));
    EXPECT_LT(qRed(page.image.pixel(201, 122)), 255);
}

// The shadow of a picture box built from the scratch picture made with the
// picture's decoding (off the window's thread) is the one built from the
// picture decoded on the window's thread, pixel for pixel, and needs no
// decoding of its own.
TEST(ShadowPixelsTest, AlphaShadowOfAPictureFromItsMadeCopyIsTheSame)
{
    QImage gradient(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, x == y ? qRgb(255, 255, 255) : qRgb(x * 6, y * 8, (x * y) % 256));
    rf::Document doc = AlphaDocShowing(gradient, QStringLiteral("degradado.png"));
    const QByteArray png = doc.Box(0).PicArray;

    rf::render::ClearAlphaShadowCache();
    globalImage::ClearPictureCache();
    Page decodedHere;
    decodedHere.Draw(doc);

    rf::render::ClearAlphaShadowCache();
    globalImage::ClearPictureCache();
    const auto form = rf::render::ShadowCopyWanted(doc, 0);
    ASSERT_TRUE(form);
    rf::pictures::BlockingPictureWait wait(600000);
    {
        // The copy is taken during the redraw that follows the decoding.
        const auto batch = rf::pictures::DecodePictures({png}, wait, false, QString(), {{*form}});
        ASSERT_TRUE(batch);
        Page fromCopy;
        fromCopy.Draw(doc);
        EXPECT_EQ(fromCopy.image, decodedHere.image);
    }
    // Neither the batch nor the shadow kept the picture whole.
    EXPECT_FALSE(globalImage::IsPictureCached(png));
    // The shadow is kept: nothing more is asked of the picture for it.
    EXPECT_FALSE(rf::render::ShadowCopyWanted(doc, 0));
    rf::render::ClearAlphaShadowCache();
}

TEST(ShadowPixelsTest, AlphaShadowsAreKeptWhileNothingChanges)
{
    rf::render::ClearAlphaShadowCache();
    rf::Document doc = AlphaDoc();
    const int second = doc.AddBoxFromBox0();
    doc.MutableBox(second).Left = 1500;
    doc.MutableBox(second).Top = 2400;

    Page first;
    first.Draw(doc);
    // Two boxes of one size and shape share one shadow.
    EXPECT_EQ(rf::render::AlphaShadowCacheEntries(), 1);
    Page again;
    again.Draw(doc);
    EXPECT_EQ(again.image, first.image);

    // What the shadow is made from changes: built anew, the old one dropped.
    doc.ASHBlur = 5;
    Page blurred;
    blurred.Draw(doc);
    EXPECT_EQ(rf::render::AlphaShadowCacheEntries(), 1);
    EXPECT_NE(blurred.image, first.image);
    rf::render::ClearAlphaShadowCache();
    Page fresh;
    fresh.Draw(doc);
    EXPECT_EQ(fresh.image, blurred.image);

    doc.MutableBox(second).Width = 900;
    Page resized;
    resized.Draw(doc);
    EXPECT_EQ(rf::render::AlphaShadowCacheEntries(), 2);

    // Other kinds and shadows off let the kept shadows go.
    doc.DoSh = false;
    resized.Draw(doc);
    EXPECT_EQ(rf::render::AlphaShadowCacheEntries(), 0);
}

// Shadows over earlier ones on a page of one colour: the parts of each
// clear of the shadows before it are laid ready blended over that colour,
// the rest blended. The page is the one blending every shadow gives: boxes
// closer together than their shadows reach and overlapping, rounded and
// square, offsets either way, blurs from none to wide; with and without
// the boxes' shapes painted over their shadows afterwards (what a shape
// covers is then not blended).
TEST(ShadowPixelsTest, ShadowsLaidWhereThePageIsClearAreTheShadowsBlended)
{
    struct Hooks : rf::render::RedrawHooks
    {
        bool shapes = false;
        bool BoxesPaintShapes() const override { return shapes; }
    };
    const QRgb back = qRgb(250, 244, 230);
    for (const int blur : {0, 3, 12}) {
        for (const int offset : {4, -7}) {
            for (const bool shapes : {false, true}) {
                SCOPED_TRACE(QStringLiteral("blur %1, offset %2, shapes %3").arg(blur).arg(offset).arg(shapes).toStdString());
                rf::render::ClearAlphaShadowCache();
                rf::Document doc = AlphaDoc();
                doc.ASHBlur = blur;
                doc.ASHOffsetX = offset;
                doc.ASHOffsetY = -offset / 2;
                // Five rows of six boxes, the gaps between them from 15 to
                // about 300 twips, the rows not quite level; every third box
                // rounded, one over another.
                for (int i = 0; i < 30; ++i) {
                    const int box = i == 0 ? 0 : doc.AddBoxFromBox0();
                    rf::BoxData &b = doc.MutableBox(box);
                    b.Width = 900 + 60 * (i % 4);
                    b.Height = 450;
                    b.Left = float(300 + (i % 6) * 1200 + (i % 6) * (i / 6) * 15);
                    b.Top = float(300 + (i / 6) * (450 + 15 * (1 + (i % 7) * 3)));
                    b.Shape = qint16(i % 3 == 2 ? 1 : 0);
                }
                doc.MutableBox(20).Left = doc.Box(19).Left - 200;
                const auto draw = [&](bool laid) {
                    QImage img(QSize(560, 260), QImage::Format_RGB32);
                    img.fill(back);
                    rf::clsCont page(&img);
                    Hooks hooks;
                    hooks.shapes = shapes;
                    if (laid)
                        hooks.PageColourOnly = *reinterpret_cast<const quint32 *>(img.constScanLine(0));
                    rf::render::RedibujarSombras(doc, page, hooks);
                    if (shapes) {
                        for (int i = 0; i <= doc.UBound(); ++i)
                            rf::render::DibujarFormaCuadro(doc, page, i);
                    }
                    return img;
                };
                const QImage blended = draw(false);
                EXPECT_TRUE(draw(true) == blended);
                // Kept shadows laid a second time give the same page.
                EXPECT_TRUE(draw(true) == blended);
            }
        }
    }
    rf::render::ClearAlphaShadowCache();
}

TEST(ShadowPixelsTest, AlphaShadowValuesFromADocumentAreGuarded)
{
    rf::Document doc = AlphaDoc();
    doc.ASHBlur = 1000000;
    doc.ASHOffsetX = 2000000000;
    doc.ASHOffsetY = -2000000000;
    doc.ASHOpacity = 100000;
    Page page;
    EXPECT_NO_THROW(page.Draw(doc));
}

TEST(ShadowPixelsTest, AlphaShadowOnThePrinterIsScaled)
{
    rf::render::ClearAlphaShadowCache();
    // A 300 x 200 pixel page printed at twice its size.
    QImage paper(600, 400, QImage::Format_RGB32);
    paper.fill(kWhite);
    {
        rf::clsPrint printer(&paper, QSizeF(4500, 3000));
        printer.UpdateUnits();
        ASSERT_FLOAT_EQ(printer.api_x(), 2);
        rf::Document doc = AlphaDoc();
        rf::render::RedrawHooks hooks;
        rf::render::RedibujarSombras(doc, printer, hooks);
    }
    // The box covers 200..399 x 200..279 on the paper.
    EXPECT_LT(qRed(paper.pixel(402, 244)), 255);
    EXPECT_EQ(paper.pixel(300, 240), kWhite);
    EXPECT_EQ(paper.pixel(440, 240), kWhite);
    EXPECT_EQ(rf::render::AlphaShadowCacheEntries(), 0);
}

} // namespace
