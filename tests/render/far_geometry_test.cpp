// Geometry far off the page, or no number at all: boxes at -4e10 twips, NaN,
// the infinities and the largest single go through every stage of the full
// redraw (every shape, all nine line styles, arrows, borders, both shadow
// kinds) on the screen surface, anti-aliased and on the printer surface,
// and the boxes on the page are still drawn. The redraw stays defined (the
// sanitized build runs these as well): an ellipse at -4e10 twips once
// overflowed the integers of its rectangle.
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "graphics/raster.h"
#include "model/document.h"
#include "render/redraw.h"
#include "tests/support/own_program_folder.h"
#include "tests/support/plain_page.h"
#include "tests/support/redraw_hooks.h"
#include "tests/support/scripted_messages.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rf::Document;
using namespace rf::render;

namespace {

// The settings file of these tests lives in a folder of their own.
[[maybe_unused]] ::testing::Environment *const g_ownProgramFolder =
    ::testing::AddGlobalTestEnvironment(new rf::test::OwnProgramFolder);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

// Box 0 on the page; boxes 1 to 4 (shapes 0 to 3) at `far` in the
// given coordinate, each linked from box 0 and to the next one.
Document FarDocument(float far, int which)
{
    Document doc = rf::test::PlainPageDocument();
    doc.SetContSize(3000, 2250);
    rf::BoxData &b0 = doc.MutableBox(0);
    b0.Left = 300;
    b0.Top = 300;
    b0.Width = 900;
    b0.Height = 600;
    b0.BackColor = 0x0000FF;
    b0.TRANSPARENT = false;
    for (int shape = 0; shape < 4; ++shape) {
        const int i = doc.AddBoxFromBox0();
        rf::BoxData &b = doc.MutableBox(i);
        b.Visible = true;
        b.Shape = qint16(shape);
        b.Left = 1500;
        b.Top = 1200;
        b.Width = 600;
        b.Height = 450;
        switch (which) {
        case 0: b.Left = far; break;
        case 1: b.Top = far; break;
        case 2: b.Width = far; break;
        case 3: b.Height = far; break;
        default: b.Left = b.Top = b.Width = b.Height = far; break;
        }
        doc.Ligar(0, i);
        if (i > 1)
            doc.Ligar(i - 1, i);
    }
    doc.Flechas = true;
    doc.dibujarborde = true;
    doc.DoSh = true;
    return doc;
}

enum class Kind { Screen, Smooth, Printer };

// The redraw on a small page that never grows; the page afterwards.
QImage Drawn(Document &doc, Kind kind)
{
    QImage page(200, 150, QImage::Format_RGB32);
    page.fill(Qt::white);
    RedrawHooks hooks;
    hooks.OnCls = [&page] { page.fill(Qt::white); };
    hooks.OnSetPageBackColor = [&page](int32_t c) { page.fill(rf::OleColorToQColor(c)); };
    switch (kind) {
    case Kind::Screen: {
        rf::clsCont s(&page, rf::DecidedGDIP{false});
        RedibujarTodo(doc, s, hooks);
        break;
    }
    case Kind::Smooth: {
        rf::clsCont s(&page, rf::DecidedGDIP{true});
        RedibujarTodo(doc, s, hooks);
        break;
    }
    case Kind::Printer: {
        rf::clsPrint s(&page, QSizeF(200 * 15, 150 * 15));
        RedibujarTodo(doc, s, hooks, true, rf::kRedrawForPrint);
        break;
    }
    }
    return page;
}

} // namespace

// The pixels around box 0 that are not white (its border and shadow).
// Nothing the redraw draws for the other boxes paints white, so every one
// of them stays drawn whatever crosses them.
QList<QPoint> BorderPixels(const QImage &page)
{
    QList<QPoint> out;
    for (int y = 8; y < 76; ++y)
        for (int x = 8; x < 96; ++x)
            if (page.pixelColor(x, y) != QColor(Qt::white))
                out << QPoint(x, y);
    return out;
}

TEST(FarGeometry, EveryStageDrawsTheBoxesOnThePageWhateverTheOthersHold)
{
    auto messages = std::make_shared<rf::ScriptedMessages>();
    rf::ScopedMessageHandler guard(messages);
    // Box 0's border and shadow, drawn with nothing else on the page, by
    // surface and shadow kind.
    QList<QPoint> border[3][2];
    for (const Kind kind : {Kind::Screen, Kind::Smooth, Kind::Printer}) {
        for (int shadow = 0; shadow < 2; ++shadow) {
            Document alone = FarDocument(0, 0);
            alone.RemoveAllButBox0();
            alone.TipoSombra = 1 + shadow;
            border[int(kind)][shadow] = BorderPixels(Drawn(alone, kind));
            // (The printer's redraw draws no border; with drop shadows its
            // page shows nothing of box 0.)
            if (kind != Kind::Printer || shadow == 1) {
                ASSERT_FALSE(border[int(kind)][shadow].isEmpty()) << int(kind);
            }
        }
    }
    const float values[] = {-4.0e10f, 4.0e10f, kNaN, kInf, -kInf, kMax, -kMax, 3.0e9f};
    // Each case takes the next line style and shadow kind, so that all nine
    // styles and both kinds meet every value and every surface.
    int turn = 0;
    for (const float far : values) {
        for (int which = 0; which < 5; ++which) {
            for (const Kind kind : {Kind::Screen, Kind::Smooth, Kind::Printer}) {
                Document doc = FarDocument(far, which);
                const int shadow = turn % 2;
                doc.TipoSombra = 1 + shadow;
                doc.TipoLinea = (turn / 3) % 9;
                ++turn;
                SCOPED_TRACE(testing::Message() << "value " << far << ", field " << which << ", surface " << int(kind)
                                                << ", shadow " << doc.TipoSombra << ", line " << doc.TipoLinea);
                const QImage page = Drawn(doc, kind);
                // Box 0's border and shadow are drawn as they are alone.
                for (const QPoint &p : border[int(kind)][shadow])
                    EXPECT_NE(page.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
            }
        }
    }
}

// The page's gradient preset as a document may hold it: any number that
// names no preset paints none, and the boxes are drawn as with none.
TEST(FarGeometry, AGradientNumberNamingNoPresetPaintsNone)
{
    Document plain = FarDocument(0, 0);
    plain.SelGradient = -1;
    const QImage none = Drawn(plain, Kind::Screen);
    const double values[] = {5.8e198, -5.8e198, 1.0e10, 2147483648.0, 65536.0, 0.5,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        Document doc = FarDocument(0, 0);
        doc.SelGradient = v;
        EXPECT_EQ(Drawn(doc, Kind::Screen), none) << v;
    }
}

// The surfaces' own members, as plug-ins and the stages call them: far
// figures are drawn as far as they reach the page, figures with no number
// are left out, and arcs of any angle end at once.
TEST(FarGeometry, SurfaceMembersTakeAnyNumber)
{
    QImage page(100, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    rf::clsCont s(&page, rf::DecidedGDIP{false});
    s.setFillStyle(rf::kFillSolid);
    s.setFillColor(0x00FF00);
    const float values[] = {-4.0e10f, 4.0e10f, kNaN, kInf, -kInf, kMax, -kMax};
    for (const float v : values) {
        s.DCircle(v, 600, 300, 0);
        s.DCircle(600, v, 300, 0, std::nullopt, std::nullopt, 0.5);
        s.DCircle(600, 600, v, 0);
        s.DCircle(600, 600, 300, 0, 0.5, double(v));
        s.DCircle(600, 600, 300, 0, double(v), 1.0);
        s.DCircle(600, 600, 300, 0, std::nullopt, std::nullopt, double(v));
        s.DLine(v, 0, 600, 600, 0);
        s.DLine(0, 0, v, v, 0, QStringLiteral("B"));
        s.DLine(0, v, 600, 600, 0, QStringLiteral("BF"));
    }
    // Huge but finite angles: one arc each, no loop over the angle's size.
    s.DCircle(600, 600, 300, 0, 1.0e300, -1.0e300);
    // A far line that crosses the page is drawn where it crosses.
    page.fill(Qt::white);
    s.DLine(-4.0e10f, 600, 4.0e10f, 600, 0);
    EXPECT_EQ(page.pixelColor(50, 40), QColor(Qt::black));
    // A circle with a far centre whose edge crosses the page is not drawn
    // where it does not reach.
    page.fill(Qt::white);
    s.DCircle(-4.0e10f, 600, 300, 0);
    EXPECT_EQ(page.pixelColor(50, 40), QColor(Qt::white));
}
