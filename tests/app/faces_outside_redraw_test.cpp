// A box repainted outside a redraw with its own values unchanged (a change
// of selection repaints every box: a click on the empty page, QuitarSele by
// name, a band drawn over boxes) shows the face the last redraw gave it:
// the page as it stood at the box's turn, without the grid dots, the paper
// limits and the boxes drawn over its place after it; it neither paints
// its shape on the page again nor copies the page as it stands now, as a
// repaint otherwise does. Each is compared, in the window and face by face,
// with a full redraw of the same boxes.
#include "form_fixture.h"
#include "shown_faces.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "platform/dispatch.h"
#include "render/shapes.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

class FacesOutsideRedraw : public StartedFormFixture
{
protected:
    // Boxes of every shape, one over another, a see-through one and two
    // showing a picture (one of them rounded), on a page with grid dots and
    // paper limits across the first boxes.
    void BuildDiagram(bool borders)
    {
        form->timer(QStringLiteral("TimerFlash"))->stop();
        rf::Document &d = form->doc();
        ShowGridDots(d, true, 150, 150, 1);
        d.dibujarlimites = true;
        d.AnchoPapel = QStringLiteral("120");
        d.AltoPapel = QStringLiteral("150");
        d.dibujarborde = borders;
        PlaceBoxes(*form,
                   {{300, 300, 2400, 1200, 1, 0x9AE3FC},
                    {1800, 900, 2100, 1500, 2, 0x4060E0},
                    {4300, 300, 1800, 1800, 3, 0x60C060},
                    {2700, 1800, 1950, 1350, 0, 0xC08040},
                    {600, 2400, 1500, 900, 0, 0x2020A0},
                    {5400, 2400, 1500, 900, 1, 0x30A0A0}},
                   true);
        form->cuadro(3)->setTRANSPARENT(true);
        QImage photo(50, 30, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 5, y * 8, (x + y) * 3));
        for (int i : {4, 5}) {
            d.SetBoxValue(i, rf::BoxProp::PicArray, rf::test::PngBytes(photo.scaled(50 + i, 30)));
            d.SetBoxValue(i, rf::BoxProp::PictureName, QStringLiteral("foto_%1.png").arg(i));
            d.SetBoxValue(i, rf::BoxProp::UsePicture, true);
        }
        form->Ligar(0, 1);
        form->Ligar(1, 2);
        form->resize(900, 700);
        QApplication::processEvents();
        form->RedibujarTodo(nullptr, false, 0, false);
        // The pictures are read apart and drawn when they arrive.
        ASSERT_TRUE(rf::test::WaitFor([&] {
            return rf::render::PictureCopyKept(d, 4, 0xFFFFFF) && rf::render::PictureCopyKept(d, 5, 0xFFFFFF);
        }));
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
    }

    void ExpectSameAsFullRedraw(const QString &what)
    {
        const ShownFaces got = TakeShownFaces(*form);
        form->RedibujarTodo(nullptr, false, 0, false);
        ExpectSameFaces(got, TakeShownFaces(*form), what);
    }

    void SelectSome()
    {
        for (int i : {0, 2, 4, 5})
            form->cuadro(i)->setBorderStyle(1);
    }
};

} // namespace

TEST_F(FacesOutsideRedraw, ASelectionChangeShowsWhatAFullRedrawShows)
{
    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a click on the empty page",
         [this] {
             SelectSome();
             const QPoint empty(870, 20);
             QTest::mousePress(form->cont(), Qt::LeftButton, {}, empty);
             QTest::mouseRelease(form->cont(), Qt::LeftButton, {}, empty);
             ASSERT_EQ(form->cuadro(0)->BorderStyle(), 0);
         }},
        {"QuitarSele by name",
         [this] {
             SelectSome();
             rf::Dispatch::call(form.get(), QStringLiteral("QuitarSele"), {});
             ASSERT_EQ(form->cuadro(5)->BorderStyle(), 0);
         }},
        {"a band drawn over boxes",
         [this] {
             QTest::mousePress(form->cont(), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseMove(form->cont(), QPoint(200, 150));
             QTest::mouseRelease(form->cont(), Qt::LeftButton, {}, QPoint(200, 150));
             ASSERT_EQ(form->cuadro(0)->BorderStyle(), 1);
         }},
        {"a second selection change",
         [this] {
             SelectSome();
             form->QuitarSele();
             SelectSome();
         }},
    };
    for (bool borders : {false, true}) {
        for (const Case &c : cases) {
            const QString what = QStringLiteral("%1%2").arg(QLatin1String(c.what),
                                                           borders ? QStringLiteral(", borders") : QString());
            form.reset();
            form = Started();
            BuildDiagram(borders);
            c.change();
            ExpectSameAsFullRedraw(what);
        }
    }
}

// A box whose own values change outside a redraw draws its face again from
// the page, and a box changed back draws it again too.
TEST_F(FacesOutsideRedraw, AChangedBoxIsDrawnAgain)
{
    BuildDiagram(false);
    qzmBox *b = form->cuadro(1);
    const QImage before = b->Composed();
    b->setBackColor(0x102030);
    const QImage changed = b->Composed();
    EXPECT_FALSE(changed == before);
    EXPECT_EQ(changed.pixel(changed.width() / 2, changed.height() / 2), qRgb(0x30, 0x20, 0x10));
    b->setCaption(QStringLiteral("Otro"));
    EXPECT_FALSE(b->Composed() == changed);
    b->setBackColor(0x4060E0);
    EXPECT_EQ(b->Composed().pixel(changed.width() / 2, 2), before.pixel(changed.width() / 2, 2));
}

// A diagram opened again whose pictures are read apart: once they have
// arrived and been drawn, each face is that of a full redraw (no grid dots
// across a picture box), also after a change of selection.
TEST_F(FacesOutsideRedraw, AReopenedDiagramsPictureBoxesShowNoGridDots)
{
    BuildDiagram(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fotos.qzm"));
    form->GuardarEsquema(path, false);
    for (int round = 0; round < 3; ++round) {
        form->CargarEsquema(path, 0);
        rf::Document &d = form->doc();
        // The pictures and the alpha shadows made from them (read apart
        // too) are drawn.
        ASSERT_TRUE(rf::test::WaitFor([&] {
            return rf::test::PicturesAndShadowsDrawn(d) && !form->cuadro(4)->FacePending()
                   && !form->cuadro(5)->FacePending();
        }));
        ExpectSameAsFullRedraw(QStringLiteral("reopened, round %1").arg(round));
        SelectSome();
        form->QuitarSele();
        ExpectSameAsFullRedraw(QStringLiteral("reopened and unselected, round %1").arg(round));
        // The next round reads the pictures anew.
        rf::render::ClearScaledPictureCache();
    }
}
