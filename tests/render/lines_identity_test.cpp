// The line, arrowhead and shadow stages on the screen page draw exactly the
// pixels that drawing every call on its own gives: a varied diagram (links
// in every direction, crossing and overlapping, boxes at the page's edges
// and off the page, several pen widths and colours) in every line style,
// with anti-aliasing off and on, with and without arrowheads, small and
// big enough for the page to be drawn in bands on several threads.
//
// The reference draws call by call on a fresh painter each time: the
// anti-aliased lines and polygons with the painter calls written out below
// (round pen of the surface's width, points at pixel centres; polygons
// filled without a pen, odd-even), everything else through the screen
// surface's own members.
#include "render/lines.h"
#include "platform/bands.h"
#include "render/page_pieces.h"

#include "model/document.h"
#include "graphics/cont.h"
#include "graphics/raster.h"
#include "render/arrows.h"
#include "render/redraw.h"
#include "render/shadows.h"
#include "render/stages.h"
#include "tests/support/forward_surface.h"
#include "tests/support/redraw_hooks.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <random>

namespace {

// The screen surface with anti-aliased lines and polygons drawn by the
// reference calls, one painter per call.
class Reference : public rf::clsCont
{
public:
    using rf::clsCont::clsCont;

    void DLine(float x1, float y1, float x2, float y2, int32_t c, const QString &s = QString()) override
    {
        if (!s.isEmpty() || !UseGDIP()) {
            rf::clsCont::DLine(x1, y1, x2, y2, c, s);
            return;
        }
        QPainter p(DestObject());
        const uint32_t b = uint32_t(c);
        QPen pen(QColor(int(b & 0xFF), int((b >> 8) & 0xFF), int((b >> 16) & 0xFF)));
        pen.setWidthF(DrawWidth());
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const float tx = ScaleWidth() / float(DestObject()->width());
        const float ty = ScaleHeight() / float(DestObject()->height());
        const QPointF half(0.5, 0.5);
        p.drawLine(QPointF(x1 / tx, y1 / ty) + half, QPointF(x2 / tx, y2 / ty) + half);
        setCurrentX(x2);
        setCurrentY(y2);
    }

    void DPolygon(std::vector<int32_t> &pts, int32_t n, int32_t c) override
    {
        if (!UseGDIP()) {
            rf::clsCont::DPolygon(pts, n, c);
            return;
        }
        n = std::clamp<int32_t>(n, 0, int32_t(pts.size() / 2));
        if (n < 3)
            return;
        QPolygonF poly;
        for (int32_t i = 0; i < n; ++i)
            poly << QPointF(pts[size_t(2 * i)] + 0.5, pts[size_t(2 * i + 1)] + 0.5);
        QPainter p(DestObject());
        const uint32_t b = uint32_t(c);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(int(b & 0xFF), int((b >> 8) & 0xFF), int((b >> 16) & 0xFF)));
        p.drawPolygon(poly, Qt::OddEvenFill);
    }
};


// `count` boxes of assorted sizes and shapes on a page of pageW x pageH
// twips: most of them on the page, some touching or crossing its edges and
// some wholly off it; links from random parents to random children (every
// direction, duplicates and crossings included), plus a few that do not
// name a box.
rf::Document Diagram(int count, int links, float pageW, float pageH, unsigned seed)
{
    std::mt19937 rng(seed);
    auto uni = [&](double lo, double hi) { return lo + (hi - lo) * double(rng() % 100000) / 100000.0; };
    rf::Document doc;
    doc.ResetDefault();
    doc.MutableBox(0).Shape = 0;
    for (int i = 1; i < count; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < count; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Width = float(std::round(uni(300, 2400)));
        b.Height = float(std::round(uni(200, 1200)));
        switch (i % 9) {
        case 0: b.Left = -b.Width / 2; b.Top = float(std::round(uni(0, pageH))); break;   // across the left edge
        case 1: b.Left = float(std::round(uni(0, pageW))); b.Top = pageH - b.Height / 3; break;   // across the bottom
        case 2: b.Left = pageW + 600; b.Top = float(std::round(uni(-900, pageH))); break;   // off the page
        case 3: b.Left = float(std::round(uni(-3000, -b.Width - 100))); b.Top = -b.Height - 200; break;
        default:
            b.Left = float(std::round(uni(0, pageW - b.Width)));
            b.Top = float(std::round(uni(0, pageH - b.Height)));
            break;
        }
        // Some positions between whole pixels and on their halves.
        if (i % 5 == 1)
            b.Left += 7.5f;
        if (i % 7 == 2)
            b.Top += 4;
        b.Shape = qint16(i % 4);
        b.BackColor = int32_t(rng() & 0xFFFFFF);
        b.Visible = true;
    }
    QStringList lista;
    for (int i = 0; i < links; ++i) {
        const int p = int(rng() % unsigned(count));
        int c = int(rng() % unsigned(count));
        if (c == p)
            c = (c + 1) % count;
        lista << QStringLiteral("%1,%2").arg(p).arg(c);
    }
    lista << QStringLiteral("%1,0").arg(count + 3) << QStringLiteral("x,1");
    doc.SetLista(lista);
    doc.SetContSize(pageW, pageH);
    return doc;
}

struct Variant
{
    int width;
    int dash;
    bool byBox;
    int which;
};

// Draws the shadow, line and arrowhead stages on a page through the screen
// surface (batched) and through the reference, and compares the pictures.
void ExpectSameAsReference(rf::Document &doc, bool aa)
{
    rf::render::PageImage a(doc, 0xFFFFFF), b(doc, 0xFFFFFF);
    Reference reference(&a.Image());
    rf::clsCont page(&b.Image());
    Forward forward(reference);
    rf::render::RedrawHooks hooks;
    // The drop shadow's rows are drawn without anti-aliasing on the page.
    reference.setUseGDIP(aa && doc.TipoSombra != 1);
    page.setUseGDIP(aa);
    rf::render::RedibujarSombras(doc, forward, hooks);
    rf::render::RedibujarSombras(doc, page, hooks);
    reference.setUseGDIP(aa);
    for (rf::clsSurface *s : {static_cast<rf::clsSurface *>(&forward), static_cast<rf::clsSurface *>(&page)}) {
        rf::render::RedibujarLineas(doc, *s, hooks);
        rf::render::RedibujarFlechas(doc, *s, hooks);
    }
    ASSERT_EQ(a.Image().size(), b.Image().size());
    if (a.Image() != b.Image()) {
        int differ = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < a.Image().height(); ++y) {
            for (int x = 0; x < a.Image().width(); ++x) {
                if (a.Image().pixel(x, y) != b.Image().pixel(x, y)) {
                    if (differ++ == 0)
                        first = QPoint(x, y);
                }
            }
        }
        ADD_FAILURE() << differ << " pixels differ, the first at (" << first.x() << ", " << first.y() << ")";
    }
    EXPECT_EQ(reference.DrawWidth(), page.DrawWidth());
    EXPECT_EQ(reference.CurrentX(), page.CurrentX());
    EXPECT_EQ(reference.CurrentY(), page.CurrentY());
}

TEST(LinesIdentityTest, EveryStyleWidthAndColourAsDrawnCallByCall)
{
    const Variant variants[] = {{1, 0, false, 0}, {2, 1, true, 0}, {3, 0, true, 1}, {6, 3, false, 0}};
    for (int tipo = 0; tipo <= 8; ++tipo) {
        for (const Variant &v : variants) {
            for (int aa = 0; aa < 2; ++aa) {
                for (int arrows = 0; arrows < 3; ++arrows) {
                    SCOPED_TRACE(QStringLiteral("style %1 width %2 aa %3 arrows %4")
                                     .arg(tipo).arg(v.width).arg(aa).arg(arrows).toStdString());
                    rf::Document doc = Diagram(24, 40, 7200, 5400, unsigned(tipo * 31 + v.width));
                    doc.TipoLinea = tipo;
                    doc.GrosorLinea = v.width;
                    doc.EstiloLinea = v.dash;
                    doc.ColorLinea = 0x2060A0 + tipo;
                    doc.ColorFlechas = 0x802000;
                    doc.UsarColorCuadro = v.byBox;
                    doc.UsarQueCuadro = v.which;
                    doc.Flechas = arrows != 0;
                    doc.RellenarFlechas = arrows == 2;
                    doc.CalidadLineasOrganicas = tipo % 2 ? 50 : 17;
                    doc.DoSh = tipo % 3 != 2;
                    doc.TipoSombra = tipo % 2;
                    ExpectSameAsReference(doc, aa != 0);
                }
            }
        }
    }
}

// Many links on a big page: enough pieces for the page to be drawn in
// bands, lines crossing the bands' edges in every direction.
TEST(LinesIdentityTest, BigDiagramsAsDrawnCallByCall)
{
    for (int tipo = 0; tipo <= 8; ++tipo) {
        for (int width : {1, 3}) {
            for (int aa = 1; aa < 2; ++aa) {
                SCOPED_TRACE(QStringLiteral("style %1 width %2 aa %3").arg(tipo).arg(width).arg(aa).toStdString());
                rf::Document doc = Diagram(200, 450, 27000, 21000, unsigned(100 + tipo * 7 + width));
                doc.TipoLinea = tipo;
                doc.GrosorLinea = width;
                doc.UsarColorCuadro = width == 2;
                doc.Flechas = tipo <= 1;
                doc.RellenarFlechas = width != 3;
                doc.DoSh = false;
                ExpectSameAsReference(doc, aa != 0);
            }
        }
    }
}

} // namespace

namespace {

// ---- the pieces drawn in bands ------------------------------------------

// Random anti-aliased lines (short chains, long ones in every direction,
// rows and columns, points on and between pixels, some far off the page
// and through it), polygons and boxes, in several colours and pen widths.
rf::render::PagePieces RandomPieces(unsigned seed, int w, int h)
{
    std::mt19937 rng(seed);
    auto coord = [&](int n) { return float(int(rng() % unsigned(n + 80)) - 40) + float(rng() % 4) * 0.25f; };
    rf::render::PagePieces pieces;
    const int widths[] = {1, 1, 1, 2, 3, 5, 9};
    for (int i = 0; i < 600; ++i) {
        const int32_t colour = int32_t(rng() & 0xFFFFFF);
        const int width = widths[rng() % std::size(widths)];
        switch (i % 10) {
        case 0: case 1: case 2: {
            // A chain of short lines, as a curve is drawn.
            float x = coord(w), y = coord(h);
            for (int k = 0; k < 12; ++k) {
                const float nx = x + float(int(rng() % 13) - 6), ny = y + float(int(rng() % 13) - 6);
                pieces.Line(x, y, nx, ny, colour, width);
                x = nx;
                y = ny;
            }
            break;
        }
        case 3: pieces.Line(coord(w), coord(h), coord(w), coord(h), colour, width); break;
        case 4: {
            const float y = coord(h);
            pieces.Line(coord(w), y, coord(w), y, colour, width);
            break;
        }
        case 5: {
            const float x = coord(w);
            pieces.Line(x, coord(h), x, coord(h), colour, width);
            break;
        }
        case 6: pieces.Line(-700.5f, coord(h), 1100, coord(h) + 300, colour, std::min(width, 3)); break;
        case 7: {
            std::vector<int32_t> pts;
            const int n = 3 + int(rng() % 5);
            const int cx = int(coord(w)), cy = int(coord(h));
            for (int k = 0; k < n; ++k) {
                pts.push_back(cx + int(rng() % 61) - 30);
                pts.push_back(cy + int(rng() % 61) - 30);
            }
            pieces.Polygon(pts, n, colour);
            break;
        }
        case 8: {
            const int x = int(coord(w)), y = int(coord(h));
            pieces.Box(QRect(QPoint(x, y), QPoint(x + int(rng() % 40), y + int(rng() % 25))), colour);
            break;
        }
        default: pieces.Line(coord(w), coord(h) - 2000, coord(w), coord(h) + 3000, colour, std::min(width, 2)); break;
        }
    }
    return pieces;
}

// Any number of bands, down to one row each, on any number of threads,
// gives the bytes of one painter drawing every piece in order.
TEST(PagePiecesTest, BandsGiveTheBytesOfOnePainter)
{
    // The band pool, as a window's owner of background work holds it.
    const std::shared_ptr<rf::BandPool> pool = rf::BandPool::Share();
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const rf::render::PagePieces pieces = RandomPieces(seed, 300, 170);
            QImage serial(300, 170, format);
            serial.fill(QColor(250, 245, 230));
            QImage before = serial.copy();
            {
                QPainter p(&serial);
                pieces.Draw(p);
            }
            ASSERT_NE(serial, before);
            for (int bands : {1, 2, 3, 7, 16, 57}) {
                for (int threads : {1, 8}) {
                    SCOPED_TRACE(QStringLiteral("format %1 seed %2 bands %3 threads %4")
                                     .arg(int(format)).arg(seed).arg(bands).arg(threads).toStdString());
                    QImage banded = before.copy();
                    // As on the page: the page's own painter stays open.
                    QPainter idle(&banded);
                    ASSERT_TRUE(pieces.DrawInBands(banded, bands, threads));
                    idle.end();
                    EXPECT_EQ(banded, serial);
                }
            }
        }
    }
}

// A page the band painters would not reach as the page's painter does is
// left to the caller.
TEST(PagePiecesTest, OnlyPagesOfThirtyTwoBitsAtOneToOne)
{
    rf::render::PagePieces pieces;
    pieces.Line(1, 1, 50, 40, 0xFF, 1);
    QImage indexed(60, 60, QImage::Format_Indexed8);
    EXPECT_FALSE(pieces.DrawInBands(indexed, 4, 2));
    QImage hidpi(60, 60, QImage::Format_RGB32);
    hidpi.fill(Qt::white);
    hidpi.setDevicePixelRatio(2);
    const QImage before = hidpi.copy();
    EXPECT_FALSE(pieces.DrawInBands(hidpi, 4, 2));
    EXPECT_EQ(hidpi, before);
}

} // namespace
