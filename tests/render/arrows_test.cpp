// The arrowhead stage: barb ends of one arrowhead in each direction, filled
// and stroked arrowheads, where the tip of direct and trunk links lies
// (rectangle, rhombus, border width), and the links that get none.
#include "render/arrows.h"

#include "model/document.h"
#include "render/redraw.h"
#include "tests/support/recording_surface.h"
#include "tests/support/redraw_hooks.h"

#include <gtest/gtest.h>

#include <cmath>

using rf::test::RecordingSurface;

namespace {

struct BarbCase
{
    const char *name;
    double x1, y1, x2, y2;
    int32_t e1x, e1y, e2x, e2y;
};

TEST(ArrowsTest, BarbEndsInEveryDirection)
{
    // Defaults: barbs 150 twips at 30 degrees.
    const BarbCase cases[] = {
        {"pointing down", 1000, 0, 1000, 1000, 925, 870, 1075, 870},
        {"pointing up", 1000, 2000, 1000, 1000, 1075, 1130, 925, 1130},
        {"pointing right", 0, 1000, 1000, 1000, 870, 1075, 870, 925},
        {"pointing down-right", 0, 0, 1000, 1000, 855, 961, 961, 855},
        // Start on the tip: the barbs lie in line through the tip.
        {"no direction", 1000, 1000, 1000, 1000, 1075, 925, 925, 1075},
    };
    for (const BarbCase &c : cases) {
        SCOPED_TRACE(c.name);
        const rf::render::ArrowBarbs p = rf::render::FlechaPuntos(150, 30, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(p.x0, int32_t(c.x2));
        EXPECT_EQ(p.y0, int32_t(c.y2));
        EXPECT_EQ(p.x1, c.e1x);
        EXPECT_EQ(p.y1, c.e1y);
        EXPECT_EQ(p.x2, c.e2x);
        EXPECT_EQ(p.y2, c.e2y);
    }
}

rf::Document Doc()
{
    rf::Document doc;
    doc.ResetDefault();
    doc.TipoLinea = 0;
    doc.ColorFlechas = 0xFF;
    return doc;
}

TEST(ArrowsTest, FilledOrStroked)
{
    rf::Document doc = Doc();
    RecordingSurface filled;
    rf::render::Flecha(doc, filled, 1000, 0, 1000, 1000);
    EXPECT_EQ(filled.CallStrings(), QStringList{"DPolygon([67 67 62 58 72 58], 3, &HFF)"});

    doc.RellenarFlechas = false;
    RecordingSurface stroked;
    rf::render::Flecha(doc, stroked, 1000, 0, 1000, 1000.5);
    EXPECT_EQ(stroked.CallStrings(),
              (QStringList{"DLine(925, 871, 1000, 1000.5, &HFF, \"\")", "DLine(1075, 871, 1000, 1000.5, &HFF, \"\")"}));
}

TEST(ArrowsTest, RhombusGrowthKeepsItsFormula)
{
    // 1200 x 600 with b = 7.5: k = 2 (radians).
    const rf::render::RhombusGrowth g = rf::render::CrecimientoRombo(1200, 600, 7.5);
    EXPECT_NEAR(g.dv, 18.02, 0.005);
    EXPECT_NEAR(g.dh, 8.25, 0.005);
    // No height: no finite growth (the tip then comes from the rectangle).
    EXPECT_FALSE(std::isfinite(rf::render::CrecimientoRombo(1200, 0, 7.5).dh));
}

// Parent (1000, 1000) 1500 x 600, centre (1750, 1300).
rf::Document Link(float cl, float ct, float cw, float ch, int shape = 0)
{
    rf::Document doc = Doc();
    rf::BoxData &p = doc.MutableBox(0);
    p.Left = 1000;
    p.Top = 1000;
    p.Width = 1500;
    p.Height = 600;
    p.Shape = 0;
    const int c = doc.AddBoxFromBox0();
    rf::BoxData &b = doc.MutableBox(c);
    b.Left = cl;
    b.Top = ct;
    b.Width = cw;
    b.Height = ch;
    b.Shape = qint16(shape);
    doc.Ligar(0, c);
    doc.Flechas = true;
    return doc;
}

TEST(ArrowsTest, DirectTipOnTheGrownOutline)
{
    struct Case
    {
        const char *name;
        float l, t, w, h;
        int shape;
        float b;
        double tx, ty;
    } cases[] = {
        // No border: on the rectangle itself, where the link meets the top.
        {"rectangle", 3000, 2500, 1200, 600, 0, 0, 3230, 2500},
        {"rectangle grown 22.5", 3000, 2500, 1200, 600, 0, 22.5f, 3203, 2478},
        // The grown rhombus (dv 18.02, dh 8.25): its upper left side.
        {"rhombus", 3000, 2500, 1200, 600, 3, 7.5f, 3362, 2607},
        // Straight down onto the rhombus' top corner: no side is crossed
        // strictly inside, so the grown rectangle gives the tip.
        {"rhombus corner", 1150, 2500, 1200, 600, 3, 7.5f, 1750, 2492},
        // Ellipses and rounded boxes use the rectangle.
        {"ellipse", 3000, 2500, 1200, 600, 2, 0, 3230, 2500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const rf::Document doc = Link(c.l, c.t, c.w, c.h, c.shape);
        const auto tip = rf::render::PuntaFlechaDirecta(doc.Box(0), doc.Box(1), c.b);
        ASSERT_TRUE(tip.has_value());
        EXPECT_EQ(tip->x(), c.tx);
        EXPECT_EQ(tip->y(), c.ty);
    }

    // Parent's centre inside the grown child: no tip, no arrowhead.
    const rf::Document inside = Link(1500, 1100, 1200, 600);
    EXPECT_FALSE(rf::render::PuntaFlechaDirecta(inside.Box(0), inside.Box(1), 0).has_value());
    RecordingSurface s;
    rf::render::RedibujarFlechasB(inside, s, 0);
    EXPECT_TRUE(s.CallStrings().isEmpty());
}

TEST(ArrowsTest, RhombusTipIsKeptWithinTheGrownBox)
{
    // W / H close to pi / 2: the formula puts the top corner tens of
    // thousands of twips above the box.
    const float b = 7.5f;
    for (float w : {1570.0f, 1571.0f, 3141.0f, 3142.0f, 4712.0f}) {
        SCOPED_TRACE(w);
        const rf::Document doc = Link(3000, 2500, w, 1000, 3);
        const rf::render::RhombusGrowth g = rf::render::CrecimientoRombo(w, 1000, b);
        EXPECT_GT(std::max(std::fabs(g.dv), std::fabs(g.dh)), 100);
        const auto tip = rf::render::PuntaFlechaDirecta(doc.Box(0), doc.Box(1), b);
        ASSERT_TRUE(tip.has_value());
        EXPECT_GE(tip->x(), 3000 - b - 1);
        EXPECT_LE(tip->x(), 3000 + w + b + 1);
        EXPECT_GE(tip->y(), 2500 - b - 1);
        EXPECT_LE(tip->y(), 2500 + 1000 + b + 1);
    }
    // No height at all: the rectangle gives the tip.
    const rf::Document flat = Link(3000, 2500, 1200, 0, 3);
    const auto tip = rf::render::PuntaFlechaDirecta(flat.Box(0), flat.Box(1), b);
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->y(), 2492);
}

TEST(ArrowsTest, TrunkTipAtTheChildsCentreOnTheGrownEdge)
{
    struct Case
    {
        const char *name;
        float l, t;
        QStringList calls;
    } cases[] = {
        // Below the parent: on the grown top edge, pointing down.
        {"below", 3000, 2500,
         {"DLine(3525, 2363, 3600, 2492.5, &HFF, \"\")", "DLine(3675, 2363, 3600, 2492.5, &HFF, \"\")"}},
        // Level with the parent: under the child's bottom edge, pointing down.
        {"level", 3000, 1000,
         {"DLine(3525, 1478, 3600, 1607.5, &HFF, \"\")", "DLine(3675, 1478, 3600, 1607.5, &HFF, \"\")"}},
        // Above: on the grown bottom edge, pointing up, whatever the x.
        {"above", 0, 0,
         {"DLine(675, 737, 600, 607.5, &HFF, \"\")", "DLine(525, 737, 600, 607.5, &HFF, \"\")"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rf::Document doc = Link(c.l, c.t, 1200, 600);
        doc.TipoLinea = 1;
        doc.RellenarFlechas = false;
        RecordingSurface s;
        rf::render::RedibujarFlechasB(doc, s, 7.5f);
        EXPECT_EQ(s.CallStrings(), c.calls);
    }
}

TEST(ArrowsTest, OnlyDirectAndTrunkLinksWithArrowheadsOn)
{
    for (double tipo : {2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}) {
        SCOPED_TRACE(tipo);
        rf::Document doc = Link(3000, 2500, 1200, 600);
        doc.TipoLinea = tipo;
        RecordingSurface s;
        rf::render::RedibujarFlechasB(doc, s, 0);
        EXPECT_TRUE(s.CallStrings().isEmpty());
    }
    rf::Document off = Link(3000, 2500, 1200, 600);
    off.Flechas = false;
    RecordingSurface s;
    rf::render::RedibujarFlechasB(off, s, 0);
    EXPECT_TRUE(s.CallStrings().isEmpty());
}

TEST(ArrowsTest, StageReadsTheBorderWidthAndSkipsBadLinks)
{
    rf::Document doc = Link(3000, 2500, 1200, 600);
    doc.RellenarFlechas = false;
    doc.dibujarborde = true;
    doc.grosorborde = 3;
    doc.estiloborde = 0;  // 22.5 twips outside the box
    doc.AddBoxFromBox0();
    ASSERT_TRUE(doc.Ligar(2, 1));
    // Box 2 goes; its link stays behind, naming a box that is not there.
    doc.RemoveAllButBox0();
    doc.AddBoxFromBox0();
    rf::BoxData &c = doc.MutableBox(1);
    c.Left = 3000;
    c.Top = 2500;
    c.Width = 1200;
    c.Height = 600;
    RecordingSurface s;
    rf::render::RedrawHooks hooks;
    rf::render::RedibujarFlechas(doc, s, hooks);
    const QStringList calls = s.CallStrings();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].endsWith(", 3203, 2478, &HFF, \"\")")) << calls[0].toStdString();
}

} // namespace
