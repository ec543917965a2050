// A document of pictures stays quick to edit: once opened, an arrow key
// that moves a picture box and the undo that puts it back decode none of
// its pictures again (the page draws each from its copy kept at the box's
// size), and the page shows the same pixels as before.
#include "form_fixture.h"

#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/document.h"
#include "pictures/picture_loader.h"
#include "render/shapes.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

QImage Photo(int seed)
{
    QImage img(240, 180, QImage::Format_RGB32);
    QRandomGenerator rnd{uint32_t(seed)};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x + int(rnd.bounded(30))) % 256, (y + seed * 40) % 256, (x * y) % 256));
    return img;
}

class PictureKeys : public FormFixture
{
};

} // namespace

// Guards against redraws that decode every picture again after an edit.
TEST_F(PictureKeys, ArrowKeyAndUndoDecodeNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rf::Document d;
    d.ResetDefault();
    constexpr int kCount = 6;
    for (int i = 1; i < kCount; ++i)
        d.AddBoxFromBox0();
    for (int i = 0; i < kCount; ++i) {
        rf::BoxData &b = d.MutableBox(i);
        b.Visible = true;
        b.Left = float(300 + 2400 * (i % 3));
        b.Top = float(300 + 1800 * (i / 3));
        b.Width = 2100;
        b.Height = 1500;
        b.UsePicture = true;
        b.PicArray = i % 2 ? rf::test::PngBytes(Photo(i)) : rf::test::EncodedBytes(Photo(i), "JPEG");
        b.PictureName = QStringLiteral("foto%1.%2").arg(i).arg(i % 2 ? "png" : "jpg");
    }
    const QString path = dir.filePath(QStringLiteral("fotos.qzm"));
    ASSERT_TRUE(rf::GuardarEsquema(d, path, false, {}));

    auto form = Started(path);
    ASSERT_EQ(form->doc().Count(), kCount);
    // Opened once every picture and the alpha shadow made from it have
    // arrived from the window's decoding and are drawn: none is decoded
    // later, under the edits.
    ASSERT_TRUE(rf::test::WaitFor([&] { return rf::test::PicturesAndShadowsDrawn(form->doc()); }));
    const QImage opened = form->cont()->Image().copy();
    // As in a document whose decoded pictures do not all fit in memory:
    // none is kept in full.
    globalImage::ClearPictureCache();
    const qint64 decoded = globalImage::PicturesDecoded();

    std::vector<QByteArray> pictures;
    for (int i = 0; i < kCount; ++i)
        pictures.push_back(form->doc().Box(i).PicArray);

    form->doc().QuitarSele();
    form->doc().SetBoxValue(4, rf::BoxProp::BorderStyle, 1);
    form->cont()->SetFocusBox(nullptr);
    const float left = form->doc().Box(4).Left;
    QTest::keyClick(form->cont(), Qt::Key_Right);
    ASSERT_EQ(form->doc().Box(4).Left, left + 45);
    EXPECT_EQ(globalImage::PicturesDecoded(), decoded) << "arrow key";

    form->Undo();
    ASSERT_EQ(form->doc().Box(4).Left, left);
    EXPECT_EQ(globalImage::PicturesDecoded(), decoded) << "undo";
    // The level read back holds the same pictures: the boxes keep the
    // buffers they had, not copies read from the snapshot.
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(form->doc().Box(i).PicArray.isSharedWith(pictures[size_t(i)])) << "box " << i;
    form->doc().QuitarSele();
    form->RedibujarTodo(nullptr, false, 0, false);
    EXPECT_TRUE(form->cont()->Image() == opened);
    EXPECT_EQ(globalImage::PicturesDecoded(), decoded) << "redraw";
}
