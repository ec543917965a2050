// Drawing the page again only where it changed (render/kept_page.h): after
// every edit the page, and what its grid dots cover, are those a redraw of
// the whole page gives, pixel for pixel; what each box and link draws lies
// within the reach the record gives it; and the parts of the alpha shadows
// left out under the boxes' shapes change nothing.
#include "graphics/cont.h"
#include "graphics/surface.h"
#include "model/document.h"
#include "platform/bands.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/kept_page.h"
#include "render/redraw.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "tests/support/own_program_folder.h"
#include "tests/support/plain_page.h"
#include "tests/support/png_bytes.h"
#include "tests/support/redraw_hooks.h"
#include "tests/support/scripted_messages.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

using rf::BoxData;
using rf::BoxProp;
using rf::Document;
using namespace rf::render;

namespace {

[[maybe_unused]] ::testing::Environment *const g_ownProgramFolder =
    ::testing::AddGlobalTestEnvironment(new rf::test::OwnProgramFolder);

// A page drawn as the window draws it: each box paints its shape (and
// border) on the page at its turn, as its face does when it repaints; what
// the last redraw drew from is kept when `keep`.
class DrawnPage : public RedrawHooks
{
public:
    DrawnPage(Document &d, bool keep, bool promiseShapes = true)
        : m_doc(d), m_page(d, 0xE0E0E0), m_cont(&m_page.Image()), m_promise(promiseShapes)
    {
        OnCls = [this] { m_page.Cls(); };
        OnSetPageBackColor = [this](int32_t c) { m_page.setBackColor(c); };
        OnFitPage = [this] { m_page.Fit(); };
        if (keep)
            m_kept = std::make_unique<KeptPage>();
        m_painter.owner = this;
        m_doc.AddObserver(&m_painter);
    }
    ~DrawnPage() override { m_doc.RemoveObserver(&m_painter); }
    DrawnPage(const DrawnPage &) = delete;
    DrawnPage &operator=(const DrawnPage &) = delete;

    void Redraw(int numOpt = 0)
    {
        m_redrawing = true;
        rf::TellNotices(RedibujarTodo(m_doc, m_cont, *this, false, numOpt, false));
        m_redrawing = false;
    }
    const QImage &Image() { return m_page.Image(); }
    rf::clsCont &Surface() { return m_cont; }
    // What the grid dots cover, put back over a picture of the page's size.
    QImage UnderDots()
    {
        QImage under(m_page.Image().size(), QImage::Format_RGB32);
        under.fill(qRgb(1, 2, 3));
        m_dots.PutBack(under, QPoint(0, 0));
        return under;
    }
    bool DrewInPart() const { return m_kept && m_kept->LastInPart(); }

    KeptPage *Kept() override { return m_kept.get(); }
    int32_t PageBackColor() override { return m_page.BackColor(); }
    void FillPageWithin(const QRegion &region) override
    {
        QPainter p(&m_page.Image());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : region)
            p.fillRect(r, rf::OleColorToQColor(m_page.BackColor()));
    }
    bool BoxesPaintShapes() const override { return m_promise; }
    GridDotsUnder *PageGridDots() override { return &m_dots; }
    // What the next redraws draw first, the rest owed (empty: all).
    void SetFirst(const QRect &first) { m_first = first; }
    QRect DrawFirst(int, bool, bool) override { return m_first; }

private:
    struct ShapePainter : rf::DocumentObserver
    {
        DrawnPage *owner = nullptr;
        void BoxPropertyChanged(int i, BoxProp prop) override
        {
            if (rf::BoxPropRepaints(prop))
                owner->PaintShape(i);
        }
        void BoxUpdateRequested(int i) override { owner->PaintShape(i); }
    };
    void PaintShape(int i)
    {
        if (!m_redrawing)
            return;
        const BoxData &b = m_doc.Box(i);
        if (!b.LetUpdate)
            return;
        if (!b.TRANSPARENT && b.BackStyle == 1 && !b.UsePicture) {
            DibujarFormaCuadro(m_doc, m_cont, i);
            RedibujarBordeCuadro(m_doc, m_cont, i);
        }
        // The face copies the page under the box at its turn; a plain
        // opaque rectangle's shows its fill alone.
        if (m_faces) {
            const QRect under(rf::CInt(b.Left / 15), rf::CInt(b.Top / 15), rf::CInt(b.Width / 15),
                              rf::CInt(b.Height / 15));
            if (!b.TRANSPARENT && b.BackStyle != 0 && b.Shape <= 0 && !b.UsePicture) {
                QImage fill(under.size(), QImage::Format_RGB32);
                fill.fill(rf::OleColorToQColor(b.BackColor));
                (*m_faces)[i] = fill;
            } else {
                (*m_faces)[i] = m_page.Image().copy(under);
            }
        }
    }

public:
    // The page under each box as its turn left it, from here on.
    void KeepFaces() { m_faces = std::make_unique<std::map<int, QImage>>(); }
    const std::map<int, QImage> &Faces() const { return *m_faces; }

private:
    std::unique_ptr<std::map<int, QImage>> m_faces;

    Document &m_doc;
    PageImage m_page;
    rf::clsCont m_cont;
    std::unique_ptr<KeptPage> m_kept;
    GridDotsUnder m_dots;
    ShapePainter m_painter;
    bool m_promise;
    bool m_redrawing = false;
    QRect m_first;
};

// The page's settings of one kind of busy page.
struct PageKind
{
    const char *what;
    std::function<void(Document &)> set;
    bool smooth = false;  // anti-aliased lines ("usegdip")
};

std::vector<PageKind> Kinds()
{
    return {
        {"alpha shadows, direct lines with arrowheads, grid and paper limits",
         [](Document &d) {
             d.DoSh = true;
             d.TipoSombra = 2;
             d.TipoLinea = 0;
             d.Flechas = true;
             d.Grid = true;
             d.GridP = true;
             d.GridX = 105;
             d.GridY = 90;
             d.dibujarlimites = true;
             d.AnchoPapel = QStringLiteral("300");
             d.AltoPapel = QStringLiteral("200");
         }},
        {"alpha shadows far off and blurred, organic curves, gradient",
         [](Document &d) {
             d.DoSh = true;
             d.TipoSombra = 2;
             d.ASHOffsetX = -9;
             d.ASHOffsetY = 14;
             d.ASHBlur = 7;
             d.ASHColor = 0x804020;
             d.TipoLinea = 3;
             d.Ancho2Linea = 120;
             d.SelGradient = 5;
         },
         true},
        {"stepped shadows, elbows, double borders, white page",
         [](Document &d) {
             d.DoSh = true;
             d.TipoSombra = 0;
             d.ShProf = 200;
             d.ShDesX = -30;
             d.ShDesY = 45;
             d.TipoLinea = 7;
             d.PAnchura = 40;
             d.dibujarborde = true;
             d.estiloborde = 3;
             d.grosorborde = 2;
             d.FondoTipo = 99;
         }},
        {"drop shadows, trunks with arrowheads, raised borders, the page's own colour",
         [](Document &d) {
             d.DoSh = true;
             d.TipoSombra = 1;
             d.ShDesX = 30;
             d.ShDesY = 90;
             d.TipoLinea = 1;
             d.Flechas = true;
             d.AlturaFlechas = 300;
             d.dibujarborde = true;
             d.estiloborde = 1;
             d.FondoTipo = 2;
             d.Grid = true;
             d.GridP = true;
             d.GridX = 150;
             d.GridY = 150;
         }},
        {"no shadows, curved connectors, wide plain borders, wide lines",
         [](Document &d) {
             d.DoSh = false;
             d.TipoLinea = 6;
             d.GrosorLinea = 4;
             d.dibujarborde = true;
             d.estiloborde = 0;
             d.grosorborde = 4;
         },
         true},
    };
}

QImage Photo(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 11 + seed) % 256, (x * y) % 256));
    return img;
}

// A document of `count` boxes of every shape in rows, each linked to the
// one above it (the first row to its left neighbour), pictures in some, a
// see-through one and a keyed picture, in `kind`'s settings.
Document BusyDocument(const PageKind &kind, int count, int gap = 450)
{
    Document doc = rf::test::PlainPageDocument();
    doc.fondocolor = 0xE0F0FF;
    doc.TransImage = true;
    kind.set(doc);
    for (int i = 1; i < count; ++i)
        doc.AddBoxFromBox0();
    constexpr int kColumns = 6;
    for (int i = 0; i < count; ++i) {
        BoxData &b = doc.MutableBox(i);
        b.Left = float(300 + (i % kColumns) * (1500 + gap) + (i % 3) * 7);
        b.Top = float(300 + (i / kColumns) * (400 + gap) + (i % 2) * 8);
        b.Width = float(1500 + (i % 4) * 30);
        b.Height = float(600 + (i % 3) * 45);
        b.Shape = qint16(i % 4);
        b.BackColor = qint32(0x30A0F0 + i * 0x0F0305);
        b.TRANSPARENT = i == 4;
        if (i % 7 == 3) {
            b.PicArray = rf::test::PngBytes(Photo(40 + i, 30, i));
            b.PictureName = i == 10 ? QStringLiteral("icono.gif") : QStringLiteral("foto.png");
            b.UsePicture = true;
        }
    }
    for (int i = 1; i < count; ++i)
        doc.Ligar(i >= kColumns ? i - kColumns : i - 1, i);
    return doc;
}

// A dense page: `columns` x `rows` boxes of 105 x 41 pixels, `stepX` and
// `stepY` twips apart (their faces touching or overlapping their
// neighbours'), the four shapes in turn, each linked to the one above it
// (the first row to its left neighbour), a picture in some and a
// see-through one, in `kind`'s settings.
Document DenseDocument(const PageKind &kind, int columns, int rows, float stepX, float stepY)
{
    Document doc = rf::test::PlainPageDocument();
    doc.fondocolor = 0xE0F0FF;
    kind.set(doc);
    const int count = columns * rows;
    for (int i = 1; i < count; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < count; ++i) {
        BoxData &b = doc.MutableBox(i);
        b.Left = 300 + float(i % columns) * stepX;
        b.Top = 300 + float(i / columns) * stepY;
        b.Width = 1575;
        b.Height = 615;
        b.Shape = qint16(i % 4);
        b.BackColor = qint32(0x30A0F0 + i * 0x0F0305);
        b.TRANSPARENT = i == 9;
        if (i % 23 == 5) {
            b.PicArray = rf::test::PngBytes(Photo(40 + i, 30, i));
            b.PictureName = QStringLiteral("foto.png");
            b.UsePicture = true;
        }
    }
    for (int i = 1; i < count; ++i)
        doc.Ligar(i >= columns ? i - columns : i - 1, i);
    return doc;
}

// One random edit of a box, a link, the boxes' order or their number (no
// box removed, so that every box keeps its index, unless `removes`).
void Edit(Document &doc, std::mt19937 &rng, QString &what, bool removes = true)
{
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const int i = pick(doc.Count());
    const int kind = pick(14);
    if (kind == 12) {
        // LetUpdate told to the observers: the box's record is the same.
        EXPECT_TRUE(doc.SetBoxValue(i, rf::BoxProp::LetUpdate, !doc.Box(i).LetUpdate));
        what = QStringLiteral("box %1 repaints, told").arg(i);
        return;
    }
    if (kind == 13) {
        doc.LetUpdateCuadros(!doc.Box(i).LetUpdate);
        what = QStringLiteral("every box repaints or not");
        return;
    }
    BoxData &b = doc.MutableBox(i);
    switch (kind) {
    case 0:
    case 1:
    case 2:
        // A key's move, a drag's (to any twip), a jump across the page.
        b.Left += float(pick(3) == 0 ? pick(4000) - 2000 : (pick(2) ? 45 : -45) + pick(2) * 7);
        b.Top += float(pick(3) == 0 ? pick(2000) - 1000 : (pick(2) ? 45 : -45));
        b.Left = std::max(0.0f, b.Left);
        b.Top = std::max(0.0f, b.Top);
        what = QStringLiteral("box %1 moved").arg(i);
        break;
    case 3:
        b.Width = float(300 + pick(2500));
        b.Height = float(200 + pick(1200));
        what = QStringLiteral("box %1 resized").arg(i);
        break;
    case 4:
        b.Shape = qint16(pick(4));
        b.BackColor = qint32(pick(0xFFFFFF));
        what = QStringLiteral("box %1 shape and colour").arg(i);
        break;
    case 5:
        b.TRANSPARENT = !b.TRANSPARENT;
        what = QStringLiteral("box %1 see-through").arg(i);
        break;
    case 6:
        b.LetUpdate = !b.LetUpdate;
        what = QStringLiteral("box %1 repaints").arg(i);
        break;
    case 7:
        b.UsePicture = !b.UsePicture;
        if (b.PicArray.isEmpty())
            b.PicArray = rf::test::PngBytes(Photo(30, 20 + i, i));
        what = QStringLiteral("box %1 picture").arg(i);
        break;
    case 8: {
        const int n = doc.AddBoxFromBox0();
        BoxData &nb = doc.MutableBox(n);
        nb.Left = float(pick(9000));
        nb.Top = float(pick(4000));
        nb.Shape = qint16(pick(4));
        doc.Ligar(pick(n), n);
        what = QStringLiteral("box %1 added").arg(n);
        break;
    }
    case 9:
        if (!removes) {
            b.Left += 15;
            what = QStringLiteral("box %1 moved a pixel").arg(i);
        } else if (doc.Count() > 4) {
            doc.RemoveBox(i);
            what = QStringLiteral("box %1 removed").arg(i);
        }
        break;
    case 10:
        if (doc.ListCount() > 0 && pick(2)) {
            doc.RemoveLinkAt(pick(doc.ListCount()));
            what = QStringLiteral("a link removed");
        } else {
            doc.Ligar(pick(doc.Count()), pick(doc.Count()));
            what = QStringLiteral("a link added");
        }
        break;
    case 11:
        // Several boxes at once, as a multiple selection moves.
        for (int k = 0; k < 5; ++k) {
            BoxData &m = doc.MutableBox(pick(doc.Count()));
            m.Left += 45;
        }
        what = QStringLiteral("five boxes moved");
        break;
    }
}

} // namespace

// Random edits of busy pages, each redrawn where it changed: the page and
// what its grid dots cover equal a redraw of the whole page every time,
// and most redraws draw in part.
TEST(KeptPage, EveryEditRedrawnInPartGivesWhatAWholeRedrawGives)
{
    const auto messages = std::make_shared<rf::ScriptedMessages>();
    const rf::ScopedMessageHandler quiet(messages);
    // The shadows blended and the pieces drawn in bands side by side, as
    // the window's band pool draws them.
    const std::shared_ptr<rf::BandPool> pool = rf::BandPool::Share();
    int inPart = 0, redraws = 0;
    // The kinds with the boxes well apart, then packed a few pixels apart
    // (shapes, borders and shadows reaching their neighbours).
    std::vector<std::pair<PageKind, int>> pages;
    for (const PageKind &kind : Kinds())
        pages.emplace_back(kind, 450);
    pages.emplace_back(Kinds()[0], 60);
    pages.emplace_back(Kinds()[2], 75);
    pages.emplace_back(Kinds()[3], 45);
    for (const auto &[kind, gap] : pages) {
        Document doc = BusyDocument(kind, 30, gap);
        DrawnPage kept(doc, true);
        DrawnPage whole(doc, false);
        kept.Surface().setUseGDIP(kind.smooth);
        whole.Surface().setUseGDIP(kind.smooth);
        kept.Redraw();
        std::mt19937 rng(20240611);
        for (int step = 0; step < 80; ++step) {
            QString what;
            Edit(doc, rng, what);
            // Now and then a live drag's redraw, or one without an undo
            // level: they draw the same.
            const int numOpt = step % 9 == 4 ? rf::kRedrawDragLive : step % 9 == 7 ? rf::kRedrawNoUndo : 0;
            kept.Redraw(numOpt);
            whole.Redraw(numOpt);
            ++redraws;
            inPart += kept.DrewInPart() ? 1 : 0;
            ASSERT_EQ(kept.Image().size(), whole.Image().size()) << kind.what << ", " << qPrintable(what);
            ASSERT_TRUE(kept.Image() == whole.Image()) << kind.what << ", step " << step << ": " << qPrintable(what);
            ASSERT_TRUE(kept.UnderDots() == whole.UnderDots()) << kind.what << ", step " << step << ": "
                                                                 << qPrintable(what);
        }
    }
    EXPECT_GT(inPart, redraws / 2);
}

// A dense page (the boxes' faces touching or overlapping their neighbours',
// shadows and borders falling on them, each box linked to the one above
// it): a box moved by a key is drawn again near it only, and the page and
// every face equal a redraw of the whole page.
TEST(KeptPage, ADenseKeyIsDrawnAgainOnlyNearTheBox)
{
    const auto messages = std::make_shared<rf::ScriptedMessages>();
    const rf::ScopedMessageHandler quiet(messages);
    struct Spacing
    {
        const char *what;
        float stepX, stepY;
    };
    const Spacing spacings[] = {
        {"touching, two pixels between the rows", 1575, 645},
        {"a pixel apart", 1590, 630},
        {"overlapping by a pixel", 1560, 600},
    };
    constexpr int kColumns = 16, kRows = 12;
    for (const PageKind &kind : {Kinds()[0], Kinds()[2], Kinds()[3]}) {
        for (const Spacing &sp : spacings) {
            Document doc = DenseDocument(kind, kColumns, kRows, sp.stepX, sp.stepY);
            DrawnPage kept(doc, true);
            DrawnPage whole(doc, false);
            kept.KeepFaces();
            whole.KeepFaces();
            kept.Redraw();
            kept.Redraw();
            const int box = 6 * kColumns + 8;
            for (const float by : {45.0f, -45.0f, 15.0f}) {
                doc.MutableBox(box).Left += by;
                kept.Redraw();
                whole.Redraw();
                const QString what = QStringLiteral("%1, %2, moved by %3")
                                         .arg(QString::fromLatin1(kind.what), QString::fromLatin1(sp.what))
                                         .arg(double(by));
                ASSERT_TRUE(kept.DrewInPart()) << qPrintable(what);
                // The box, its shadow, its links, the faces around it and
                // those of picture boxes next to them: no further than
                // three boxes from it on any side.
                const BoxData &b = doc.Box(box);
                const QRect near(QPoint(int(b.Left / 15) - 3 * 106, int(b.Top / 15) - 3 * 44),
                                 QPoint(int((b.Left + b.Width) / 15) + 3 * 106, int((b.Top + b.Height) / 15) + 3 * 44));
                EXPECT_TRUE(near.contains(kept.Kept()->LastRegion().boundingRect()))
                    << qPrintable(what) << ": drew again " << kept.Kept()->LastRegion().boundingRect().x() << ","
                    << kept.Kept()->LastRegion().boundingRect().y() << " "
                    << kept.Kept()->LastRegion().boundingRect().width() << "x"
                    << kept.Kept()->LastRegion().boundingRect().height();
                ASSERT_TRUE(kept.Image() == whole.Image()) << qPrintable(what);
                ASSERT_TRUE(kept.UnderDots() == whole.UnderDots()) << qPrintable(what);
                for (const auto &[i, face] : whole.Faces())
                    EXPECT_TRUE(kept.Faces().at(i) == face) << qPrintable(what) << ": face " << i;
            }
        }
    }
}

// Random edits of dense pages, each redrawn where it changed: the page,
// what its grid dots cover and every box's face (kept by the boxes the
// redraw gives no turn) equal a redraw of the whole page every time, and
// most redraws draw in part.
TEST(KeptPage, EveryEditOfADensePageRedrawnInPartGivesWhatAWholeRedrawGives)
{
    const auto messages = std::make_shared<rf::ScriptedMessages>();
    const rf::ScopedMessageHandler quiet(messages);
    const std::shared_ptr<rf::BandPool> pool = rf::BandPool::Share();
    int inPart = 0, redraws = 0;
    const std::pair<float, float> steps[] = {{1575, 645}, {1560, 600}};
    for (const PageKind &kind : Kinds()) {
        for (const auto &[stepX, stepY] : steps) {
            Document doc = DenseDocument(kind, 8, 6, stepX, stepY);
            DrawnPage kept(doc, true);
            DrawnPage whole(doc, false);
            kept.Surface().setUseGDIP(kind.smooth);
            whole.Surface().setUseGDIP(kind.smooth);
            kept.KeepFaces();
            whole.KeepFaces();
            kept.Redraw();
            std::mt19937 rng(20261217);
            for (int step = 0; step < 40; ++step) {
                QString what;
                Edit(doc, rng, what, false);
                kept.Redraw();
                whole.Redraw();
                ++redraws;
                inPart += kept.DrewInPart() ? 1 : 0;
                what = QStringLiteral("%1, %2 twips apart, step %3: %4")
                           .arg(QString::fromLatin1(kind.what))
                           .arg(double(stepX))
                           .arg(step)
                           .arg(what);
                ASSERT_EQ(kept.Image().size(), whole.Image().size()) << qPrintable(what);
                ASSERT_TRUE(kept.Image() == whole.Image()) << qPrintable(what);
                ASSERT_TRUE(kept.UnderDots() == whole.UnderDots()) << qPrintable(what);
                for (const auto &[i, face] : whole.Faces())
                    ASSERT_TRUE(kept.Faces().count(i) && kept.Faces().at(i) == face)
                        << qPrintable(what) << ": face " << i;
            }
        }
    }
    EXPECT_GT(inPart, redraws / 2);
}

// The pixels of a region.
double Pixels(const QRegion &region)
{
    double n = 0;
    for (const QRect &r : region)
        n += double(r.width()) * r.height();
    return n;
}

// Every box moved and drawn within a small part of the page first, the rest
// owed; then the rest drawn a square at a time, nearest the owed part's
// first piece, by redraws of the unchanged document (as the window's idle
// time draws it), a box moved and one unlinked among them: once nothing
// is owed the page, what its grid dots cover and every face equal a redraw
// of the whole page, and no square draws much beyond itself but for the
// faces it takes in whole.
TEST(KeptPage, TheRestOfAnEveryBoxEditDrawnInSquaresGivesWhatAWholeRedrawGives)
{
    const auto messages = std::make_shared<rf::ScriptedMessages>();
    const rf::ScopedMessageHandler quiet(messages);
    const std::shared_ptr<rf::BandPool> pool = rf::BandPool::Share();
    for (const PageKind &kind : {Kinds()[0], Kinds()[2], Kinds()[3]}) {
        Document doc = DenseDocument(kind, 16, 12, 1575, 645);
        DrawnPage kept(doc, true);
        DrawnPage whole(doc, false);
        kept.Surface().setUseGDIP(kind.smooth);
        whole.Surface().setUseGDIP(kind.smooth);
        kept.KeepFaces();
        whole.KeepFaces();
        kept.Redraw();
        kept.Redraw();
        for (int round = 0; round < 3; ++round) {
            const QString what = QStringLiteral("%1, round %2").arg(QString::fromLatin1(kind.what)).arg(round);
            // Left and back, so that the page keeps its size.
            for (int i = 0; i < doc.Count(); ++i)
                doc.MutableBox(i).Left += round % 2 == 0 ? -45 : 45;
            kept.SetFirst(QRect(200, 100, 300, 200));
            kept.Redraw();
            ASSERT_TRUE(kept.DrewInPart()) << qPrintable(what);
            ASSERT_FALSE(kept.Kept()->Owed().isEmpty()) << qPrintable(what);
            int squares = 0;
            while (!kept.Kept()->Owed().isEmpty()) {
                ASSERT_LT(++squares, 100) << qPrintable(what) << ": the rest is never all drawn";
                if (squares == 3)
                    doc.MutableBox(5).Top += 30;
                if (squares == 5 && round == 2)
                    doc.DesligarCuadro(7);
                const QRect square(kept.Kept()->Owed().begin()->topLeft(), QSize(256, 256));
                const double owedBefore = Pixels(kept.Kept()->Owed());
                kept.SetFirst(square);
                kept.Redraw(rf::kRedrawNoUndo);
                ASSERT_TRUE(kept.DrewInPart()) << qPrintable(what) << ", square " << squares;
                // The square, and the faces near it taken in whole; all
                // that is left once it is not much more than the square.
                const double drawn = Pixels(kept.Kept()->LastRegion());
                EXPECT_TRUE(owedBefore <= 2 * 256 * 256 || drawn <= 3 * 256 * 256)
                    << qPrintable(what) << ", square " << squares << ": drew " << drawn << " pixels of "
                    << owedBefore;
            }
            whole.Redraw();
            ASSERT_TRUE(kept.Image() == whole.Image()) << qPrintable(what);
            ASSERT_TRUE(kept.UnderDots() == whole.UnderDots()) << qPrintable(what);
            for (const auto &[i, face] : whole.Faces())
                ASSERT_TRUE(kept.Faces().count(i) && kept.Faces().at(i) == face) << qPrintable(what) << ": face " << i;
        }
    }
}

// A redraw with nothing changed draws nothing; one after something drew on
// the page outside a redraw (unknown to the record) draws it all.
TEST(KeptPage, NothingChangedDrawsNothingAndAnUnknownDrawingDrawsAll)
{
    Document doc = BusyDocument(Kinds()[0], 12);
    DrawnPage kept(doc, true);
    // The first redraw leaves the surface's pen as the stages set it: the
    // second starts from another state and draws all too.
    kept.Redraw();
    kept.Redraw();
    const qint64 key = kept.Image().cacheKey();
    kept.Redraw();
    EXPECT_EQ(kept.Image().cacheKey(), key);
    EXPECT_TRUE(kept.DrewInPart());

    kept.Surface().DLine(0, 0, 3000, 2000, 0xFF);
    kept.Redraw();
    EXPECT_FALSE(kept.DrewInPart());
    DrawnPage whole(doc, false);
    whole.Redraw();
    EXPECT_TRUE(kept.Image() == whole.Image());
}

// Drawing told to the record (a box's shape painted outside a redraw) is
// drawn again in part; a change of the settings draws the whole page.
TEST(KeptPage, ToldDrawingIsDrawnAgainInPartAndNewSettingsDrawAll)
{
    Document doc = BusyDocument(Kinds()[0], 12);
    DrawnPage kept(doc, true);
    kept.Redraw();
    kept.Redraw();
    const qint64 before = kept.Image().cacheKey();
    DibujarFormaCuadro(doc, kept.Surface(), 2, 0xFF, 0, 0, 6000, 3000);
    kept.Kept()->PageWritten(before, kept.Image().cacheKey(), QRect(0, 0, 402, 202));
    kept.Redraw();
    EXPECT_TRUE(kept.DrewInPart());
    DrawnPage whole(doc, false);
    whole.Redraw();
    EXPECT_TRUE(kept.Image() == whole.Image());

    doc.ASHBlur = 5;
    kept.Redraw();
    EXPECT_FALSE(kept.DrewInPart());
    whole.Redraw();
    EXPECT_TRUE(kept.Image() == whole.Image());
}

// Box i's drawing (shadow, border, shape, picture) alone, and link k's
// (with its arrowhead), change no pixel outside the reach the record gives
// them, at the extremes of the settings that move them.
TEST(KeptPage, WhatABoxAndALinkDrawLiesWithinTheirReach)
{
    const auto messages = std::make_shared<rf::ScriptedMessages>();
    const rf::ScopedMessageHandler quiet(messages);
    struct Extreme
    {
        const char *what;
        std::function<void(Document &)> set;
    };
    const Extreme extremes[] = {
        {"alpha shadow far up and left",
         [](Document &d) {
             d.TipoSombra = 2;
             d.ASHOffsetX = -40;
             d.ASHOffsetY = -25;
             d.ASHBlur = 64;
         }},
        {"alpha shadow far down and right",
         [](Document &d) {
             d.TipoSombra = 2;
             d.ASHOffsetX = 60;
             d.ASHOffsetY = 45;
             d.ASHBlur = 2;
         }},
        {"deep stepped shadow moved back",
         [](Document &d) {
             d.TipoSombra = 0;
             d.ShProf = 900;
             d.ShDesX = -150;
             d.ShDesY = -90;
         }},
        {"drop shadow with a wide bevel",
         [](Document &d) {
             d.TipoSombra = 1;
             d.ShDesX = -200;
             d.ShDesY = 300;
         }},
        {"double borders, wide",
         [](Document &d) {
             d.dibujarborde = true;
             d.estiloborde = 3;
             d.grosorborde = 6;
         }},
        {"organic straight lines, wide",
         [](Document &d) {
             d.TipoLinea = 2;
             d.Ancho2Linea = 600;
         }},
        {"braces", [](Document &d) { d.TipoLinea = 8; }},
        {"straight connectors", [](Document &d) { d.TipoLinea = 5; }},
        {"wide elbows",
         [](Document &d) {
             d.TipoLinea = 7;
             d.PAnchura = 100;
         }},
        {"long arrowheads on wide bordered boxes",
         [](Document &d) {
             d.TipoLinea = 0;
             d.Flechas = true;
             d.AlturaFlechas = 900;
             d.AnchuraFlechas = 60;
             d.RellenarFlechas = false;
             d.GrosorLinea = 9;
             d.dibujarborde = true;
             d.estiloborde = 3;
         }},
    };
    for (const Extreme &e : extremes) {
        for (int shape = 0; shape < 4; ++shape) {
            // Box 0 far off in a corner, the same in every picture; box 1
            // and 2 in the middle, linked or not.
            const auto make = [&](bool box, bool link) {
                Document d = rf::test::PlainPageDocument();
                d.DoSh = true;
                d.TipoLinea = 0;
                e.set(d);
                d.SetContSize(12000, 9000);
                d.MutableBox(0).Left = 11000;
                d.MutableBox(0).Top = 8400;
                d.MutableBox(0).Width = 300;
                d.MutableBox(0).Height = 200;
                const int a = d.AddBoxFromBox0();
                const int b = d.AddBoxFromBox0();
                for (int i : {a, b}) {
                    BoxData &x = d.MutableBox(i);
                    x.Shape = qint16(shape);
                    x.BackColor = 0x2080C0;
                    x.Width = 1800;
                    x.Height = 900;
                    x.Top = 3300;
                    x.Left = i == a ? 3307 : 7000;
                }
                d.MutableBox(b).Top = 5000;
                if (!box)
                    d.MutableBox(a).Left = 11000, d.MutableBox(a).Top = 8400, d.MutableBox(a).Width = 300,
                                  d.MutableBox(a).Height = 200;
                if (link)
                    d.Ligar(a, b);
                return d;
            };
            const auto draw = [](Document &d) {
                DrawnPage p(d, false);
                p.Redraw();
                return p.Image().copy();
            };
            const auto outside = [](const QImage &x, const QImage &y, const QRect &reach) {
                int n = 0;
                for (int py = 0; py < x.height(); ++py)
                    for (int px = 0; px < x.width(); ++px)
                        if (x.pixel(px, py) != y.pixel(px, py) && !reach.contains(px, py))
                            ++n;
                return n;
            };
            Document withBox = make(true, false), without = make(false, false), linked = make(true, true);
            const QImage a = draw(without), b = draw(withBox), c = draw(linked);
            // The box's reach, with the place it was moved from.
            const QRect boxReach = KeptPage::BoxReach(withBox, 1, false) | KeptPage::BoxReach(without, 1, false);
            EXPECT_EQ(outside(a, b, boxReach), 0) << e.what << ", shape " << shape << ": box";
            EXPECT_EQ(outside(b, c, KeptPage::LinkReach(linked, linked.Links().back())), 0)
                << e.what << ", shape " << shape << ": link";
        }
    }
}

// The parts of the alpha shadows under the boxes' own shapes are not
// blended where the boxes paint their shapes at their turns: the page is
// the same as with every shadow blended whole, boxes overlapping, some
// see-through, not repainting or showing a picture among them.
TEST(KeptPage, ShadowsLeftOutUnderTheBoxesShapesChangeNothing)
{
    const auto messages = std::make_shared<rf::ScriptedMessages>();
    const rf::ScopedMessageHandler quiet(messages);
    for (const int blur : {0, 3, 12}) {
        Document doc = BusyDocument(Kinds()[0], 30);
        doc.ASHBlur = blur;
        doc.ASHOffsetX = blur - 4;
        // Overlapping boxes: a box's shape over an earlier box's face.
        doc.MutableBox(7).Left = doc.Box(6).Left + 600;
        doc.MutableBox(13).Top = doc.Box(7).Top + 300;
        doc.MutableBox(8).LetUpdate = false;
        DrawnPage covered(doc, false, true);
        DrawnPage blended(doc, false, false);
        covered.KeepFaces();
        blended.KeepFaces();
        covered.Redraw();
        blended.Redraw();
        EXPECT_TRUE(covered.Image() == blended.Image()) << "blur " << blur;
        ASSERT_EQ(covered.Faces().size(), blended.Faces().size());
        for (const auto &[i, face] : blended.Faces())
            EXPECT_TRUE(covered.Faces().at(i) == face) << "blur " << blur << ", face " << i;
    }
}
