// The line stage: each of the nine styles drawn between worked boxes, as the
// exact calls on a recording surface; link colours, skipped links, the
// guards on a document's curve settings; and the page batch drawing the
// same pixels as the screen surface.
#include "render/lines.h"

#include "model/document.h"
#include "graphics/cont.h"
#include "render/borders.h"
#include "render/redraw.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "tests/support/recording_surface.h"
#include "tests/support/forward_surface.h"
#include "tests/support/redraw_hooks.h"

#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

using rf::test::RecordingSurface;

namespace {

// Parent (1000, 1000) 1500 x 600, centre (1750, 1300); the child is given.
rf::Document TwoBoxes(float cl = 3000, float ct = 2500, float cw = 1200, float ch = 600)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.TipoLinea = 0;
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
    b.Shape = 0;
    EXPECT_TRUE(doc.Ligar(0, c));
    return doc;
}

QStringList Draw(const rf::Document &doc, float b = 0)
{
    RecordingSurface s;
    rf::render::RedibujarLineasB(doc, s, b);
    QStringList calls = s.CallStrings();
    // The pen set at the start is checked on its own.
    EXPECT_GE(calls.size(), 2);
    EXPECT_EQ(calls.value(0), QStringLiteral("DrawWidth = %1").arg(int(doc.GrosorLinea)));
    EXPECT_EQ(calls.value(1), QStringLiteral("DrawStyle = %1").arg(int(doc.EstiloLinea)));
    return calls.mid(2);
}

struct StyleCase
{
    const char *name;
    double tipo;
    int steps;
    QStringList calls;
};

TEST(LinesTest, EachStyleDrawsTheWorkedCalls)
{
    const StyleCase cases[] = {
        {"direct", 0, 50, {"DLine(1750, 1300, 3600, 2800, &H0, \"\")"}},
        {"trunk", 1, 50,
         {"DLine(1750, 1300, 1750, 2050, &H0, \"\")", "DLine(1750, 2050, 3600, 2050, &H0, \"\")",
          "DLine(3600, 2050, 3600, 2800, &H0, \"\")"}},
        // Half-width 60 at the parent, point at the child, in pixels.
        {"organic straight", 2, 50,
         {"DPolygon([113 87 121 87 240 187], 3, &H0)", "DPolygon([117 83 117 91 240 187], 3, &H0)"}},
        // n = 2: (1690,1300) (2320,2612) (3600,2800), then the shifted curve
        // back (3600,2784) (2336,2596) (1810,1284).
        {"organic curved", 3, 2, {"DPolygon([113 87 155 174 240 187 240 186 156 173 121 86], 6, &H0)"}},
        // Underlines 45 twips below both boxes; the child lies right of the
        // parent, so right end to left end.
        {"straight connectors", 5, 50,
         {"DLine(1000, 1645, 2500, 1645, &H0, \"\")", "DLine(3000, 3145, 4200, 3145, &H0, \"\")",
          "DLine(2500, 1645, 3000, 3145, &H0, \"\")"}},
        {"curved connectors", 6, 2,
         {"DLine(1000, 1645, 2500, 1645, &H0, \"\")", "DLine(3000, 3145, 4200, 3145, &H0, \"\")",
          "CurrentX = 2500", "CurrentY = 1645", "DLine(2500, 1645, 2500, 1645, &H0, \"\")",
          "DLine(2500, 1645, 2749, 2395, &H0, \"\")", "DLine(2749, 2395, 3000, 3145, &H0, \"\")"}},
        // w = floor((600 + 1500) / 2 x 10 / 100) = 105: bar, thin line from
        // one pixel beyond the bar, corner triangle.
        {"elbow", 7, 50,
         {"DLine(1697.5, 1300, 1802.5, 2695, &H0, \"BF\")", "DLine(1817, 2800, 3600, 2800, &H0, \"\")",
          "DPolygon([113 180 121 187 121 180], 3, &H0)"}},
        {"no such style", 9, 50, {}},
        {"fractional style", 1.5, 50, {}},
    };
    for (const StyleCase &c : cases) {
        SCOPED_TRACE(c.name);
        rf::Document doc = TwoBoxes();
        doc.TipoLinea = c.tipo;
        doc.CalidadLineasOrganicas = c.steps;
        EXPECT_EQ(Draw(doc), c.calls);
    }
}

TEST(LinesTest, BracesLeaveHorizontallyOrVertically)
{
    // n = 4: the first point after the start at t = 0.25.
    struct Case
    {
        int tipo;
        const char *second;
    } cases[] = {
        {4, "DLine(1750, 1300, 2559, 1534, &H0, \"\")"},
        {8, "DLine(1750, 1300, 2038, 1956, &H0, \"\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        rf::Document doc = TwoBoxes();
        doc.TipoLinea = c.tipo;
        doc.CalidadLineasOrganicas = 4;
        const QStringList calls = Draw(doc);
        ASSERT_EQ(calls.size(), 2 + 5);
        EXPECT_EQ(calls[0], "CurrentX = 1750");
        EXPECT_EQ(calls[1], "CurrentY = 1300");
        EXPECT_EQ(calls[2], "DLine(1750, 1300, 1750, 1300, &H0, \"\")");
        EXPECT_EQ(calls[3], c.second);
        EXPECT_TRUE(calls[6].endsWith(", 3600, 2800, &H0, \"\")")) << calls[6].toStdString();
    }
}

TEST(LinesTest, ConnectorsChooseTheirEndsByTheChildsLeftEdge)
{
    struct Case
    {
        const char *name;
        float childLeft;
        const char *join;
    } cases[] = {
        // Starting exactly at the parent's right edge counts as right of it.
        {"touching the right edge", 2500, "DLine(2500, 1645, 2500, 3145, &H0, \"\")"},
        // Below and overlapping: parent's left end to the child's right end.
        {"overlapping below", 1200, "DLine(1000, 1645, 2400, 3145, &H0, \"\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rf::Document doc = TwoBoxes(c.childLeft);
        doc.TipoLinea = 5;
        const QStringList calls = Draw(doc);
        ASSERT_EQ(calls.size(), 3);
        EXPECT_EQ(calls[2], c.join);
    }
}

TEST(LinesTest, ElbowCornersInEveryQuadrant)
{
    // Parent centre (1750, 1300), w = 105, XL = 1698, XR = 1802.
    struct Case
    {
        const char *name;
        float l, t, w, h;
        QStringList calls;
    } cases[] = {
        {"left and above", 0, 0, 600, 300,
         {"DLine(1697.5, 1300, 1802.5, 255, &H0, \"BF\")", "DLine(1698, 150, 300, 150, &H0, \"\")",
          "DPolygon([113 17 113 10 120 17], 3, &H0)"}},
        {"right and above", 3000, 0, 1200, 300,
         {"DLine(1697.5, 1300, 1802.5, 255, &H0, \"BF\")", "DLine(1802, 150, 3600, 150, &H0, \"\")",
          "DPolygon([120 17 120 10 113 17], 3, &H0)"}},
        {"left and below", 0, 2500, 600, 600,
         {"DLine(1697.5, 1300, 1802.5, 2695, &H0, \"BF\")", "DLine(1698, 2800, 300, 2800, &H0, \"\")",
          "DPolygon([113 180 113 187 120 180], 3, &H0)"}},
        // Level with the parent: the bar rises by w and the corner lies
        // below the centre line.
        {"level, right", 3000, 1000, 1200, 600,
         {"DLine(1697.5, 1300, 1802.5, 1195, &H0, \"BF\")", "DLine(1802, 1300, 3600, 1300, &H0, \"\")",
          "DPolygon([120 94 120 87 113 94], 3, &H0)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rf::Document doc = TwoBoxes(c.l, c.t, c.w, c.h);
        doc.TipoLinea = 7;
        EXPECT_EQ(Draw(doc), c.calls);
    }

    // A parent of 1575 x 615 with PAnchura 10: w = floor(109.5) = 109.
    rf::Document doc = TwoBoxes();
    doc.MutableBox(0).Width = 1575;
    doc.MutableBox(0).Height = 615;
    doc.TipoLinea = 7;
    const QStringList calls = Draw(doc);
    ASSERT_FALSE(calls.isEmpty());
    // Centre x 1787.5; the bar runs 54.5 either side, down to 2800 - 109.
    EXPECT_EQ(calls[0], "DLine(1733, 1307.5, 1842, 2691, &H0, \"BF\")");
}

TEST(LinesTest, DirectLinkStopsOnTheGrownChildWhenArrowheadsAreOn)
{
    struct Case
    {
        const char *name;
        int shape;
        float b;
        const char *line;
    } cases[] = {
        // The link crosses the child's top edge at x 3230.
        {"rectangle, no border", 0, 0, "DLine(1750, 1300, 3230, 2500, &H0, \"\")"},
        // Grown by 22.5: top at R(2477.5) = 2478, so x = 1750 + 1850 x 1178 / 1500.
        {"rectangle, border 22.5", 0, 22.5f, "DLine(1750, 1300, 3203, 2478, &H0, \"\")"},
        // A rhombus child: to its centre, the arrowhead lies on top.
        {"rhombus", 3, 0, "DLine(1750, 1300, 3600, 2800, &H0, \"\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rf::Document doc = TwoBoxes();
        doc.Flechas = true;
        doc.MutableBox(1).Shape = c.shape;
        EXPECT_EQ(Draw(doc, c.b), QStringList{c.line});
    }

    // The parent's centre inside the grown child: no edge point, so the
    // link runs to the child's centre.
    rf::Document doc = TwoBoxes(1500, 1100, 1200, 600);
    doc.Flechas = true;
    EXPECT_EQ(Draw(doc), QStringList{"DLine(1750, 1300, 2100, 1400, &H0, \"\")"});
}

TEST(LinesTest, LinksTakeTheirBoxColourAndColorLineaStays)
{
    struct Case
    {
        int which;
        const char *colour;
    } cases[] = {{0, "&HFF"}, {1, "&HFF00"}, {2, "&H123456"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.which);
        rf::Document doc = TwoBoxes();
        doc.ColorLinea = 0x123456;
        doc.UsarColorCuadro = true;
        doc.UsarQueCuadro = qint16(c.which);
        doc.MutableBox(0).BackColor = 0xFF;
        doc.MutableBox(1).BackColor = 0xFF00;
        EXPECT_EQ(Draw(doc), QStringList{QStringLiteral("DLine(1750, 1300, 3600, 2800, %1, \"\")").arg(c.colour)});
        EXPECT_EQ(doc.ColorLinea, 0x123456);
    }
}

TEST(LinesTest, PenIsSetEvenWithoutLinksAndBadLinksAreSkipped)
{
    rf::Document doc = TwoBoxes();
    doc.GrosorLinea = 3;
    doc.EstiloLinea = 2;
    doc.ClearLinks();
    EXPECT_EQ(Draw(doc), QStringList{});

    // Links left behind by a removal that did not renumber them name boxes
    // that are gone: they are skipped, the good ones drawn.
    rf::Document gone = TwoBoxes();
    gone.AddBoxFromBox0();
    gone.MutableBox(2).Left = 6000;
    ASSERT_TRUE(gone.Ligar(2, 0));
    ASSERT_TRUE(gone.Ligar(0, 0));
    gone.RemoveAllButBox0();
    ASSERT_EQ(gone.ListCount(), 3);
    EXPECT_EQ(Draw(gone), QStringList{"DLine(1750, 1300, 1750, 1300, &H0, \"\")"});
}

TEST(LinesTest, BoxesFarOffThePageDrawInEveryStyle)
{
    // A damaged document's box billions of twips away: every style draws
    // what falls on the page and nothing breaks.
    for (int tipo = 0; tipo <= 8; ++tipo) {
        SCOPED_TRACE(tipo);
        rf::Document doc = TwoBoxes(3.0e9f, -3.0e9f, 1.0e9f, 1200);
        doc.TipoLinea = tipo;
        doc.Flechas = true;
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        rf::clsCont page(&img);
        rf::render::RedibujarLineasB(doc, page, 0);
        doc.MutableBox(1).Left = -3.0e9f;
        rf::render::RedibujarLineasB(doc, page, 0);
        // The part of the link at the parent lies on the page.
        QImage white(img.size(), img.format());
        white.fill(Qt::white);
        EXPECT_NE(img, white);
    }
}

TEST(LinesTest, CurveSettingsOfZeroAreGuarded)
{
    rf::Document doc = TwoBoxes();
    doc.TipoLinea = 3;
    doc.CalidadLineasOrganicas = 0;
    doc.InclinacionLineasOrganicas = 0;
    EXPECT_EQ(rf::render::LineCurveSteps(doc), 1);
    EXPECT_EQ(rf::render::LineSlopeDivisor(doc), 1);
    // One step and the middle control point at the child's x: two points
    // a curve, four in all.
    const QStringList calls = Draw(doc);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].endsWith(", 4, &H0)")) << calls[0].toStdString();

    doc.CalidadLineasOrganicas = 1e12;
    EXPECT_EQ(rf::render::LineCurveSteps(doc), 32767);
    doc.CalidadLineasOrganicas = -5;
    EXPECT_EQ(rf::render::LineCurveSteps(doc), 1);
}

TEST(LinesTest, IntersectLineRectTestsLeftTopRightBottom)
{
    int32_t ix = -1, iy = -1;
    // Through the left side first although it also crosses the top.
    EXPECT_TRUE(rf::render::Intersect_Line_Rect(100, 100, 200, 100, 0, 180, 250, 0, ix, iy));
    EXPECT_EQ(ix, 100);
    EXPECT_EQ(iy, 108);
    // From inside: only the right side is crossed.
    EXPECT_TRUE(rf::render::Intersect_Line_Rect(100, 100, 200, 100, 150, 150, 400, 150, ix, iy));
    EXPECT_EQ(ix, 300);
    EXPECT_EQ(iy, 150);
    // Missing the rectangle leaves the point alone.
    ix = iy = 7;
    EXPECT_FALSE(rf::render::Intersect_Line_Rect(100, 100, 200, 100, 0, 0, 50, 500, ix, iy));
    EXPECT_EQ(ix, 7);
    EXPECT_EQ(iy, 7);
    // A rectangle reaching the end of the 32-bit range does not wrap.
    EXPECT_TRUE(rf::render::Intersect_Line_Rect(0, 0, INT32_MAX, 100, -10, 50, 10, 50, ix, iy));
    EXPECT_EQ(ix, 0);
}

TEST(LinesTest, MenuCommandsInOrder)
{
    const auto &cmds = rf::render::LineStyleCommands();
    const int tipos[] = {0, 1, 2, 3, 4, 8, 5, 6, 7};
    for (size_t i = 0; i < cmds.size(); ++i)
        EXPECT_EQ(cmds[i].tipoLinea, tipos[i]);
    const rf::render::LineStyleCommand *elbow = rf::render::LineStyleCommandFor("MELBOW");
    ASSERT_NE(elbow, nullptr);
    EXPECT_EQ(elbow->tipoLinea, 7);
    EXPECT_EQ(QString::fromUtf8(elbow->caption), QString::fromUtf8("Unión de codo"));
    EXPECT_EQ(rf::render::LineStyleCommandFor("mNada"), nullptr);
    rf::Document doc;
    rf::render::SetTipoLinea(doc, 6);
    EXPECT_EQ(doc.TipoLinea, 6);
}

// ---- the page batch --------------------------------------------------------

QImage Page()
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The same random drawing through the screen surface and through a batch
// over it gives the same pixels, for every pen.
TEST(PageBatchTest, SamePixelsAsTheScreenSurface)
{
    for (int aa = 0; aa < 2; ++aa) {
        for (int width : {1, 2, 3}) {
            for (int style = 0; style <= 5; ++style) {
                SCOPED_TRACE(QStringLiteral("aa %1 width %2 style %3").arg(aa).arg(width).arg(style).toStdString());
                QImage direct = Page();
                QImage batched = Page();
                rf::clsCont a(&direct);
                rf::clsCont b(&batched);
                a.setUseGDIP(aa != 0);
                b.setUseGDIP(aa != 0);
                a.setDrawWidth(width);
                b.setDrawWidth(width);
                a.setDrawStyle(style);
                b.setDrawStyle(style);
                auto draw = [](rf::clsSurface &s) {
                    std::mt19937 rng(7);
                    auto v = [&](int n) { return float(int(rng() % unsigned(n)) - 40); };
                    for (int i = 0; i < 300; ++i) {
                        const float x1 = v(6000), y1 = v(4500);
                        const int kind = i % 5;
                        const float x2 = kind == 0 ? x1 : v(6000);
                        const float y2 = kind == 1 ? y1 : v(4500);
                        const int32_t colour = int32_t(rng() & 0xFFFFFF);
                        if (kind == 3) {
                            s.DLine(x1, y1, x2, y2, colour, QStringLiteral("BF"));
                        } else if (kind == 4) {
                            std::vector<int32_t> pts;
                            for (int k = 0; k < 8; ++k)
                                pts.push_back(int32_t(rng() % 420) - 10);
                            s.DPolygon(pts, 4, colour);
                        } else {
                            s.DLine(x1, y1, x2, y2, colour);
                        }
                    }
                    s.DLine(10, 10, 300, 200, 0xFF, QStringLiteral("B"));
                    // Coordinates between whole twips, and right on the
                    // halves between pixels (7.5, 22.5, ... twips).
                    for (int i = 0; i < 120; ++i) {
                        const float f = float(int(rng() % 8)) * 0.25f + (i % 3 == 0 ? 0.1f : 0.0f);
                        const float x1 = v(6000) + f, y1 = float(int(rng() % 300)) * 15 + 7.5f;
                        const float x2 = i % 2 ? x1 + 7.5f * float(int(rng() % 40)) : v(6000) - f;
                        s.DLine(x1, y1, x2, i % 4 ? y1 : y1 + 22.5f, 0x445566);
                    }
                    // Chains of short lines in one colour, as a Bezier link is
                    // drawn, some of them along a row or a column or of no
                    // length.
                    for (int chain = 0; chain < 6; ++chain) {
                        float x = v(6000), y = v(4500);
                        s.setCurrentX(x);
                        s.setCurrentY(y);
                        for (int k = 0; k < 40; ++k) {
                            const int step = int(rng() % 4);
                            const float nx = step == 1 ? x : x + float(int(rng() % 200) - 100);
                            const float ny = step == 2 ? y : y + float(int(rng() % 200) - 100);
                            s.DLine(s.CurrentX(), s.CurrentY(), nx, ny, 0x3366 * (chain + 1));
                            x = nx;
                            y = ny;
                        }
                    }
                    // Stacked rows, as the drop shadow draws them: runs of one
                    // colour and extent, rows half a pixel apart, a colour
                    // change and a different extent in between.
                    for (int i = 0; i < 90; ++i) {
                        const float y = 300 + 7.5f * float(i);
                        const float x1 = i % 30 < 3 ? 615 : 600;
                        const int32_t colour = i < 60 ? 0x505050 : 0x909090;
                        s.DLine(x1, y, 2400 - x1, y, colour);
                        if (i == 45)
                            s.DLine(900, 250, 900, 1200, 0xFF00);
                    }
                };
                draw(a);
                rf::render::WithPageBatch(b, draw);
                EXPECT_EQ(direct, batched);
                // The batch hands the position back to the page surface.
                EXPECT_EQ(a.CurrentX(), b.CurrentX());
                EXPECT_EQ(a.CurrentY(), b.CurrentY());
            }
        }
    }
}

TEST(PageBatchTest, OnlyOverAPageThatCanBeDrawnOn)
{
    RecordingSurface rec;
    EXPECT_EQ(rf::render::PageBatch::Open(rec), nullptr);
    QImage img = Page();
    rf::clsCont cont(&img);
    {
        QPainter busy(&img);
        EXPECT_EQ(rf::render::PageBatch::Open(cont), nullptr);
    }
    auto batch = rf::render::PageBatch::Open(cont);
    ASSERT_NE(batch, nullptr);
    // No batch over a batch.
    EXPECT_EQ(rf::render::PageBatch::Open(*batch), nullptr);
    batch->setDrawWidth(4);
    batch.reset();
    EXPECT_EQ(cont.DrawWidth(), 4);
}

// ---- one diagram in every style ------------------------------------------

// A small diagram on a page of its own: a root with three children, one of
// them with a child of its own, in the given style, with the shadow, line
// and arrowhead stages and the box shapes painted over them as the boxes
// would.
rf::Document SampleDiagram(int tipo)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.TipoLinea = tipo;
    doc.Flechas = tipo <= 1;
    doc.ColorLinea = 0x804000;
    doc.ColorFlechas = 0x804000;
    doc.GrosorLinea = 2;
    doc.dibujarborde = true;
    doc.ASHOpacity = 90;
    struct B
    {
        float l, t;
        int shape;
        int32_t colour;
    } boxes[] = {
        {2250, 300, 1, 0x9AE3FC},
        {300, 1800, 0, 0xC8F0C8},
        {2250, 2100, 2, 0xF0D2B4},
        {4350, 1800, 3, 0xD2D2F5},
        {4350, 3150, 0, 0xE6E6E6},
    };
    doc.MutableBox(0).Shape = 0;
    for (size_t i = 1; i < std::size(boxes); ++i)
        doc.AddBoxFromBox0();
    for (size_t i = 0; i < std::size(boxes); ++i) {
        rf::BoxData &b = doc.MutableBox(int(i));
        b.Left = boxes[i].l;
        b.Top = boxes[i].t;
        b.Width = 1500;
        b.Height = 600;
        b.Shape = qint16(boxes[i].shape);
        b.BackColor = boxes[i].colour;
    }
    doc.SetLista({"0,1", "0,2", "0,3", "3,4"});
    doc.SetContSize(6300, 4050);
    return doc;
}

QImage Diagram(int tipo)
{
    rf::Document doc = SampleDiagram(tipo);
    rf::render::PageImage page(doc, 0xFFFFFF);
    rf::clsCont surface(&page.Image());
    surface.setUseGDIP(true);
    rf::render::RedrawHooks hooks;
    rf::render::RedibujarSombras(doc, surface, hooks);
    rf::render::RedibujarLineas(doc, surface, hooks);
    rf::render::RedibujarFlechas(doc, surface, hooks);
    for (int i = 0; i <= doc.UBound(); ++i) {
        const rf::BoxData &b = doc.Box(i);
        rf::render::DibujarForma(doc, surface, b.Shape, b.BackColor, b.Left, b.Top, b.Width, b.Height);
    }
    rf::render::RedibujarBorde(doc, surface);
    return page.Image().copy();
}

TEST(LinesPictureTest, NineStylesDrawNineDifferentDiagrams)
{
    const char *names[] = {"0 direct", "1 trunk", "2 organic straight", "3 organic curved",
                           "4 brace (horizontal)", "5 straight connectors", "6 curved connectors",
                           "7 elbow", "8 brace (vertical)"};
    QImage sheet(3 * 430, 3 * 300, QImage::Format_RGB32);
    sheet.fill(qRgb(160, 160, 160));
    QPainter p(&sheet);
    QSet<QByteArray> seen;
    for (int tipo = 0; tipo <= 8; ++tipo) {
        const QImage d = Diagram(tipo);
        ASSERT_FALSE(d.isNull());
        seen.insert(QByteArray(reinterpret_cast<const char *>(d.constBits()), d.sizeInBytes()));
        const QPoint at((tipo % 3) * 430 + 5, (tipo / 3) * 300 + 25);
        p.drawImage(at, d);
        p.setPen(Qt::black);
        p.drawText(QPoint(at.x(), at.y() - 8), QString::fromLatin1(names[tipo]));
    }
    p.end();
    EXPECT_EQ(seen.size(), 9);
    QTemporaryDir shots;
    EXPECT_TRUE(sheet.save(shots.filePath(QStringLiteral("styles.png"))));
}


// Every style, arrowheads and shadow kind gives the page the same pixels
// whether the stage draws through a batch or call by call. The drop
// shadow's rows are never anti-aliased: with anti-aliasing on, the batch
// draws them as the page does with it off.
TEST(PageBatchTest, StagesDrawTheSamePixelsBatchedOrNot)
{
    for (int aa = 0; aa < 2; ++aa) {
        for (int tipo = 0; tipo <= 8; ++tipo) {
            for (int width : {1, 3}) {
                SCOPED_TRACE(QStringLiteral("aa %1 style %2 width %3").arg(aa).arg(tipo).arg(width).toStdString());
                rf::Document doc = SampleDiagram(tipo);
                doc.Flechas = true;
                doc.RellenarFlechas = tipo % 2 == 0;
                doc.GrosorLinea = width;
                doc.EstiloLinea = tipo % 5;
                doc.TipoSombra = tipo % 3;
                rf::render::PageImage a(doc, 0xFFFFFF), b(doc, 0xFFFFFF);
                rf::clsCont direct(&a.Image()), batched(&b.Image());
                direct.setUseGDIP(aa != 0);
                batched.setUseGDIP(aa != 0);
                Forward forward(direct);
                rf::render::RedrawHooks hooks;
                direct.setUseGDIP(aa != 0 && doc.TipoSombra != 1);
                rf::render::RedibujarSombras(doc, forward, hooks);
                direct.setUseGDIP(aa != 0);
                rf::render::RedibujarSombras(doc, batched, hooks);
                for (rf::clsSurface *s : {static_cast<rf::clsSurface *>(&forward), static_cast<rf::clsSurface *>(&batched)}) {
                    rf::render::RedibujarLineas(doc, *s, hooks);
                    rf::render::RedibujarFlechas(doc, *s, hooks);
                }
                EXPECT_TRUE(batched.UseGDIP() == (aa != 0));
                EXPECT_EQ(a.Image(), b.Image());
                EXPECT_EQ(direct.DrawWidth(), batched.DrawWidth());
                EXPECT_EQ(direct.DrawStyle(), batched.DrawStyle());
            }
        }
    }
}

} // namespace
