// The picture selector `ms` in the running main window: opened from its
// menu item, listing a folder with thumbnails, inserting boxes, the
// thumbnail-size menu, changing folder and docking.
#include "form_fixture.h"

#include "app/command_surface.h"
#include "app/menus.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "controls/picture_list_box.h"
#include "docfile/thumbnails.h"
#include "model/idioma.h"
#include "pictures/freeimage_runtime.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"
#include "tests/support/signatureless_pictures.h"
#include "tests/support/wait.h"
#include "windows/picture_selector.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the tests against a real main window: `SetUp` starts it, a test that needs files writes
// them to `pics`, and `Open` points the window at that folder and clicks the menu item. The
// listing is made while the selector opens, so files have to be written before `Open` is called.
// From there the tests work the selector's widgets or call its click methods directly, and read
// the outcome from the list, `ThumbSizes` and the boxes of `f->doc()`. The selector is found by
// the name "ms" in the `Ventanas` registry and is not owned by the fixture, so `TearDown` deletes
// it by hand.
class Selector : public FormFixture
{
protected:
    std::unique_ptr<Form1> f;
    QTemporaryDir pics;

    // The base fixture is set up before the window is started. If the folder is not valid, the
    // ASSERT leaves `f` null; GoogleTest then skips the test body but still runs `TearDown`, which
    // copes with that.
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(pics.isValid());
        f = Started();
    }
    void TearDown() override
    {
        // The selector goes before the main window it inserts into. Find gives null when the test
        // opened none.
        if (QWidget *ms = rf::Ventanas::Find(QStringLiteral("ms")))
            delete ms;
        f.reset();
        FormFixture::TearDown();
    }
    // The solid fill lets a test recognise the picture by a single pixel; blue is the default that
    // the thumbnail checks rely on.
    QString Picture(const QString &name, int w, int h, const char *format, QColor c = Qt::blue)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        const QString p = pics.filePath(name);
        EXPECT_TRUE(img.save(p, format));
        return p;
    }
    QString Bytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(pics.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is flushed and closed when `file` is destroyed on return, so the bytes are on
        // disk before the caller goes on.
        return file.fileName();
    }
    QByteArray Read(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    rf::PictureSelector *Open()
    {
        // The selector lists the folder held here when it opens, so the path is set before the
        // click.
        f->set_UltimaRuta(pics.path());
        rf::MenusOf(*f)->Click(QStringLiteral("mImageSel"));
        auto *ms = qobject_cast<rf::PictureSelector *>(rf::Ventanas::Find(QStringLiteral("ms")));
        EXPECT_NE(ms, nullptr);
        return ms;
    }
};

} // namespace

TEST_F(Selector, ListsPicturesAndDiagramsSortedWithFittedThumbnails)
{
    Picture(QStringLiteral("b_paisaje.png"), 800, 600, "PNG");
    Picture(QStringLiteral("A_cuadrado.bmp"), 30, 30, "BMP", Qt::green);
    Picture(QStringLiteral("C_GRANDE.PNG"), 10, 40, "PNG");
    Picture(QStringLiteral(".oculta.png"), 10, 10, "PNG");
    Bytes(QStringLiteral("notas.txt"), "texto");
    Bytes(QStringLiteral("d_rota.jpg"), "no es una imagen");
    f->GuardarEsquema(pics.filePath(QStringLiteral("e_sin_miniatura.qzm")), false);

    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    EXPECT_TRUE(ms->isVisible());
    // LeerTexto looks its keys up in the current section, which is shared static state, so the
    // section is chosen before the texts are compared.
    modIdioma::SeccionActual = QStringLiteral("ms");
    EXPECT_EQ(ms->windowTitle(), modIdioma::LeerTexto(QStringLiteral("t")));
    EXPECT_EQ(ms->insertar()->text(), modIdioma::LeerTexto(QStringLiteral("1")));
    EXPECT_EQ(ms->cambiarcarpeta()->text(), modIdioma::LeerTexto(QStringLiteral("2")));
    // The comparison above would also hold if both texts were empty.
    EXPECT_FALSE(ms->windowTitle().isEmpty());
    fsImgListBox *lista = ms->lista();
    // ListCount is the highest index, not the number of rows: five files give 4. The hidden
    // picture and the text file are left out, while the damaged JPEG stays because its name has a
    // picture's extension.
    ASSERT_EQ(lista->ListCount(), 4);
    const QStringList names = {QStringLiteral("A_cuadrado.bmp"), QStringLiteral("b_paisaje.png"),
                               QStringLiteral("C_GRANDE.PNG"), QStringLiteral("d_rota.jpg"),
                               QStringLiteral("e_sin_miniatura.qzm")};
    // The order ignores case: a plain byte comparison would put "C_GRANDE.PNG" before
    // "b_paisaje.png".
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(lista->list(i), names[i]);
    EXPECT_EQ(ms->status()->text(), QStringLiteral("5 ") + modIdioma::LeerMensaje(41));
    EXPECT_FALSE(ms->progress()->isVisible());
    EXPECT_TRUE(ms->insertar()->isEnabled());
    EXPECT_EQ(lista->Selected(), 0);

    // Fitted sizes in twips for the 64-pixel cell: the longer side fills it.
    const QList<QSize> expected = {{960, 960}, {960, 720}, {240, 960}, {960, 960}, {960, 960}};
    // A pixel is 15 twips, so 64 pixels are 960. 800 x 600 shrinks to 64 x 48 pixels, or 960 x 720
    // twips; 10 x 40 grows to 16 x 64, or 240 x 960. Small pictures are enlarged too, as the 30 x
    // 30 one shows.
    EXPECT_EQ(ms->ThumbSizes(), expected);

    // The 800 x 600 picture: 64 x 48 pixels, 8 pixels below the cell's top.
    const QImage cell = lista->icon(1);
    ASSERT_EQ(cell.size(), QSize(64, 64));
    const QColor back = ms->palette().color(QPalette::Window);
    // The 48 rows are centred in 64, leaving (64 - 48) / 2 = 8 above and below: the picture covers
    // rows 8 to 55, so rows 7 and 56 show the background.
    EXPECT_EQ(cell.pixelColor(32, 7), back);
    EXPECT_EQ(cell.pixelColor(32, 8), QColor(Qt::blue));
    EXPECT_EQ(cell.pixelColor(32, 55), QColor(Qt::blue));
    EXPECT_EQ(cell.pixelColor(32, 56), back);
    // A square picture fills the whole cell.
    EXPECT_EQ(lista->icon(0).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(lista->icon(0).pixelColor(63, 63), QColor(Qt::green));
    // The damaged picture and the diagram without a thumbnail stand as the
    // placeholder (a square, so they fill the cell).
    EXPECT_FALSE(lista->icon(3).isNull());
    EXPECT_FALSE(lista->icon(4).isNull());

    // Using the menu item again brings the same window forward.
    rf::MenusOf(*f)->Click(QStringLiteral("mImageSel"));
    EXPECT_EQ(rf::Ventanas::Find(QStringLiteral("ms")), ms);
}

// The list has the keys after the listing and after an insertion by a
// click on "Insertar": Down chooses the next picture, and "Insertar"
// inserts the chosen one.
TEST_F(Selector, TheListTakesTheKeysAndInsertarInsertsThePictureChosenByThem)
{
    const QStringList files = {Picture(QStringLiteral("a.png"), 40, 30, "PNG", Qt::red),
                               Picture(QStringLiteral("b.png"), 50, 30, "PNG", Qt::green),
                               Picture(QStringLiteral("c.png"), 60, 30, "PNG", Qt::blue)};
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    ms->activateWindow();
    // focusWidget names the child that has the focus within its window even while that window is
    // inactive, so the check does not depend on the window manager.
    EXPECT_EQ(ms->focusWidget(), ms->lista());
    const int before = f->doc().Count();
    // The listing selects the first picture.
    EXPECT_EQ(ms->lista()->Selected(), 0);
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(ms->focusWidget(), ms->lista());
        if (i > 0)
            QTest::keyClick(ms->focusWidget(), Qt::Key_Down);
        ASSERT_EQ(ms->lista()->Selected(), i);
        // A simulated mouse click can move the focus to the button, which calling click() would
        // not do. The next round then checks that the list has the focus back.
        QTest::mouseClick(ms->insertar(), Qt::LeftButton);
        ASSERT_EQ(f->doc().Count(), before + i + 1);
        // The new box is the last one, at UBound. The three files differ in size and colour, so
        // equal bytes prove which picture was inserted.
        EXPECT_EQ(f->doc().Box(f->doc().UBound()).PicArray, Read(files[i]));
        EXPECT_EQ(f->doc().Box(f->doc().UBound()).PictureName, QFileInfo(files[i]).fileName());
    }
    // A new listing gives the keys to the list again.
    ms->insertar()->setFocus();
    // The button was given the focus just before, so the check below cannot pass on focus left
    // over from the loop.
    ms->FillImageList();
    EXPECT_EQ(ms->focusWidget(), ms->lista());
}

// The prefixes b, c and d fix the rows: 0 is a picture, 1 a diagram with a stored thumbnail, 2 a
// diagram without one. Each is inserted by another route: the button, a double click and a direct
// call.
TEST_F(Selector, InsertMakesABoxOfTheThumbnailSizeWithTheFilesBytes)
{
    const QString paisaje = Picture(QStringLiteral("b_paisaje.png"), 800, 600, "PNG");
    const QString esquema = pics.filePath(QStringLiteral("c_esquema.qzm"));
    f->GuardarEsquema(esquema, true);
    const QString sinMiniatura = pics.filePath(QStringLiteral("d_vacio.qzm"));
    f->GuardarEsquema(sinMiniatura, false);
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    const int before = f->doc().Count();

    ms->lista()->setSelected(0);
    ms->insertar()->click();
    ASSERT_EQ(f->doc().Count(), before + 1);
    // The reference is not used after the next insertion, so nothing here depends on whether
    // adding a box moves the others.
    const rf::BoxData &b = f->doc().Box(f->doc().UBound());
    EXPECT_TRUE(b.Caption.isEmpty());
    EXPECT_TRUE(b.UsePicture);
    EXPECT_EQ(b.PictureName, QStringLiteral("b_paisaje.png"));
    EXPECT_EQ(b.PicArray, Read(paisaje));
    // The box takes the thumbnail's size: at 15 twips a pixel the picture's own 800 x 600 would be
    // 12000 x 9000.
    EXPECT_FLOAT_EQ(b.Width, 960);
    EXPECT_FLOAT_EQ(b.Height, 720);

    // A diagram of the binary kind gives its stored thumbnail, sized from it.
    ms->lista()->setSelected(1);
    emit ms->lista()->dblClick();
    ASSERT_EQ(f->doc().Count(), before + 2);
    const rf::BoxData &d = f->doc().Box(f->doc().UBound());
    const QByteArray thumb = rf::GetThumbnailBits(esquema);
    // Without this, two empty arrays would count as equal below.
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_EQ(d.PicArray, thumb);
    EXPECT_EQ(QSizeF(d.Width, d.Height), QSizeF(ms->ThumbSizes().at(1)));

    // The diagram without a thumbnail: the placeholder's (square) size.
    ms->lista()->setSelected(2);
    ms->insertar_Click();
    ASSERT_EQ(f->doc().Count(), before + 3);
    EXPECT_EQ(QSizeF(f->doc().Box(f->doc().UBound()).Width, f->doc().Box(f->doc().UBound()).Height),
              QSizeF(960, 960));

    // No listed file selected: the button is off and nothing is inserted.
    ms->lista()->setSelected(-1);
    // The signal stands for a user's click on the list; the button's state is read after it.
    emit ms->lista()->Click();
    EXPECT_FALSE(ms->insertar()->isEnabled());
    // Called directly because a disabled button ignores click(), which would leave the method's
    // own check of the selection untested.
    ms->insertar_Click();
    emit ms->lista()->dblClick();
    // Row 7 lies beyond the last index, 2.
    ms->lista()->setSelected(7);
    ms->insertar_Click();
    EXPECT_EQ(f->doc().Count(), before + 3);
}

TEST_F(Selector, InsertedPicturesWhoseBytesDoNotTellTheirTypeDrawAsTheirNameSays)
{
    if (!rf::pictures::FreeImageRuntime::instance().available())
        GTEST_SKIP() << "FreeImage is not installed (the helper reads Photo CD through it)";
    // The helper of the build (the window's program folder is the test's own).
    rf::pictures::SetPictureDecoderProgram(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/ramifloxia-picdecode"));
    // A guard for shared static state: the deleter runs whenever the test is left, also through a
    // failed ASSERT. `this` only serves as a non-null pointer, without which the deleter would not
    // run; it is not freed.
    const std::unique_ptr<void, void (*)(void *)> restore(this, [](void *) {
        rf::pictures::SetPictureDecoderProgram(QString());
        globalImage::ClearPictureCache();
    });
    // Pictures cached by earlier tests would hide whether the helper set above can read them.
    globalImage::ClearPictureCache();
    // An uncompressed true-colour Targa without an ID field starts with the bytes 0, 0, 2, 0, just
    // as a Windows cursor file does. That is why "cur" is an accepted answer below.
    Bytes(QStringLiteral("a_rojo.tga"), rf::test::UncompressedTarga(40, 30, QColor(255, 0, 0)));
    Bytes(QStringLiteral("b_foto.pcd"), rf::test::PhotoCd());
    rf::Document &doc = f->doc();
    doc.Grid = false;
    doc.DoSh = false;
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Cleared each round, so the loop at the end reports only messages caused by this picture.
        m_messages->clear();
        ms->lista()->setSelected(i);
        ms->insertar()->click();
        const rf::BoxData &b = doc.Box(doc.UBound());
        ASSERT_TRUE(b.UsePicture);
        // The bytes alone name no type a reader takes...
        EXPECT_TRUE(globalImage::DetectImageType(b.PicArray) == QLatin1String("cur")
                    || globalImage::DetectImageType(b.PicArray).isEmpty());
        // ...the box's picture is read as its name says, and drawn once it
        // has arrived from the window's decoding: the page shows its colour
        // in the middle of the box, and nobody is told of a picture that
        // cannot be drawn.
        const globalImage::Picture pic = globalImage::PictureFromPicArray(b.PicArray, b.PictureName);
        ASSERT_FALSE(pic.isNull());
        EXPECT_FALSE(pic.placeholder);
        EXPECT_EQ(pic.errorNumber, rf::pictures::kNoError);
        EXPECT_EQ(pic.image.size(), i == 0 ? QSize(40, 30) : QSize(768, 512));
        // For the Targa the colour is known in advance. For the Photo CD the decoded picture
        // itself supplies the colour expected on the page.
        const QRgb colour = pic.image.pixel(pic.image.width() / 2, pic.image.height() / 2);
        if (i == 0) {
            EXPECT_EQ(colour, qRgb(255, 0, 0));
        }
        // Box positions are in twips and page pixels are 15 twips: in a box 960 wide the middle
        // lies 480 / 15 = 32 pixels from its left edge.
        const QPoint middle(int((b.Left + b.Width / 2) / 15), int((b.Top + b.Height / 2) / 15));
        EXPECT_TRUE(rf::test::WaitFor([&] { return f->cont()->Image().pixel(middle) == colour; }))
            << std::hex << f->cont()->Image().pixel(middle) << " instead of " << colour;
        for (const auto &r : m_messages->log())
            ADD_FAILURE() << r.text.toStdString();
    }
}

TEST_F(Selector, OnlyTheFirstHundredFilesGetAThumbnailButAllAreMeasured)
{
    // Zero-padding keeps the sorted order equal to the number, so row 100 is p100.png, the 101st
    // file.
    for (int i = 0; i < 101; ++i)
        Picture(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')), 20, 10, "PNG");
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms->lista()->ListCount(), 100);
    EXPECT_FALSE(ms->lista()->icon(99).isNull());
    EXPECT_TRUE(ms->lista()->icon(100).isNull());
    ASSERT_EQ(ms->ThumbSizes().size(), 101);
    // Measured although it has no thumbnail: 20 x 10 fits as 64 x 32 pixels, or 960 x 480 twips.
    // The insertion below takes its height from this.
    EXPECT_EQ(ms->ThumbSizes().at(100), QSize(960, 480));
    ms->lista()->setSelected(100);
    ms->insertar_Click();
    EXPECT_FLOAT_EQ(f->doc().Box(f->doc().UBound()).Height, 480);

    // A wheel turn toward the user moves the list down one row.
    ms->resize(368, 430);
    // The window is far too low for 101 rows, so the list has room to scroll.
    ms->lista()->Refresh();
    const int top = ms->lista()->getScrollValue();
    ms->MouseWheel(true);
    EXPECT_EQ(ms->lista()->getScrollValue(), top + 1);
    // Starting from row 0, the list stands at 1 here; this turn brings it back to 0 and the next
    // has nowhere to go.
    ms->MouseWheel(false);
    ms->MouseWheel(false);  // past the top: ignored
    EXPECT_EQ(ms->lista()->getScrollValue(), 0);
}

TEST_F(Selector, ThumbnailSizeMenuRelistsWithLargerCells)
{
    Picture(QStringLiteral("a.png"), 40, 20, "PNG");
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    // Set to 0 first, so that the 1 checked below must come from the click.
    f->doc().ThOperation = 0;
    ms->thSizeMenu_Click();
    EXPECT_EQ(f->doc().ThOperation, 1);
    // The click leaves the size menu open as a popup; it is closed before the item is chosen by
    // name.
    if (QMenu *m = rf::MenusOf(*f)->Menu(QStringLiteral("mThSize")))
        m->close();
    rf::MenusOf(*f)->Click(QStringLiteral("mThSz(2)"));
    // Choosing the size relists by itself, with no call to FillImageList. The picture of 40 x 20
    // now fits as 128 x 64 pixels, or 1920 x 960 twips.
    EXPECT_EQ(ms->lista()->IconWidth(), 128);
    EXPECT_EQ(ms->lista()->IconHeight(), 128);
    EXPECT_EQ(ms->lista()->ItemHeight(), 128);
    EXPECT_EQ(ms->lista()->icon(0).size(), QSize(128, 128));
    EXPECT_EQ(ms->ThumbSizes().at(0), QSize(1920, 960));
    rf::MenusOf(*f)->Click(QStringLiteral("mThSz(0)"));
    EXPECT_EQ(ms->lista()->icon(0).size(), QSize(32, 32));
}

TEST_F(Selector, ChangingFolderListsTheChosenOneAndACancelChangesNothing)
{
    Picture(QStringLiteral("a.png"), 4, 4, "PNG");
    QTemporaryDir other;
    QImage(6, 6, QImage::Format_RGB32).save(other.filePath(QStringLiteral("x.bmp")), "BMP");
    QImage(6, 6, QImage::Format_RGB32).save(other.filePath(QStringLiteral("y.bmp")), "BMP");
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    const QString first = ms->FolderPath();

    // The folder dialog is answered from a script while the click is being handled, so the answer
    // has to be queued before it.
    m_messages->answerCancel(rf::ScriptedMessages::Kind::Folder);
    ms->cambiarcarpeta()->click();
    EXPECT_EQ(m_messages->log().last().title, modIdioma::LeerMensaje(38));
    EXPECT_EQ(ms->FolderPath(), first);
    EXPECT_EQ(ms->lista()->ListCount(), 0);

    m_messages->answerFolder(other.path());
    ms->cambiarcarpeta()->click();
    // Highest index again: 1 means the two files of the new folder.
    EXPECT_EQ(ms->lista()->ListCount(), 1);
    EXPECT_EQ(ms->lista()->list(1), QStringLiteral("y.bmp"));

    // An empty folder: empty list, button off, "0" and the message.
    QTemporaryDir empty;
    m_messages->answerFolder(empty.path());
    ms->cambiarcarpeta_Click();
    // With no rows the highest index is -1.
    EXPECT_EQ(ms->lista()->ListCount(), -1);
    EXPECT_FALSE(ms->insertar()->isEnabled());
    EXPECT_EQ(ms->status()->text(), QStringLiteral("0 ") + modIdioma::LeerMensaje(41));
}

TEST_F(Selector, DockingTwiceReturnsBothWindowsAndRestoresAMaximizedWindowFirst)
{
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    f->showNormal();
    f->setGeometry(100, 120, 500, 400);
    ms->setGeometry(700, 100, 300, 420);
    // Lets the pending moves and resizes take effect before the frames are recorded for
    // comparison.
    QApplication::processEvents();
    const QRect mainBefore = f->frameGeometry();
    const QRect selfBefore = ms->frameGeometry();

    ms->dock_Click();
    EXPECT_TRUE(ms->Docked());
    const QRect screen = f->screen()->geometry();
    // Docked, the two windows share the whole screen, measured with their frames: the main window
    // at the left and the selector in the remaining width.
    EXPECT_EQ(f->frameGeometry().topLeft(), screen.topLeft());
    EXPECT_EQ(f->frameGeometry().height(), screen.height());
    EXPECT_EQ(f->frameGeometry().width() + ms->frameGeometry().width(), screen.width());
    // QRect::right() is left + width - 1, so the + 1 means that the windows touch without a gap or
    // overlap: a frame 500 wide at 0 has right() 499, and its neighbour starts at 500.
    EXPECT_EQ(ms->frameGeometry().left(), f->frameGeometry().right() + 1);

    ms->dock_Click();
    EXPECT_FALSE(ms->Docked());
    EXPECT_EQ(f->frameGeometry(), mainBefore);
    EXPECT_EQ(ms->frameGeometry(), selfBefore);

    f->showMaximized();
    // A maximized window cannot share the screen, so docking takes it out of that state first.
    ms->dock_Click();
    EXPECT_FALSE(f->isMaximized());
    EXPECT_TRUE(ms->Docked());
    ms->dock_Click();
}

TEST_F(Selector, FolderTreeButtonShowsAndHidesTheTree)
{
    rf::PictureSelector *ms = Open();
    ASSERT_NE(ms, nullptr);
    EXPECT_TRUE(ms->foldertree()->isChecked());
    ms->foldertree()->click();  // up: the tree goes
    // The tree is the splitter's first pane; a size of 0 means it is folded away.
    EXPECT_EQ(ms->split()->sizes().at(0), 0);
    ms->foldertree()->click();  // down: half the width
    // The tolerance leaves room for the splitter's handle and rounding: with a width of 300,
    // anything from 142 to 158 passes.
    EXPECT_NEAR(ms->split()->sizes().at(0), ms->split()->width() / 2, 8);
}
