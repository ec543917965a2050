// The box window of the main window as the user reaches it: a right press
// on a box opens it, and its "100%" button sizes the box to the picture the
// box holds.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/box_edit_dialog.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "model/idioma.h"
#include "tests/support/png_bytes.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

QByteArray Bmp(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return rf::test::EncodedBytes(img, "BMP");
}

class BoxWindow : public StartedFormFixture
{
protected:
    rf::Document &doc() { return form->doc(); }

    // A box of 1500 x 600 twips at (1500, 1500) holding `picture`.
    int PictureBox(const QByteArray &picture)
    {
        form->NuevoCuadro(99);
        const int n = doc().UBound();
        doc().SetBoxValue(n, rf::BoxProp::Left, 1500);
        doc().SetBoxValue(n, rf::BoxProp::Top, 1500);
        doc().SetBoxValue(n, rf::BoxProp::Width, 1500);
        doc().SetBoxValue(n, rf::BoxProp::Height, 600);
        doc().SetBoxValue(n, rf::BoxProp::PicArray, picture);
        doc().SetBoxValue(n, rf::BoxProp::PictureName, QStringLiteral("cuadro.bmp"));
        doc().SetBoxValue(n, rf::BoxProp::UsePicture, true);
        return n;
    }

    // The box window, opened by a right press on box i as the user does.
    BoxEditDialog *OpenByRightPress(int i)
    {
        PageWidget *page = form->cont();
        const QPoint at = form->cuadro(i)->pos() + QPoint(10, 10);
        QTest::mousePress(page, Qt::RightButton, {}, at);
        QTest::mouseRelease(page, Qt::RightButton, {}, at);
        return qobject_cast<BoxEditDialog *>(rf::Ventanas::Find(QStringLiteral("tx")));
    }
};

} // namespace

TEST_F(BoxWindow, HundredPercentGivesTheBoxThePictureSizeItHolds)
{
    const int box = PictureBox(Bmp(32, 20));
    QPointer<BoxEditDialog> tx = OpenByRightPress(box);
    ASSERT_TRUE(tx);
    EXPECT_TRUE(tx->Text2()->text().startsWith(QLatin1String("qzm://")));
    tx->button(QStringLiteral("p100"))->click();
    EXPECT_EQ(doc().Box(box).Width, 480);
    EXPECT_EQ(doc().Box(box).Height, 300);
    EXPECT_TRUE(tx.isNull() || !tx->isVisible()) << "the window closes";
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// The button reads the picture the box already holds, not one chosen in the
// window and not yet accepted: a box whose picture is of no known kind gets
// message 40, keeps its size and its picture, and the window closes with no
// other edit written (the picture chosen with "Buscar" included).
TEST_F(BoxWindow, HundredPercentOnAPictureOfNoKnownKindTellsAndChangesNothing)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("elegida.bmp"));
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bmp(64, 48));
    }
    const QByteArray unknown("no es una imagen");
    const int box = PictureBox(unknown);
    QPointer<BoxEditDialog> tx = OpenByRightPress(box);
    ASSERT_TRUE(tx);
    // (The page has told that the box's picture cannot be drawn.)
    m_messages->clear();
    m_messages->answerOpenFile(chosen);
    tx->button(QStringLiteral("command1"))->click();
    EXPECT_EQ(tx->Text2()->text(), chosen);
    m_messages->answerMessage(rf::AnswerOk);
    tx->button(QStringLiteral("p100"))->click();

    ASSERT_EQ(m_messages->log().size(), 2);  // the file request, then the message
    const auto &told = m_messages->log().last();
    EXPECT_EQ(told.text, modIdioma::LeerMensaje(40));
    EXPECT_EQ(told.title, modIdioma::LeerMensaje(QStringLiteral("c6")));
    EXPECT_EQ(told.style & 0x70, int(rf::MsgExclamation));
    EXPECT_EQ(doc().Box(box).Width, 1500);
    EXPECT_EQ(doc().Box(box).Height, 600);
    EXPECT_EQ(doc().Box(box).PicArray, unknown);
    EXPECT_EQ(doc().Box(box).PictureName, QStringLiteral("cuadro.bmp"));
    EXPECT_TRUE(tx.isNull() || !tx->isVisible()) << "the window closes";
}
