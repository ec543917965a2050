// A Ctrl+Z that brings back the pictures the window showed a moment before
// decodes none of them again: select all, Delete and Ctrl+Z on a page of
// photos, each drawn with its alpha shadow, and the page shows, pixel for
// pixel, what a fresh window opening the same document shows.
#include "form_fixture.h"

#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/document.h"
#include "pictures/picture_loader.h"
#include "platform/memory_info.h"
#include "render/shadows.h"
#include "render/shapes.h"
#include "tests/support/menu_shortcut.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr int kBoxes = 40;
constexpr int kColumns = 8;

QImage Photo(int seed)
{
    QImage img(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 3 + seed * 17) % 256, (y * 5 + seed * 40) % 256, (x * y + seed) % 256));
    return img;
}

// A grid of boxes linked to their neighbours, a photo (JPEG and PNG in
// turn, photos of their own for each `seed`) in every fifth box, shadows of
// the kind given, the grid dots shown.
void WritePage(const QString &path, int shadowKind, int seed)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.DoSh = true;
    doc.TipoSombra = qint16(shadowKind);
    doc.Grid = true;
    doc.GridP = true;
    for (int i = 1; i < kBoxes; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < kBoxes; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = float(240 + (i % kColumns) * 1800);
        b.Top = float(240 + (i / kColumns) * 1200);
        b.Width = 1500;
        b.Height = 900;
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
        if (i % 5 == 0) {
            const bool png = (i / 5) % 2;
            b.PicArray = png ? rf::test::PngBytes(Photo(seed + i)) : rf::test::EncodedBytes(Photo(seed + i), "JPEG");
            b.PictureName = QStringLiteral("foto_%1.%2").arg(i).arg(png ? "png" : "jpg");
            b.UsePicture = true;
        }
    }
    for (int i = 1; i < kBoxes; ++i)
        doc.Ligar(i >= kColumns ? i - kColumns : i - 1, i);
    ASSERT_TRUE(rf::GuardarEsquema(doc, path, false, {}));
}

using rf::test::PicturesAndShadowsDrawn;
using rf::test::Shortcut;

// Select all and Delete, as the user types them.
void DeleteEveryBox(Form1 &form)
{
    Shortcut(form, "mSeleccionarTodo");
    ASSERT_EQ(form.doc().BoxSelCount(), form.doc().Count());
    QTest::keyClick(form.cont(), Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(form.doc().Count(), 1);
}

// Ctrl+Z until every box is back (the deletion may take more than one
// undo level).
void UndoUntilEveryBoxIsBack(Form1 &form)
{
    for (int k = 0; k < 4 && form.doc().Count() != kBoxes; ++k)
        Shortcut(form, "mDeshacer");
    ASSERT_EQ(form.doc().Count(), kBoxes);
    QApplication::processEvents();
}

class UndoneDeletePictures : public FormFixture
{
protected:
    // The window opening `path`, once every picture and its shadow are
    // drawn, then drawn again.
    std::unique_ptr<Form1> OpenedAndDrawn(const QString &path)
    {
        auto form = Started(path);
        form->timer(QStringLiteral("TimerFlash"))->stop();
        EXPECT_TRUE(rf::test::WaitFor([&] { return PicturesAndShadowsDrawn(form->doc()); }));
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
        return form;
    }
};

} // namespace

TEST_F(UndoneDeletePictures, CtrlZOfDeletingEveryBoxDecodesNoPictureAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Alpha shadows (made from each picture) and stepped ones.
    for (const int shadowKind : {2, 0}) {
        SCOPED_TRACE(shadowKind);
        const QString path = dir.filePath(QStringLiteral("fotos_%1.qzm").arg(shadowKind));
        WritePage(path, shadowKind, 0);

        const auto form = OpenedAndDrawn(path);
        ASSERT_EQ(form->doc().Count(), kBoxes);
        const qint64 decoded = globalImage::PicturesDecoded();

        ASSERT_NO_FATAL_FAILURE(DeleteEveryBox(*form));
        ASSERT_NO_FATAL_FAILURE(UndoUntilEveryBoxIsBack(*form));

        // Drawn at once from what the window kept: no picture waits to be
        // read again, and none was decoded, nor by a redraw after it.
        EXPECT_TRUE(PicturesAndShadowsDrawn(form->doc()));
        form->doc().QuitarSele();
        form->RedibujarTodo(nullptr, false, 0, false);
        QApplication::processEvents();
        EXPECT_EQ(globalImage::PicturesDecoded(), decoded);

        // The same document in a window of its own, drawn whole.
        const QString now = dir.filePath(QStringLiteral("now_%1.qzm").arg(shadowKind));
        form->GuardarEsquema(now, false);
        const auto fresh = OpenedAndDrawn(now);
        EXPECT_TRUE(form->cont()->Image() == fresh->cont()->Image());
    }
}

// When memory is short the window lets go of what its redraws keep, the
// copies of its pictures' shadows too: the Ctrl+Z reads those pictures
// again, and every picture box is drawn once they are there.
TEST_F(UndoneDeletePictures, WhenMemoryIsShortTheCopiesAreLetGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fotos.qzm"));
    // Pictures no other window showed: none of their shadows is kept yet.
    WritePage(path, 2, 1000);
    const auto form = OpenedAndDrawn(path);
    ASSERT_EQ(form->doc().Count(), kBoxes);
    const qint64 decoded = globalImage::PicturesDecoded();
    {
        const auto shortNow = rf::test::ScopedReplace(rf::MemoryShortTest(), std::function<bool()>([] { return true; }));
        ASSERT_NO_FATAL_FAILURE(DeleteEveryBox(*form));
    }
    ASSERT_NO_FATAL_FAILURE(UndoUntilEveryBoxIsBack(*form));
    EXPECT_TRUE(rf::test::WaitFor([&] { return PicturesAndShadowsDrawn(form->doc()); }));
    EXPECT_GT(globalImage::PicturesDecoded(), decoded);
}
