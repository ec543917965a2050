// A page with every box shape in every border style, plus picture boxes,
// drawn on the screen surface and written to shapes.png in the build folder
// for a person to look at. The pixel checks pin the main features.
#include "model/document.h"
#include "graphics/cont.h"
#include "graphics/tdraw.h"
#include "graphics/raster.h"
#include "pictures/picture_loader.h"
#include "tests/support/own_program_folder.h"
#include "tests/support/scripted_messages.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "tests/support/png_bytes.h"
#include "tests/support/redraw_hooks.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QPainter>
#include <gtest/gtest.h>

using rf::Document;
using namespace rf::render;

namespace {

// The settings file and the language files of these tests live in a folder
// of their own, so settings written by other programs' tests in the build
// folder cannot change what the redraw reads.
[[maybe_unused]] ::testing::Environment *const g_ownProgramFolder =
    ::testing::AddGlobalTestEnvironment(new rf::test::OwnProgramFolder);

constexpr float kW = 1500, kH = 750;
float ColX(int c) { return 450 + c * 2100; }
float RowY(int r) { return 450 + r * 1350; }

} // namespace

TEST(ShapesPage, EveryShapeAndBorderStyle)
{
    auto messages = std::make_shared<rf::ScriptedMessages>();
    rf::ScopedMessageHandler guard(messages);
    ResetPictureReports();

    Document doc;
    doc.ResetDefault();
    doc.DoSh = false;
    doc.FondoTipo = 0;
    doc.fondocolor = 0xFFFFFF;
    doc.SelGradient = -1;
    doc.Grid = true;
    doc.GridP = true;
    doc.GridX = 150;
    doc.GridY = 150;
    doc.dibujarlimites = true;
    doc.AnchoPapel = QStringLiteral("540");
    doc.AltoPapel = QStringLiteral("530");
    doc.dibujarborde = true;
    doc.grosorborde = 2;
    doc.colorborde = rf::RGBColor(20, 40, 120);
    doc.RadioRRR = 120;
    doc.TransImage = true;

    const int32_t fills[4] = {rf::RGBColor(252, 227, 154), rf::RGBColor(170, 210, 250), rf::RGBColor(190, 235, 190),
                              rf::RGBColor(240, 190, 220)};
    // Rows: border styles 0 to 4; columns: shapes 0 to 3.
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int i = (r == 0 && c == 0) ? 0 : doc.AddBoxFromBox0();
            rf::BoxData &b = doc.MutableBox(i);
            b.Shape = qint16(c);
            b.Left = ColX(c);
            b.Top = RowY(r);
            b.Width = kW;
            b.Height = kH;
            b.BackColor = fills[c];
            b.TRANSPARENT = false;
            b.UsePicture = false;
        }
    }
    // Last row: an opaque picture, a see-through one, one that cannot be read.
    QImage pic(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            pic.setPixel(x, y, qRgb(255 * x / 39, 80, 255 - 255 * y / 19));
    QImage keyed(20, 20, QImage::Format_RGB32);
    keyed.fill(Qt::white);
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x)
            keyed.setPixel(x, y, qRgb(200, 30, 30));
    const QByteArray pictures[3] = {rf::test::PngBytes(pic), rf::test::PngBytes(keyed), QByteArray(64, '\x55')};
    const char *names[3] = {"degradado.png", "marca.gif", "dañada.tga"};
    for (int c = 0; c < 3; ++c) {
        const int i = doc.AddBoxFromBox0();
        rf::BoxData &b = doc.MutableBox(i);
        b.Shape = 0;
        b.Left = ColX(c);
        b.Top = RowY(5);
        b.Width = kW;
        b.Height = kH;
        b.BackColor = 0xFFFFFF;
        b.TRANSPARENT = false;
        b.UsePicture = true;
        b.PicArray = pictures[c];
        b.PictureName = QString::fromUtf8(names[c]);
    }

    PageImage page(doc, 0xFFFFFF);
    rf::clsCont cont(&page.Image());
    RedrawHooks hooks = HooksOf(page);
    // Borders one style per row: the other boxes are see-through meanwhile;
    // the picture boxes get the plain border.
    doc.dibujarborde = false;
    rf::TellNotices(RedibujarTodo(doc, cont, hooks));
    doc.dibujarborde = true;
    for (int r = 0; r < 5; ++r) {
        doc.estiloborde = r;
        for (int i = 0; i <= doc.UBound(); ++i)
            doc.MutableBox(i).TRANSPARENT = i < 20 ? (i / 4 != r) : (r != 0);
        RedibujarBorde(doc, cont);
    }
    // The boxes' own faces, as the box control paints them: the page pixels
    // under the box with the box's shape filled over them.
    for (int i = 0; i < 20; ++i) {
        const rf::BoxData &b = doc.Box(i);
        const QRect r(rf::CLng(b.Left / 15), rf::CLng(b.Top / 15), rf::CLng(b.Width / 15), rf::CLng(b.Height / 15));
        QImage face = page.Image().copy(r);
        rf::clsTDraw scratch(&face);
        DibujarForma(doc, scratch, b.Shape, b.BackColor, 0, 0, b.Width, b.Height);
        QPainter(&page.Image()).drawImage(r.topLeft(), face);
    }

    const QImage &img = page.Image();
    QTemporaryDir shots;
    const QString out = shots.filePath(QStringLiteral("shapes.png"));
    ASSERT_TRUE(img.save(out));

    auto px = [&](float x, float y) { return img.pixel(rf::CLng(x / 15), rf::CLng(y / 15)); };
    const QRgb border = qRgb(20, 40, 120);
    // Filled shapes: the middle of each box has its colour.
    for (int c = 0; c < 4; ++c) {
        const QColor f = rf::OleColorToQColor(fills[c]);
        EXPECT_EQ(px(ColX(c) + kW / 2, RowY(0) + kH / 2), f.rgb()) << c;
    }
    // Plain rectangle: the outline 15 twips outside the box.
    EXPECT_EQ(px(ColX(0) - 15, RowY(0) + kH / 2), border);
    // Double rectangle: a second outline d = 30 + 15 x 2 = 60 twips further out.
    EXPECT_EQ(px(ColX(0) - 15 - 60, RowY(3) + kH / 2), border);
    // Raised rectangle: light top edge, dark bottom edge.
    const QColor light = rf::OleColorToQColor(MasClaro(fills[0], 30));
    const QColor dark = rf::OleColorToQColor(MasOscuro(fills[0], 30));
    EXPECT_EQ(px(ColX(0) + kW / 2, RowY(1) - 15), light.rgb());
    EXPECT_EQ(px(ColX(0) + kW / 2, RowY(1) + kH), dark.rgb());
    // Picture row: the opaque picture stretched, the keyed one lets the
    // page through, the damaged one shows the placeholder and was reported once.
    EXPECT_NE(px(ColX(0) + kW / 2, RowY(5) + kH / 2), qRgb(255, 255, 255));
    EXPECT_EQ(px(ColX(1) + kW / 2, RowY(5) + kH / 2), qRgb(200, 30, 30));
    EXPECT_EQ(px(ColX(2) + 30, RowY(5) + kH / 2), qRgb(255, 0, 0));
    EXPECT_EQ(px(ColX(2) + kW / 2, RowY(5) + kH / 2), qRgb(255, 255, 255));
    EXPECT_EQ(messages->log().size(), 1);
}
