// A box whose face is drawn after its repaint (after an open or an undo,
// which draw the faces when they are first shown; when the page is scrolled
// to boxes out of sight at the last redraw; after ZOrder, which changes the
// window order only) shows the face that repaint gave it: the page as the
// redraw's picture stage left it at the box's turn, before the boxes after
// it, the grid dots and the paper limits were drawn. Each kind of late face
// is compared with a full redraw of the same boxes in sight.
#include "form_fixture.h"
#include "shown_faces.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "platform/dispatch.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// What is drawn over the page after the boxes.
struct PageMarks
{
    const char *what;
    bool grid = false;    // dots every 150 twips
    bool limits = false;  // paper limits across the first group
    int dotWidth = 1;     // dots wider than a pixel are not recorded
    bool borders = false; // each box paints its border over its shape
};

const PageMarks kMarks[] = {
    {"no marks"},
    {"grid and limits", true, true},
    {"grid", true, false},
    {"wide grid dots", true, false, 3},
    {"grid and raised borders", true, false, 1, true},
};

class LateFaces : public StartedFormFixture
{
protected:
    static constexpr int kGroup = 6;

    // Two groups of boxes of every shape, one near the top-left corner and
    // one far to the right and down, out of sight; a later box lies over
    // part of an earlier one, and the last box of each group lies apart.
    void BuildDiagram(const PageMarks &marks)
    {
        form->timer(QStringLiteral("TimerFlash"))->stop();
        rf::Document &d = form->doc();
        ShowGridDots(d, marks.grid, 150, 150, marks.dotWidth);
        d.dibujarlimites = marks.limits;
        d.AnchoPapel = QStringLiteral("120");  // pixels: a limit line crosses boxes 0 and 1
        d.AltoPapel = QStringLiteral("150");
        d.dibujarborde = marks.borders;
        d.estiloborde = 1;
        d.grosorborde = 2;
        struct Place
        {
            float left, top, width, height;
            qint16 shape;
            qint32 back;
        } const places[] = {
            {300, 300, 2400, 1200, 1, 0x9AE3FC}, {1800, 900, 2100, 1500, 2, 0x4060E0},
            {3300, 300, 1800, 1800, 3, 0x60C060}, {2700, 1800, 1950, 1350, 0, 0xC08040},
            {600, 2400, 1500, 900, 0, 0x2020A0}, {5400, 2400, 1500, 900, 1, 0x30A0A0},
        };
        for (int i = 1; i < 2 * kGroup; ++i)
            form->NuevoCuadro(99);
        ASSERT_EQ(d.Count(), 2 * kGroup);
        for (int i = 0; i < 2 * kGroup; ++i) {
            const Place &p = places[i % kGroup];
            const float far = i < kGroup ? 0.0f : 40000.0f;
            qzmBox *b = form->cuadro(i);
            b->setCaption(QStringLiteral("C%1").arg(i));
            b->setShape(p.shape);
            b->setBackColor(p.back);
            b->Move(p.left + far, p.top + far, p.width, p.height);
        }
        // The rectangles at 3 are see-through: the page shows in them.
        form->cuadro(3)->setTRANSPARENT(true);
        form->cuadro(kGroup + 3)->setTRANSPARENT(true);
        form->Ligar(0, 1);
        form->Ligar(1, 3);
        form->Ligar(kGroup, kGroup + 2);
        d.QuitarSele();
        form->resize(900, 700);
        QApplication::processEvents();
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
    }

    // The same boxes from a full redraw, with what is in sight drawn at once.
    ShownFaces FullRedraw()
    {
        form->RedibujarTodo(nullptr, false, 0, false);
        return TakeShownFaces(*form);
    }

    void ScrollTo(int h, int v)
    {
        form->findChild<QScrollBar *>(QStringLiteral("hs"))->setValue(h);
        form->findChild<QScrollBar *>(QStringLiteral("vs"))->setValue(v);
    }
    int Max(const char *bar) const
    {
        return form->findChild<QScrollBar *>(QString::fromLatin1(bar))->maximum();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LateFaces, EachLateFaceIsTheFaceOfAFullRedrawInSight)
{
    ASSERT_TRUE(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("tardias.qzm"));
    struct Case
    {
        const char *what;
        // Leaves the late faces to be shown; the full redraw follows.
        std::function<void()> late;
    };
    const Case cases[] = {
        {"opened",
         [this, &path] {
             form->GuardarEsquema(path, false);
             form->NuevoEsquema();
             form->CargarEsquema(path, 0);
         }},
        {"undone",
         [this] {
             form->cuadro(2)->Move(4200, 3000);
             form->RedibujarTodo(nullptr, false, 0, false);
             form->Undo();
             ASSERT_EQ(form->doc().Box(2).Left, 3300);
         }},
        {"scrolled to boxes out of sight",
         [this] {
             ASSERT_GT(Max("hs"), 0);
             ASSERT_GT(Max("vs"), 0);
             ASSERT_TRUE(form->cuadro(kGroup + 1)->FacePending());
             ASSERT_TRUE(form->cuadro(2 * kGroup - 1)->FacePending());
             ScrollTo(Max("hs"), Max("vs"));
         }},
        {"raised after an open",
         [this, &path] {
             form->GuardarEsquema(path, false);
             form->CargarEsquema(path, 0);
             // Box 1 lies over boxes 0 and 3: they come in front of it.
             rf::Dispatch::call(form->cuadro(0), QStringLiteral("ZOrder"), {0});
             rf::Dispatch::call(form->cuadro(3), QStringLiteral("ZOrder"), {0});
         }},
        {"raised after scrolling",
         [this] {
             ScrollTo(Max("hs"), Max("vs"));
             rf::Dispatch::call(form->cuadro(kGroup), QStringLiteral("ZOrder"), {0});
         }},
    };
    for (const PageMarks &marks : kMarks) {
        for (const Case &c : cases) {
            const QString what = QStringLiteral("%1, %2").arg(QLatin1String(c.what), QLatin1String(marks.what));
            form.reset();
            form = Started();
            BuildDiagram(marks);
            c.late();
            const ShownFaces late = TakeShownFaces(*form);
            ExpectSameFaces(late, FullRedraw(), what);
        }
    }
}

// The grid dots lie on the page, under the boxes: an opened box shows its
// own fill across its shape, and the page shows the dots between boxes.
TEST_F(LateFaces, AnOpenedBoxShowsNoGridDotsAcrossItsFill)
{
    ASSERT_TRUE(m_dir.isValid());
    BuildDiagram(kMarks[1]);
    form->cuadro(0)->setCaption(QString());
    const QString path = m_dir.filePath(QStringLiteral("rejilla.qzm"));
    form->GuardarEsquema(path, false);
    form->NuevoEsquema();
    form->CargarEsquema(path, 0);
    QApplication::processEvents();
    const QImage face = form->cuadro(0)->Composed();
    // The middle of the rounded box 0, where grid dots fall every 10 pixels.
    int off = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 140; ++x)
            off += face.pixel(x, y) != qRgb(0xFC, 0xE3, 0x9A);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(form->cont()->Image().pixel(150, 10), qRgb(0, 0, 0));
}
