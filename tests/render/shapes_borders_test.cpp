// Box shapes and box borders on the recording surface: the exact calls,
// coordinates and colours, and the pen state left behind.
#include "model/document.h"
#include "graphics/raster.h"
#include "render/borders.h"
#include "render/shapes.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

using rf::Document;
using rf::test::RecordingSurface;
using namespace rf::render;

namespace {

// Formats a colour with the recorder's own formatter, so an expected call string matches the
// recorded one character for character.
QString C(int32_t c) { return RecordingSurface::Color(c); }

// Builds the document for one border case by editing box 0 in place. Coordinates are in twips, 15
// to a pixel, and the default back colour is white.
Document OneBox(int shape, float L, float T, float W, float H, int32_t back = 0xFFFFFF)
{
    Document doc;
    // The corner radius is document-wide. Boxes smaller than 240 either way get a smaller one
    // through GetRR.
    doc.RadioRRR = 120;
    rf::BoxData &b = doc.MutableBox(0);
    b.Shape = qint16(shape);
    b.Left = L;
    b.Top = T;
    b.Width = W;
    b.Height = H;
    b.BackColor = back;
    // Must be off, because RedibujarBorde draws no border for a see-through box.
    b.TRANSPARENT = false;
    return doc;
}

} // namespace

// The radius is the smallest of the document's radius, half the height and half the width. At 1575
// x 200 half the height gives 100, at 200 x 615 half the width gives 100, and at 240 x 240 the
// limits meet at exactly 120. An empty box gives 0.
TEST(GetRR, LimitedByHeightThenWidth)
{
    struct Case
    {
        float w, h, r;
    } cases[] = {{1575, 615, 120}, {1575, 200, 100}, {200, 615, 100}, {240, 240, 120},
                 // Smaller than twice the radius both ways and taller than wide:
                 // half the width, so the rounding stays inside the box.
                 {100, 180, 50}, {0, 0, 0}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(GetRR(120, c.w, c.h), c.r) << c.w << " x " << c.h;
}

// Compares the whole call list, so a changed order or an extra pen call fails as surely as a wrong
// coordinate.
TEST(DibujarForma, EachShapeExactly)
{
    Document doc;
    doc.RadioRRR = 120;
    struct Case
    {
        int shape;
        float x, y, w, h;
        QStringList calls;
    };
    // The rounded box is two overlapping bars, each drawn in by the radius on one axis (120 + 120
    // = 240 to 1695 - 120 = 1575), plus four filled circles centred on the inner corners. An
    // ellipse takes half its longer side as radius and height / width as aspect: 2000 x 1000 gives
    // 1000 and 0.5, 1000 x 2000 gives 1000 and 2. Shape numbers outside 0 to 3 draw nothing but
    // still set and restore the pen width.
    const Case cases[] = {
        {0, 120, 120, 1575, 615,
         {"DrawWidth = 1", "DLine(120, 120, 1695, 735, &HFF, \"BF\")", "DrawWidth = 3"}},
        {1, 120, 120, 1575, 615,
         {"DrawWidth = 1", "DLine(240, 120, 1575, 735, &HFF, \"BF\")", "DLine(120, 240, 1695, 615, &HFF, \"BF\")",
          "FillColor = &HFF", "FillStyle = 0", "DCircle(240, 240, 120, &HFF)", "DCircle(1575, 240, 120, &HFF)",
          "DCircle(240, 615, 120, &HFF)", "DCircle(1575, 615, 120, &HFF)", "FillColor = &H0", "FillStyle = 1",
          "DrawWidth = 3"}},
        {2, 0, 0, 2000, 1000,
         {"DrawWidth = 1", "FillColor = &HFF", "FillStyle = 0", "DCircle(1000, 500, 1000, &HFF, , , 0.5)",
          "FillColor = &H0", "FillStyle = 1", "DrawWidth = 3"}},
        {2, 0, 0, 1000, 2000,
         {"DrawWidth = 1", "FillColor = &HFF", "FillStyle = 0", "DCircle(500, 1000, 1000, &HFF, , , 2)",
          "FillColor = &H0", "FillStyle = 1", "DrawWidth = 3"}},
        // Corners (150, 600), (900, 900), (1650, 600), (900, 300) in pixels.
        {3, 150, 300, 1500, 600, {"DrawWidth = 1", "DPolygon([10 40 60 60 110 40 60 20], 4, &HFF)", "DrawWidth = 3"}},
        {4, 0, 0, 100, 100, {"DrawWidth = 1", "DrawWidth = 3"}},
        {-1, 0, 0, 100, 100, {"DrawWidth = 1", "DrawWidth = 3"}},
    };
    for (const Case &c : cases) {
        RecordingSurface s;
        // A width other than the 1 used for drawing, so that a missing restore shows up.
        s.setDrawWidth(3);
        // Drops the setup call above from the record, leaving just what DibujarForma does.
        s.ClearCalls();
        DibujarForma(doc, s, c.shape, 0xFF, c.x, c.y, c.w, c.h);
        EXPECT_EQ(s.CallStrings(), c.calls) << "shape " << c.shape;
        EXPECT_EQ(s.DrawWidth(), 3);
        // The shapes that switch to solid fill have to switch back, or later figures on the same
        // surface would come out filled.
        EXPECT_EQ(s.FillStyle(), rf::kFillTransparent);
    }
}

// The flag alone is enough, even with an empty name. Otherwise the text after the last dot
// decides, ignoring ASCII case: "a.b.emf" counts, while "gif" without a dot does not. The last
// name has a full-width G in its extension, which must not be taken for a plain one.
TEST(IsTransEx, TransparentFlagOrPictureName)
{
    Document doc;
    rf::BoxData &b = doc.MutableBox(0);
    struct Case
    {
        bool transparent;
        const char *name;
        bool expected;
    } cases[] = {{false, "foto.GIF", true}, {false, "a.wmf", true}, {false, "a.b.emf", true},
                 {false, "x.Ico", true},    {false, "foto.png", false}, {false, "gif", false},
                 {true, "foto.jpg", true},  {true, "", true},
                 // Letters beyond ASCII, in the name and in the extension.
                 {false, "\xc3\x84rger.Gif", true}, {false, "foto.\xef\xbc\xa7IF", false}};
    for (const Case &c : cases) {
        b.TRANSPARENT = c.transparent;
        // The names hold UTF-8 bytes, so they are decoded as such for the letters beyond ASCII to
        // arrive intact.
        b.PictureName = QString::fromUtf8(c.name);
        b.UsePicture = false;  // not looked at
        EXPECT_EQ(IsTransEx(doc, 0), c.expected) << c.name;
    }
}

// The step is added to or taken from each channel separately and the result is held within 0 to
// 255: 250 + 30 stops at 255, and 10 - 30 stops at 0.
TEST(ColourSteps, MasClaroMasOscuro)
{
    EXPECT_EQ(MasClaro(rf::RGBColor(250, 10, 0), 30), rf::RGBColor(255, 40, 30));
    EXPECT_EQ(MasOscuro(rf::RGBColor(250, 10, 0), 30), rf::RGBColor(220, 0, 0));
    EXPECT_EQ(MasClaro(rf::RGBColor(252, 227, 154), 30), rf::RGBColor(255, 255, 184));
    EXPECT_EQ(MasOscuro(rf::RGBColor(252, 227, 154), 30), rf::RGBColor(222, 197, 124));
    // A system colour is black to them.
    EXPECT_EQ(MasClaro(rf::kSysButtonFace, 30), rf::RGBColor(30, 30, 30));
    // Black cannot get darker, so the result is plain 0 with no system colour bit left in it.
    EXPECT_EQ(MasOscuro(rf::kSysButtonFace, 30), 0);
    // Channels are rounded halves to even.
    EXPECT_EQ(MasClaro(0, 2.5), rf::RGBColor(2, 2, 2));
    // Together with the line above this tells the rounding apart: 2.5 goes down to 2 and 3.5 goes
    // up to 4, where rounding halves up would give 3 and 4.
    EXPECT_EQ(MasClaro(0, 3.5), rf::RGBColor(4, 4, 4));
}

// The result is how far the border reaches, in twips. A single line counts half its thickness: 3
// pixels x 15 / 2 = 22.5.
TEST(GetBorderW, ByStyleAndWidth)
{
    Document doc;
    doc.dibujarborde = false;
    doc.grosorborde = 3;
    // A thickness is set, yet a border that is switched off takes no room.
    EXPECT_EQ(GetBorderW(doc), 0);
    doc.dibujarborde = true;
    for (double style : {0.0, 1.0, 2.0, 4.0}) {
        doc.estiloborde = style;
        EXPECT_FLOAT_EQ(GetBorderW(doc), 22.5f) << style;
    }
    // The double border adds the distance to its outer line, 30 + 15 x thickness: 75 + 22.5 = 97.5
    // for 3 pixels, and 45 + 7.5 = 52.5 for 1.
    doc.estiloborde = 3;
    EXPECT_FLOAT_EQ(GetBorderW(doc), 97.5f);
    doc.grosorborde = 1;
    EXPECT_FLOAT_EQ(GetBorderW(doc), 52.5f);
}

// The outline starts 15 twips left of and above the box but ends on its right and bottom edges:
// 1200, 600 becomes 1185, 585, and the far corner stays at 2700, 1200.
TEST(RedibujarBorde, RectangleStyles)
{
    const int32_t back = rf::RGBColor(252, 227, 154);
    // The back colour moved by 30 per channel, with red and green stopped at 255. Styles 1 and 2
    // use this pair instead of the border colour.
    const QString light = C(rf::RGBColor(255, 255, 184));
    const QString dark = C(rf::RGBColor(222, 197, 124));
    struct Case
    {
        int style;
        QStringList calls;
    };
    // Style 1 has light top and left edges and dark bottom and right ones; style 2 swaps them.
    // Style 3 adds a second rectangle 30 + 15 x 1 = 45 further out on each side, so 1185 becomes
    // 1140 and 2700 becomes 2745. Style 5 is unknown and draws no line.
    const Case cases[] = {
        {0, {"DLine(1185, 585, 2700, 1200, &H7F, \"B\")"}},
        {1,
         {"DLine(1185, 585, 2700, 585, " + light + ", \"\")", "DLine(1185, 585, 1185, 1200, " + light + ", \"\")",
          "DLine(1185, 1200, 2700, 1200, " + dark + ", \"\")", "DLine(2700, 1200, 2700, 585, " + dark + ", \"\")"}},
        {2,
         {"DLine(1185, 585, 2700, 585, " + dark + ", \"\")", "DLine(1185, 585, 1185, 1200, " + dark + ", \"\")",
          "DLine(1185, 1200, 2700, 1200, " + light + ", \"\")", "DLine(2700, 1200, 2700, 585, " + light + ", \"\")"}},
        {3, {"DLine(1185, 585, 2700, 1200, &H7F, \"B\")", "DLine(1140, 540, 2745, 1245, &H7F, \"B\")"}},
        {4, {"DLine(1185, 585, 2700, 1200, &H7F, \"B\")"}},
        {5, {}},
    };
    for (const Case &c : cases) {
        Document doc = OneBox(0, 1200, 600, 1500, 600, back);
        doc.dibujarborde = true;
        doc.grosorborde = 1;
        doc.colorborde = 0x7F;
        doc.estiloborde = c.style;
        RecordingSurface s;
        s.setDrawWidth(2);
        s.ClearCalls();
        RedibujarBorde(doc, s);
        // The pen takes the border's thickness first and gets the surface's earlier width back
        // last, even when no line is drawn.
        QStringList expected{"DrawWidth = 1"};
        expected << c.calls << "DrawWidth = 2";
        EXPECT_EQ(s.CallStrings(), expected) << "style " << c.style;
    }
}

// Unlike the plain rectangle, these outlines lie on the box's own edges, without the 15 twips to
// the left and top.
TEST(RedibujarBorde, RoundedEllipseRhombus)
{
    // Arc ends are multiples of a quarter turn in radians, counted anticlockwise from the right: p
    // to p2 is the top left corner, p2 to p3 the bottom left, p3 to p4 the bottom right and 0 to p
    // the top right.
    const QString p = RecordingSurface::Num(1.570796);
    const QString p2 = RecordingSurface::Num(2 * 1.570796);
    const QString p3 = RecordingSurface::Num(3 * 1.570796);
    const QString p4 = RecordingSurface::Num(4 * 1.570796);
    // An eighth of a turn. The shaded ellipse is split at q and q5, so its upper left half gets
    // one colour and its lower right half the other.
    const QString q = RecordingSurface::Num(0.785398);
    const QString q5 = RecordingSurface::Num(5 * 0.785398);
    const QString k = "&H7F";
    const QString light = C(rf::RGBColor(130, 130, 130));
    const QString dark = C(rf::RGBColor(70, 70, 70));
    struct Case
    {
        int shape;
        int style;
        float w, h;
        QStringList calls;
    };
    // In the 160 x 100 box the radius is half the height, so the left and right edges shrink to
    // points. The double border keeps the corner centres and widens the radius from 120 to 180,
    // which keeps both rings parallel. On the raised rhombus just the upper left side is light.
    // Shape 7 is unknown and has no outline.
    const Case cases[] = {
        // A small rounded box (160 x 100): radius 50 for the arcs and the edge ends.
        {1, 0, 160, 100,
         {"DCircle(150, 150, 50, " + k + ", " + p + ", " + p2 + ")",
          "DCircle(150, 150, 50, " + k + ", " + p2 + ", " + p3 + ")",
          "DCircle(210, 150, 50, " + k + ", " + p3 + ", " + p4 + ")",
          "DCircle(210, 150, 50, " + k + ", 0, " + p + ")", "DLine(100, 150, 100, 150, " + k + ", \"\")",
          "DLine(150, 200, 210, 200, " + k + ", \"\")", "DLine(260, 150, 260, 150, " + k + ", \"\")",
          "DLine(150, 100, 210, 100, " + k + ", \"\")"}},
        {1, 1, 1000, 600,
         {"DCircle(220, 220, 120, " + light + ", " + p + ", " + p2 + ")",
          "DCircle(220, 580, 120, " + dark + ", " + p2 + ", " + p3 + ")",
          "DCircle(980, 580, 120, " + dark + ", " + p3 + ", " + p4 + ")",
          "DCircle(980, 220, 120, " + light + ", 0, " + p + ")", "DLine(100, 220, 100, 580, " + light + ", \"\")",
          "DLine(220, 700, 980, 700, " + dark + ", \"\")", "DLine(1100, 220, 1100, 580, " + dark + ", \"\")",
          "DLine(220, 100, 980, 100, " + light + ", \"\")"}},
        // Double: inner ring, then the outer ring d = 30 + 15 x 2 = 60 away.
        {1, 3, 1000, 600,
         {"DCircle(220, 220, 120, " + k + ", " + p + ", " + p2 + ")",
          "DCircle(220, 580, 120, " + k + ", " + p2 + ", " + p3 + ")",
          "DCircle(980, 580, 120, " + k + ", " + p3 + ", " + p4 + ")",
          "DCircle(980, 220, 120, " + k + ", 0, " + p + ")", "DLine(100, 220, 100, 580, " + k + ", \"\")",
          "DLine(220, 700, 980, 700, " + k + ", \"\")", "DLine(1100, 220, 1100, 580, " + k + ", \"\")",
          "DLine(220, 100, 980, 100, " + k + ", \"\")",
          "DCircle(220, 220, 180, " + k + ", " + p + ", " + p2 + ")",
          "DCircle(220, 580, 180, " + k + ", " + p2 + ", " + p3 + ")",
          "DCircle(980, 580, 180, " + k + ", " + p3 + ", " + p4 + ")",
          "DCircle(980, 220, 180, " + k + ", 0, " + p + ")", "DLine(40, 220, 40, 580, " + k + ", \"\")",
          "DLine(220, 760, 980, 760, " + k + ", \"\")", "DLine(1160, 220, 1160, 580, " + k + ", \"\")",
          "DLine(220, 40, 980, 40, " + k + ", \"\")"}},
        {2, 0, 1000, 1000, {"DCircle(600, 600, 500, " + k + ", , , 1)"}},
        {2, 0, 2000, 500, {"DCircle(1100, 350, 1000, " + k + ", , , 0.25)"}},
        {2, 1, 2000, 500,
         {"DCircle(1100, 350, 1000, " + light + ", " + q + ", " + q5 + ", 0.25)",
          "DCircle(1100, 350, 1000, " + dark + ", " + q5 + ", " + q + ", 0.25)"}},
        {2, 2, 2000, 500,
         {"DCircle(1100, 350, 1000, " + dark + ", " + q + ", " + q5 + ", 0.25)",
          "DCircle(1100, 350, 1000, " + light + ", " + q5 + ", " + q + ", 0.25)"}},
        {3, 0, 1000, 600,
         {"DLine(100, 400, 600, 700, " + k + ", \"\")", "DLine(600, 700, 1100, 400, " + k + ", \"\")",
          "DLine(1100, 400, 600, 100, " + k + ", \"\")", "DLine(600, 100, 100, 400, " + k + ", \"\")"}},
        {3, 1, 1000, 600,
         {"DLine(100, 400, 600, 700, " + dark + ", \"\")", "DLine(600, 700, 1100, 400, " + dark + ", \"\")",
          "DLine(1100, 400, 600, 100, " + dark + ", \"\")", "DLine(600, 100, 100, 400, " + light + ", \"\")"}},
        {7, 0, 1000, 600, {}},
    };
    for (const Case &c : cases) {
        Document doc = OneBox(c.shape, 100, 100, c.w, c.h, rf::RGBColor(100, 100, 100));
        doc.dibujarborde = true;
        doc.grosorborde = 2;
        doc.colorborde = 0x7F;
        doc.estiloborde = c.style;
        RecordingSurface s;
        RedibujarBorde(doc, s);
        QStringList expected{"DrawWidth = 2"};
        // No width was set on this surface, so the value restored is the recorder's initial 1.
        expected << c.calls << "DrawWidth = 1";
        EXPECT_EQ(s.CallStrings(), expected) << "shape " << c.shape << " style " << c.style;
    }
}

// Covers which boxes get a border, and in what order: by index, skipping see-through ones.
TEST(RedibujarBorde, OffTransparentAndEveryBoxInOrder)
{
    Document doc = OneBox(0, 0, 0, 300, 300);
    // The new box takes its top and size from box 0, which is why its expected outline also runs
    // from -15 to 300 vertically and is 300 wide beyond its left edge of 1000.
    const int n = doc.AddBoxFromBox0();
    rf::BoxData &b1 = doc.MutableBox(n);
    b1.Left = 1000;
    b1.TRANSPARENT = false;
    b1.UsePicture = true;  // a box with a picture gets its border all the same
    doc.colorborde = 0;
    doc.grosorborde = 1;
    doc.estiloborde = 0;
    RecordingSurface s;
    doc.dibujarborde = false;
    RedibujarBorde(doc, s);
    // With borders off not even the pen width is touched, so the record stays completely empty.
    EXPECT_TRUE(s.Calls().empty());

    doc.dibujarborde = true;
    RedibujarBorde(doc, s);
    EXPECT_EQ(s.CallStrings("DLine"), (QStringList{"DLine(-15, -15, 300, 300, &H0, \"B\")",
                                                   "DLine(985, -15, 1300, 300, &H0, \"B\")"}));
    // The recorder keeps adding to its list, so the two lines from the pass before would otherwise
    // be counted again.
    s.ClearCalls();
    doc.MutableBox(0).TRANSPARENT = true;
    RedibujarBorde(doc, s);
    EXPECT_EQ(s.CallStrings("DLine"), (QStringList{"DLine(985, -15, 1300, 300, &H0, \"B\")"}));
}
