// The box edit dialog driven as a user would.
#include "command_fixture.h"

#include "app/box_edit_dialog.h"
#include "app/box_edit_host.h"
#include "app/window_host.h"
#include "model/idioma.h"
#include "controls/char_map.h"
#include "controls/help_button.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Paints a one-colour picture and encodes it in memory, so a test can hold the very bytes it
// stores in a box or writes to a file and later compare them byte for byte. The size passed in is
// what the preview and the 100% button are checked against.
QByteArray Encoded(int w, int h, const char *format, QColor c = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// The window's side of the dialog, with the redraw and the help going to
// the recording window, which notes the calls.
class RecordingBoxHost final : public BoxEditHost
{
public:
    // Keeps references to the form and to the box edit host its window host returns, and owns
    // neither, so the form must exist whenever a call is passed on.
    explicit RecordingBoxHost(RecordingForm &form) : m_form(form), m_window(form.windowHost().BoxEdit()) {}
    rf::Document &Doc() override { return m_window.Doc(); }
    QWidget *Window() override { return m_window.Window(); }
    void PunteroNormal() override { m_window.PunteroNormal(); }
    // Goes to the recording form rather than to m_window, which is how "RedibujarTodo()" gets into
    // the calls the tests search.
    void RedibujarTodo() override { m_form.RedibujarTodo(); }
    void Ayuda(const QString &tema, bool segunda) override { m_form.Ayuda(tema, segunda); }

private:
    RecordingForm &m_form;
    BoxEditHost &m_window;
};

} // namespace

// Fixture with a started recording form and a host over it. Dialogs are opened through Open and
// worked by clicking buttons found by name: image1 is OK, image2 is cancel.
class BoxDialog : public CommandFixture
{
protected:
    std::unique_ptr<RecordingForm> f;
    std::unique_ptr<RecordingBoxHost> host;
    QTemporaryDir dir;

    void SetUp() override
    {
        CommandFixture::SetUp();
        f = Start();
        host = std::make_unique<RecordingBoxHost>(*f);
    }
    void TearDown() override
    {
        // The form goes before the host, so a dialog still open never outlives the host it was
        // handed while the form is closing. Destroying the host afterwards is harmless, since it
        // holds plain references and its destructor uses neither.
        f.reset();
        host.reset();
        CommandFixture::TearDown();
    }
    rf::Document &doc() { return f->doc(); }
    // The dialog edits the box that is current when it opens, so the box is selected first. The
    // call list is emptied before the opening, so whatever a test finds there was recorded from
    // the opening on.
    BoxEditDialog *Open(int box)
    {
        doc().SetCuadrosel(box);
        f->calls.clear();
        return BoxEditDialog::Abrir(*host);
    }
    // Writes the bytes under the temporary folder and returns the full path. The local QFile
    // closes as the function returns, so the contents are on disk before the caller uses the path.
    QString File(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        QFile out(p);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return p;
    }
    // Sends the focus event straight to the widget, so its focus handling runs even where the
    // platform gives the test window no real focus.
    void Focus(QWidget *w)
    {
        QFocusEvent fe(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(w, &fe);
    }
};

TEST_F(BoxDialog, TextPageTypeAndEnter)
{
    doc().SetBoxValue(0, rf::BoxProp::Caption, QStringLiteral("Hallo"));
    QPointer<BoxEditDialog> d = Open(0);
    EXPECT_EQ(d->objectName(), QStringLiteral("tx"));
    EXPECT_TRUE(rf::Ventanas::IsLoaded(QStringLiteral("tx")));
    EXPECT_EQ(d->SelectedTab(), 1);
    EXPECT_EQ(d->Text1()->toPlainText(), QStringLiteral("Hallo"));
    // Gaining focus selects the whole text, so the keys typed next replace "Hallo" instead of
    // adding to it.
    Focus(d->Text1());
    EXPECT_EQ(d->Text1()->textCursor().selectedText(), QStringLiteral("Hallo"));
    QTest::keyClicks(d->Text1(), QStringLiteral("Welt"));
    EXPECT_TRUE(doc().Box(0).Caption == QStringLiteral("Hallo"));  // nothing written yet
    // Return in the text field acts as OK: it writes the caption and closes the dialog rather than
    // starting a new line.
    QTest::keyClick(d->Text1(), Qt::Key_Return);
    EXPECT_EQ(doc().Box(0).Caption, QStringLiteral("Welt"));
    EXPECT_FALSE(doc().Box(0).UsePicture);
    EXPECT_TRUE(f->calls.contains(QStringLiteral("RedibujarTodo()")));
    QCoreApplication::processEvents();
    // The dialog may be deleted or merely hidden by now; the QPointer turns null in the first
    // case, so both count as closed.
    EXPECT_TRUE(!d || !d->isVisible());
    // Texts come from section "tx".
    modIdioma::SeccionActual = QStringLiteral("tx");
    d = Open(0);
    EXPECT_EQ(d->windowTitle(), modIdioma::LeerTexto(QStringLiteral("1")));
    EXPECT_EQ(d->ctabs()->Caption(2), modIdioma::LeerTexto(QStringLiteral("3")));
    EXPECT_EQ(d->button("cLinkBtn")->text(), QStringLiteral("      ") + modIdioma::LeerTexto(QStringLiteral("5")).trimmed());
}

TEST_F(BoxDialog, PicturePageKeepsThePictureAndBuscarTakesANewFile)
{
    const QByteArray png = Encoded(40, 30, "PNG");
    doc().SetBoxValue(0, rf::BoxProp::PicArray, png);
    doc().SetBoxValue(0, rf::BoxProp::PictureName, QStringLiteral("a.png"));
    doc().SetBoxValue(0, rf::BoxProp::UsePicture, true);
    doc().SetBoxValue(0, rf::BoxProp::Caption, QStringLiteral("x"));
    BoxEditDialog *d = Open(0);
    EXPECT_EQ(d->SelectedTab(), 2);
    EXPECT_EQ(d->Text2()->text(), QStringLiteral("qzm://a.png"));
    EXPECT_EQ(d->prev()->Picture().size(), QSize(40, 30));
    // A box showing its picture does not load its caption into the text page, so the "x" set above
    // is gone once OK is pressed.
    EXPECT_TRUE(d->Text1()->toPlainText().isEmpty());
    d->button("image1")->click();
    EXPECT_EQ(doc().Box(0).PicArray, png);
    EXPECT_EQ(doc().Box(0).PictureName, QStringLiteral("a.png"));
    EXPECT_TRUE(doc().Box(0).UsePicture);
    EXPECT_TRUE(doc().Box(0).Caption.isEmpty());

    // A JPEG file chosen with "Buscar".
    const QByteArray jpg = Encoded(16, 8, "JPG", Qt::blue);
    const QString path = File(QStringLiteral("foto.jpg"), jpg);
    d = Open(0);
    // The answer must be queued before the click, because the file question is asked while the
    // click is being handled.
    m_messages->answerOpenFile(path);
    d->button("command1")->click();
    EXPECT_EQ(m_messages->log().last().title, modIdioma::LeerMensaje(QStringLiteral("m13")));
    EXPECT_EQ(d->Text2()->text(), path);
    EXPECT_EQ(d->prev()->Picture().size(), QSize(16, 8));
    EXPECT_EQ(doc().Box(0).PicArray, png);  // not yet
    EXPECT_EQ(f->get_UltimaRuta(), dir.path());
    d->button("image1")->click();
    // The box takes the file's own bytes, not a new encoding of the preview, and the file name
    // without its folder.
    EXPECT_EQ(doc().Box(0).PicArray, jpg);
    EXPECT_EQ(doc().Box(0).PictureName, QStringLiteral("foto.jpg"));

    // A cancelled "Buscar" changes nothing.
    d = Open(0);
    m_messages->answerCancel(rf::ScriptedMessages::Kind::OpenFile);
    d->button("command1")->click();
    EXPECT_EQ(d->Text2()->text(), QStringLiteral("qzm://foto.jpg"));
    d->button("image2")->click();
}

TEST_F(BoxDialog, TextTabOverAPictureKeepsTheBytesAndEmptyPicturePageKeepsThem)
{
    const QByteArray png = Encoded(10, 10, "PNG");
    doc().SetBoxValue(0, rf::BoxProp::PicArray, png);
    doc().SetBoxValue(0, rf::BoxProp::PictureName, QStringLiteral("p.png"));
    doc().SetBoxValue(0, rf::BoxProp::UsePicture, true);
    BoxEditDialog *d = Open(0);
    // The page selected at OK decides what the box shows: leaving from page 1 writes the text and
    // turns UsePicture off, but leaves the picture's bytes and name in the box.
    d->ctabs()->setSelectedTab(1);
    d->Text1()->setPlainText(QStringLiteral("texto"));
    d->button("image1")->click();
    EXPECT_EQ(doc().Box(0).Caption, QStringLiteral("texto"));
    EXPECT_FALSE(doc().Box(0).UsePicture);
    EXPECT_EQ(doc().Box(0).PicArray, png);
    EXPECT_EQ(doc().Box(0).PictureName, QStringLiteral("p.png"));

    // Picture page, no file chosen, box not showing its picture: the bytes stay.
    d = Open(0);
    // The box still holds a picture but does not show it, so the field starts empty; OK on page 2
    // then turns the kept picture back on.
    EXPECT_TRUE(d->Text2()->text().isEmpty());
    d->ctabs()->setSelectedTab(2);
    d->button("image1")->click();
    EXPECT_TRUE(doc().Box(0).UsePicture);
    EXPECT_EQ(doc().Box(0).PicArray, png);
    EXPECT_EQ(doc().Box(0).PictureName, QStringLiteral("p.png"));
}

TEST_F(BoxDialog, AFileThatIsNoPictureIsRefusedAndNothingChanges)
{
    const QString path = File(QStringLiteral("roto.png"), QByteArray("not a picture at all"));
    doc().SetBoxValue(0, rf::BoxProp::Caption, QStringLiteral("keep"));
    QPointer<BoxEditDialog> d = Open(0);
    m_messages->answerOpenFile(path);
    d->button("command1")->click();
    // The box has no picture, so the dialog opened on the text page; without this switch OK would
    // write the text and not try the chosen file.
    d->ctabs()->setSelectedTab(2);
    // Emptied here so that the missing redraw below is a statement about OK alone.
    f->calls.clear();
    d->button("image1")->click();
    EXPECT_EQ(m_messages->log().last().text, modIdioma::LeerMensaje(QStringLiteral("f1")).arg(path));
    EXPECT_EQ(doc().Box(0).Caption, QStringLiteral("keep"));
    EXPECT_FALSE(doc().Box(0).UsePicture);
    EXPECT_TRUE(doc().Box(0).PicArray.isEmpty());
    EXPECT_FALSE(f->calls.contains(QStringLiteral("RedibujarTodo()")));
    ASSERT_TRUE(d);
    // A refused file leaves the dialog open, so the user can choose another.
    EXPECT_TRUE(d->isVisible());
}

TEST_F(BoxDialog, LinkPage)
{
    BoxEditDialog *d = Open(0);
    EXPECT_FALSE(d->Frame5()->isVisible());
    d->button("cLinkBtn")->click();
    EXPECT_TRUE(d->Frame5()->isVisible());
    d->cLink()->setChecked(true);
    d->enlace(1)->click();
    m_messages->answerOpenFile(QStringLiteral("/docs/otro.qzm"));
    // The browse buttons and the text fields are not numbered alike: examinar(0) fills tenlace(1),
    // the field of link type 1.
    d->button("examinar(0)")->click();
    EXPECT_EQ(m_messages->log().last().title, QStringLiteral("Buscar archivo"));
    EXPECT_EQ(d->tenlace(1)->text(), QStringLiteral("/docs/otro.qzm"));
    d->button("image1")->click();
    EXPECT_EQ(doc().Box(0).LinkType, 1);
    EXPECT_EQ(doc().Box(0).Hyperlink, QStringLiteral("/docs/otro.qzm"));

    // Opened again: the box's link is shown; unticked, OK clears it.
    d = Open(0);
    EXPECT_TRUE(d->cLink()->isChecked());
    EXPECT_TRUE(d->enlace(1)->isChecked());
    EXPECT_EQ(d->tenlace(1)->text(), QStringLiteral("/docs/otro.qzm"));
    d->cLink()->setChecked(false);
    d->button("image1")->click();
    EXPECT_TRUE(doc().Box(0).Hyperlink.isEmpty());
    // Clearing the link empties Hyperlink but leaves the type at 1, so the 0 found after the next
    // OK was written by that OK.
    EXPECT_EQ(doc().Box(0).LinkType, 1);

    // Ticked, nothing typed: no link, type 0.
    d = Open(0);
    d->cLink()->setChecked(true);
    d->button("image1")->click();
    EXPECT_TRUE(doc().Box(0).Hyperlink.isEmpty());
    EXPECT_EQ(doc().Box(0).LinkType, 0);

    // The text of the type chosen at OK, not of the type edited before.
    d = Open(0);
    d->cLink()->setChecked(true);
    d->tenlace(0)->setText(QStringLiteral("http://www.ejemplo.org"));
    d->enlace(2)->click();
    d->tenlace(2)->setText(QStringLiteral("/usr/bin/programa"));
    d->enlace(0)->click();
    d->button("image1")->click();
    EXPECT_EQ(doc().Box(0).LinkType, 0);
    EXPECT_EQ(doc().Box(0).Hyperlink, QStringLiteral("http://www.ejemplo.org"));
}

TEST_F(BoxDialog, TransparentTwiceAndHundredPercent)
{
    const bool first = doc().Box(0).TRANSPARENT;
    // The transparency button writes to the box at once, with no OK, and a second dialog on the
    // same box turns it back.
    Open(0)->button("image3")->click();
    EXPECT_EQ(doc().Box(0).TRANSPARENT, !first);
    Open(0)->button("image3")->click();
    EXPECT_EQ(doc().Box(0).TRANSPARENT, first);

    doc().SetBoxValue(0, rf::BoxProp::PicArray, Encoded(32, 20, "BMP"));
    BoxEditDialog *d = Open(0);
    d->button("p100")->click();
    // The size is in twips, 15 to a pixel: 32 x 15 = 480 wide and 20 x 15 = 300 high.
    EXPECT_FLOAT_EQ(doc().Box(0).Width, 480);
    EXPECT_FLOAT_EQ(doc().Box(0).Height, 300);
    EXPECT_TRUE(f->calls.contains(QStringLiteral("RedibujarTodo()")));

    // Bytes that decode to no picture give no size to apply, so the button shows a warning and the
    // box keeps its 480.
    doc().SetBoxValue(0, rf::BoxProp::PicArray, QByteArray("????"));
    d = Open(0);
    d->button("p100")->click();
    EXPECT_EQ(m_messages->log().last().text, modIdioma::LeerMensaje(40));
    EXPECT_EQ(m_messages->log().last().title, modIdioma::LeerMensaje(QStringLiteral("c6")));
    EXPECT_EQ(m_messages->log().last().style, rf::MsgExclamation);
    EXPECT_FLOAT_EQ(doc().Box(0).Width, 480);
}

TEST_F(BoxDialog, CancelChangesNothingAndHelpShowsTheTopic)
{
    doc().SetBoxValue(0, rf::BoxProp::Caption, QStringLiteral("igual"));
    BoxEditDialog *d = Open(0);
    d->Text1()->setPlainText(QStringLiteral("otro"));
    d->cLink()->setChecked(true);
    d->tenlace(0)->setText(QStringLiteral("http://x"));
    d->findChild<hP *>(QStringLiteral("hp1"))->b()->click();
    // Comparing the whole list also shows that opening the dialog and typing in it recorded no
    // call.
    EXPECT_EQ(f->calls, QStringList{QStringLiteral("Ayuda(tx0,false)")});
    d->button("image2")->click();
    EXPECT_EQ(doc().Box(0).Caption, QStringLiteral("igual"));
    EXPECT_TRUE(doc().Box(0).Hyperlink.isEmpty());
    EXPECT_FALSE(f->calls.contains(QStringLiteral("RedibujarTodo()")));
}

TEST_F(BoxDialog, EditsTheBoxItWasOpenedForAndClosesWhenItIsDeleted)
{
    for (int i = 0; i < 3; ++i)
        doc().AddBoxFromBox0();
    doc().SetBoxValue(2, rf::BoxProp::Caption, QStringLiteral("dos"));
    BoxEditDialog *d = Open(2);
    // The dialog keeps the index it was opened with, so OK writes to box 2 although box 3 is now
    // current.
    doc().SetCuadrosel(3);  // another box becomes current meanwhile
    d->Text1()->setPlainText(QStringLiteral("nuevo"));
    d->button("image1")->click();
    EXPECT_EQ(doc().Box(2).Caption, QStringLiteral("nuevo"));
    EXPECT_NE(doc().Box(3).Caption, QStringLiteral("nuevo"));

    // A box below it goes: the dialog follows its box down one index.
    d = Open(2);
    // Box 2 becomes box 1 when box 0 goes. A dialog that kept the old index would write its text
    // into the following box.
    doc().RemoveBox(0);
    EXPECT_EQ(d->BoxIndex(), 1);
    d->Text1()->setPlainText(QStringLiteral("sigue"));
    d->button("image1")->click();
    EXPECT_EQ(doc().Box(1).Caption, QStringLiteral("sigue"));

    // Its own box goes: the dialog closes and writes nothing.
    QPointer<BoxEditDialog> gone = Open(1);
    doc().RemoveBox(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!gone || !gone->isVisible());

    // The last box goes (no box moves down).
    QPointer<BoxEditDialog> last = Open(doc().UBound());
    doc().RemoveBox(doc().UBound());
    QCoreApplication::processEvents();
    EXPECT_TRUE(!last || !last->isVisible());

    // Opening again closes the dialog already open.
    QPointer<BoxEditDialog> a = Open(0);
    QPointer<BoxEditDialog> b = Open(0);
    // Checked without running the event loop: the second opening has already deleted the first
    // dialog, not just hidden it.
    EXPECT_TRUE(!a);
    EXPECT_TRUE(b);
}

TEST_F(BoxDialog, CharacterMapInsertsAtTheCaretInFrontOfASelection)
{
    doc().SetBoxValue(0, rf::BoxProp::Caption, QStringLiteral("abcd"));
    QPointer<BoxEditDialog> d = Open(0);
    d->button("cSimb")->click();
    QPointer<CharMapWindow> map = d->CharMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->objectName(), QStringLiteral("ch"));
    EXPECT_TRUE(rf::Ventanas::IsLoaded(QStringLiteral("ch")) || map->isVisible());
    QTextCursor c = d->Text1()->textCursor();
    c.setPosition(1);
    // Anchor at 1 and caret at 3 select "bc". The character goes in at 1, where the selection
    // starts, and replaces nothing, which gives "aébcd" with the caret at 2, just behind it.
    c.setPosition(3, QTextCursor::KeepAnchor);
    d->Text1()->setTextCursor(c);
    map->Insert(0xE9);  // é in the 8-bit code page
    EXPECT_EQ(d->Text1()->toPlainText(), QString::fromUtf8("aébcd"));
    EXPECT_EQ(d->Text1()->textCursor().position(), 2);
    c.setPosition(0);
    // Moving the cursor without KeepAnchor drops the selection, so the next character goes in at
    // the very start.
    d->Text1()->setTextCursor(c);
    // A click on a grid cell (right button too) inserts its character.
    const QPoint cell((65 % 15) * 16 + 8, (65 / 15) * 16 + 8);
    // The grid has 15 columns of 16-pixel cells. Character 65 is in column 5, row 4, so the click
    // lands at (88, 72), the middle of its cell.
    QTest::mouseClick(map->charmap(), Qt::RightButton, {}, cell);
    // The first part contributes just its leading "A", so the text expected is "Aaébcd".
    EXPECT_EQ(d->Text1()->toPlainText(), QString::fromUtf8("AaébcD").left(1) + QString::fromUtf8("aébcd"));
    // OK closes the map.
    d->button("image1")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!map || !map->isVisible());
}

#include "moc_command_fixture.cpp"
