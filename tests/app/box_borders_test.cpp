// With borders on, every pixel the border stage draws around a box shows
// in the window after a full redraw, on all sides, for the four shapes and
// the plain, raised, sunken and double styles: a box's own shape, which the
// box paints on the page under it when it repaints, covers the box's own
// pixels and no more, as its face of Width x Height pixels does, and the
// box paints its own border again over it, a step of its repaint of our
// own: the border of a rounded box, an ellipse or a rhombus lies on the
// shape's outline, which the shape would cover. The flattened picture
// does the same. The stepped shadow's steps and a picture box's fill keep
// to the box's own pixels: the step right under a box lies hidden under
// it, and an opaque picture box shows its border on all sides with no
// strip of its back colour beside it.
#include "form_fixture.h"
#include "shown_faces.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "graphics/cont.h"
#include "render/borders.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

class BoxBorders : public StartedFormFixture
{
protected:
    // One box of each shape, apart from each other, with captions left out
    // (the caption does not reach the border).
    void BuildDiagram(int style, double width = 1)
    {
        form->timer(QStringLiteral("TimerFlash"))->stop();
        rf::Document &d = form->doc();
        d.dibujarborde = true;
        d.grosorborde = width;
        d.estiloborde = style;
        d.colorborde = 0x2040C0;
        d.DoSh = false;
        PlaceBoxes(*form,
                   {{600, 600, 1800, 900, 0, 0x9AE3FC},
                    {3000, 600, 1800, 900, 1, 0x60C060},
                    {600, 2100, 1800, 1050, 2, 0xC08040},
                    {3000, 2100, 1800, 1050, 3, 0x4060E0}},
                   false);
        d.QuitarSele();
        form->resize(900, 700);
        QApplication::processEvents();
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
    }

    // The pixels the border stage draws for the document, with their
    // colours: drawn over two page colours, a pixel is the border's where
    // both drawings agree.
    struct BorderPixel
    {
        QPoint at;
        QRgb colour;
    };
    std::vector<BorderPixel> BorderPixels(const QSize &size) const
    {
        QImage over[2];
        const QRgb backs[2] = {qRgb(1, 2, 3), qRgb(250, 251, 252)};
        for (int k = 0; k < 2; ++k) {
            over[k] = QImage(size, QImage::Format_RGB32);
            over[k].fill(backs[k]);
            rf::clsCont surface(&over[k]);
            rf::render::RedibujarBorde(form->doc(), surface);
        }
        std::vector<BorderPixel> out;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (over[0].pixel(x, y) == over[1].pixel(x, y))
                    out.push_back({QPoint(x, y), over[0].pixel(x, y)});
        return out;
    }

    QImage Shown() const
    {
        QApplication::processEvents();
        return form->cont()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The border pixels within `around`, leaving out those within `under`.
    int HiddenBorderPixels(const QImage &shot, const std::vector<BorderPixel> &border, const QRect &around,
                           const QRect &under, int *total) const
    {
        int hidden = 0;
        *total = 0;
        for (const BorderPixel &p : border) {
            if (!around.contains(p.at) || under.contains(p.at))
                continue;
            ++*total;
            if (shot.pixel(p.at) != p.colour)
                ++hidden;
        }
        return hidden;
    }
};

} // namespace

TEST_F(BoxBorders, EveryBorderPixelShowsAfterAFullRedraw)
{
    const struct
    {
        int style;
        double width;
        const char *what;
    } cases[] = {
        {0, 1, "plain"}, {1, 1, "raised"}, {2, 1, "sunken"}, {3, 1, "double"}, {0, 3, "plain, 3 wide"},
        {1, 3, "raised, 3 wide"},
    };
    const char *shapes[] = {"rectangle", "rounded", "ellipse", "rhombus"};
    for (const auto &c : cases) {
        form.reset();
        form = Started();
        BuildDiagram(c.style, c.width);
        const QImage shot = Shown();
        const std::vector<BorderPixel> border = BorderPixels(form->cont()->Image().size());
        for (int i = 0; i < 4; ++i) {
            const QRect around = form->cuadro(i)->geometry().adjusted(-8, -8, 8, 8);
            // The plain rectangle's face shows its own fill, as a box window
            // over the page: a border wider than a pixel, drawn a pixel
            // outside the box, has its inner part under it.
            const QRect under = i == 0 ? form->cuadro(i)->geometry() : QRect();
            int total = 0;
            EXPECT_EQ(HiddenBorderPixels(shot, border, around, under, &total), 0)
                << c.what << " " << shapes[i] << ": of " << total;
            EXPECT_GT(total, 100) << c.what << " " << shapes[i];
        }
        // A redraw from the same state (kept, or drawn again) shows the same.
        form->RedibujarTodo(nullptr, false, 0, false);
        EXPECT_TRUE(Shown() == shot) << c.what;
        // A box repainted outside a redraw paints its border again over its
        // shape.
        form->cuadro(1)->setCaption(QStringLiteral("Dos"));
        int total = 0;
        EXPECT_EQ(HiddenBorderPixels(Shown(), border, form->cuadro(1)->geometry().adjusted(-8, -8, 8, 8), QRect(),
                                     &total),
                  0)
            << c.what << ", repainted";
        // Its colour changed by name: the raised and sunken borders take the
        // new colour's shades.
        form->cuadro(1)->setBackColor(0x3070D0);
        const std::vector<BorderPixel> changed = BorderPixels(form->cont()->Image().size());
        EXPECT_EQ(HiddenBorderPixels(Shown(), changed, form->cuadro(1)->geometry().adjusted(-8, -8, 8, 8),
                                     QRect(), &total),
                  0)
            << c.what << ", another colour";
    }
}

// An opaque picture box gets the border of any other box, on all sides: its
// back colour, filled under the picture, covers the box's own pixels, which
// the picture covers, and no more.
TEST_F(BoxBorders, APictureBoxShowsItsBorderOnAllSidesAndNothingOfItsColour)
{
    for (bool borders : {true, false}) {
        form.reset();
        form = Started();
        BuildDiagram(0);
        rf::Document &d = form->doc();
        d.dibujarborde = borders;
        QImage photo(60, 30, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 4, y * 8, 90));
        d.SetBoxValue(0, rf::BoxProp::PicArray, rf::test::PngBytes(photo));
        d.SetBoxValue(0, rf::BoxProp::PictureName, QStringLiteral("foto.png"));
        d.SetBoxValue(0, rf::BoxProp::UsePicture, true);
        form->RedibujarTodo(nullptr, false, 0, false);
        // The picture is read apart and drawn when it arrives.
        ASSERT_TRUE(rf::test::WaitFor([&] { return rf::render::PictureCopyKept(d, 0, 0xFFFFFF); }));
        form->RedibujarTodo(nullptr, false, 0, false);
        const QImage shot = Shown();
        const QRect box = form->cuadro(0)->geometry();
        const QRgb back = form->cont()->Image().pixel(box.right() + 40, box.center().y());
        const QRgb around = borders ? rf::OleColorToQColor(d.colorborde).rgb() : back;
        for (int x = box.left() - 1; x <= box.right() + 1; ++x) {
            EXPECT_EQ(shot.pixel(x, box.top() - 1), around) << borders << " top " << x;
            EXPECT_EQ(shot.pixel(x, box.bottom() + 1), around) << borders << " bottom " << x;
        }
        for (int y = box.top(); y <= box.bottom(); ++y) {
            EXPECT_EQ(shot.pixel(box.left() - 1, y), around) << borders << " left " << y;
            EXPECT_EQ(shot.pixel(box.right() + 1, y), around) << borders << " right " << y;
            // The picture itself reaches the box's last column.
            EXPECT_NE(shot.pixel(box.right(), y), around) << borders << " picture " << y;
        }
    }
}

// The stepped shadow's steps cover the pixels boxes of their places cover:
// with the depth a multiple of 15 the nearest step lies right under the
// box, hidden by it, and the next one shows one pixel beyond the box.
TEST_F(BoxBorders, TheSteppedShadowsNearestStepLiesUnderTheBox)
{
    BuildDiagram(0);
    rf::Document &d = form->doc();
    d.dibujarborde = false;
    d.DoSh = true;
    d.TipoSombra = 0;
    rf::render::PerfilSh(d, true);  // offsets 0, 0, depth 120
    form->RedibujarTodo(nullptr, false, 0, false);
    const QImage shot = Shown();
    const QRect box = form->cuadro(0)->geometry();
    const auto grey = [](int g) { return qRgb(g, g, g); };
    // Grey 200 - 15 x 180 / 120, to the even 178, then 155 one pixel on.
    EXPECT_EQ(shot.pixel(box.right() + 1, box.center().y()), grey(178));
    EXPECT_EQ(shot.pixel(box.center().x(), box.bottom() + 1), grey(178));
    EXPECT_EQ(shot.pixel(box.right() + 2, box.center().y()), grey(155));
    // Nine steps of one pixel each: the farthest, grey 20, ends 8 pixels
    // beyond the box.
    EXPECT_EQ(shot.pixel(box.right() + 8, box.center().y()), grey(20));
    EXPECT_NE(shot.pixel(box.right() + 9, box.center().y()), grey(20));
    // Beyond the boxes (whose corners show the page under them) the nearest
    // step shows nowhere.
    int nearest = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            bool onBox = false;
            for (int i = 0; i < d.Count(); ++i)
                onBox = onBox || form->cuadro(i)->geometry().contains(x, y);
            nearest += !onBox && shot.pixel(x, y) == grey(200);
        }
    }
    EXPECT_EQ(nearest, 0);
}

// The flattened picture (a bitmap export) paints the boxes over the page as
// their faces show them: every border pixel shows there too.
TEST_F(BoxBorders, TheFlattenedPictureShowsEveryBorderPixel)
{
    for (int style : {0, 1}) {
        form.reset();
        form = Started();
        BuildDiagram(style);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("plano.bmp"));
        ASSERT_TRUE(form->GuardarBitmap(path));
        const QImage flat = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(flat.isNull());
        const std::vector<BorderPixel> border = BorderPixels(form->cont()->Image().size());
        for (int i = 0; i < 4; ++i) {
            int total = 0;
            EXPECT_EQ(HiddenBorderPixels(flat, border, form->cuadro(i)->geometry().adjusted(-8, -8, 8, 8), QRect(),
                                         &total),
                      0)
                << style << " " << i << ": of " << total;
            EXPECT_GT(total, 100);
        }
    }
}
