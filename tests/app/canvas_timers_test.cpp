// The pointer check, wheel scrolling, the page's size grip and files dropped
// on the page.
#include "command_fixture.h"

#include "app/canvas_timers.h"
#include "app/page_widget.h"
#include "model/idioma.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

class Canvas : public CommandFixture
{
protected:
    std::unique_ptr<RecordingForm> f;
    CanvasHandlers *c = nullptr;
    QTemporaryDir dir;

    void SetUp() override
    {
        CommandFixture::SetUp();
        f = Start();
        c = rf::CanvasOf(*f);
        ASSERT_NE(c, nullptr);
    }
    void TearDown() override
    {
        f.reset();
        CommandFixture::TearDown();
    }
    QString Picture(const QString &name, const char *format)
    {
        QImage img(12, 9, QImage::Format_RGB32);
        img.fill(Qt::green);
        const QString p = dir.filePath(name);
        EXPECT_TRUE(img.save(p, format));
        return p;
    }
};

TEST_F(Canvas, WheelScrollsByTheStepOfTheSettingsAndNeverPastTheRange)
{
    QScrollBar *vs = f->vs();
    QScrollBar *hs = f->hs();
    vs->setRange(0, 10);
    hs->setRange(0, 10);
    vs->setValue(5);
    hs->setValue(5);
    // No step: nothing moves.
    c->Rueda_WheelMove(true);
    EXPECT_EQ(vs->value(), 5);
    SetIni("mousewheel", "desp", QStringLiteral("3"));
    SetIni("mousewheel", "direction", QStringLiteral("0"));
    c->Rueda_WheelMove(true);
    EXPECT_EQ(vs->value(), 8);
    c->Rueda_WheelMove(true);  // 11 would pass the maximum: no move at all
    EXPECT_EQ(vs->value(), 8);
    c->Rueda_WheelMove(false);
    EXPECT_EQ(vs->value(), 5);
    SetIni("mousewheel", "direction", QStringLiteral("1"));
    c->Rueda_WheelMove(true);
    EXPECT_EQ(hs->value(), 8);
    EXPECT_EQ(vs->value(), 5);
    SetIni("mousewheel", "direction", QStringLiteral("abc"));  // not a number: vertical
    SetIni("mousewheel", "desp", QStringLiteral("x"));         // not a number: no step
    c->Rueda_WheelMove(false);
    EXPECT_EQ(vs->value(), 5);

    // A real wheel notch over the page (towards the user: down).
    SetIni("mousewheel", "desp", QStringLiteral("2"));
    SetIni("mousewheel", "direction", QStringLiteral("0"));
    QWheelEvent notch(QPointF(5, 5), f->cont()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f->cont(), &notch);
    EXPECT_EQ(vs->value(), 7);
}

TEST_F(Canvas, SizeGripResizesThePageLiveDownToTheMinimumAndRedrawsAtTheRelease)
{
    QLabel *grip = f->sizeg();
    const QPoint start = grip->pos();
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(f->RedimensionandoPagina());
    f->calls.clear();
    // Drag 20 pixels right and 10 down (the grip's corner follows the mouse).
    QMouseEvent move(QEvent::MouseMove, QPointF(grip->width() + 20, grip->height() + 10), QPointF(),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    EXPECT_EQ(grip->pos(), start + QPoint(20, 10));
    EXPECT_FLOAT_EQ(f->doc().ContWidth(), float(grip->x() + grip->width()) * 15);
    EXPECT_FLOAT_EQ(f->doc().ContHeight(), float(grip->y() + grip->height()) * 15);
    // Far to the top-left: the page stops at 2250 x 2250 twips.
    QMouseEvent away(QEvent::MouseMove, QPointF(-2000, -2000), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grip, &away);
    EXPECT_FLOAT_EQ(f->doc().ContWidth(), 2250);
    EXPECT_FLOAT_EQ(f->doc().ContHeight(), 2250);
    EXPECT_TRUE(f->calls.isEmpty());  // no redraw while dragging
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(f->RedimensionandoPagina());
    EXPECT_FLOAT_EQ(f->ContLeft(), 0);
    EXPECT_FLOAT_EQ(f->ContTop(), f->AlturaBarras());
    // The redraw grows the page again round the boxes (240-twip margin).
    const rf::BoxData &b = f->doc().Box(0);
    EXPECT_GE(f->doc().ContWidth(), std::min(2250.f, b.Left + b.Width + 240));
    // The grip sits in the page's corner again.
    EXPECT_EQ(grip->pos(), QPoint(f->cont()->width() - grip->width(), f->cont()->height() - grip->height()));
}

TEST_F(Canvas, DroppedPictureBecomesABoxHoldingIt)
{
    // Qt writes no GIF: a 1 x 1 GIF of our own.
    const QString gif = dir.filePath(QStringLiteral("flor.gif"));
    {
        static const unsigned char kGif[] = {
            'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x21, 0xF9, 4, 1, 0, 0, 0,
            0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
        QFile out(gif);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char *>(kGif), sizeof kGif);
    }
    const QString upper = Picture(QStringLiteral("HOJA.PNG"), "PNG");
    QFile::copy(gif, dir.filePath(QStringLiteral("copia.GIF")));
    const QString ppm = Picture(QStringLiteral("raiz.ppm"), "PPM");
    struct Case
    {
        QString path;
        bool box;
    };
    const Case cases[] = {
        {gif, true},
        {upper, true},                                  // extension in capitals
        {dir.filePath(QStringLiteral("copia.GIF")), true},
        {ppm, true},                                    // a type beyond the first five
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.path.toStdString());
        const int before = f->doc().Count();
        f->calls.clear();
        c->cont_OLEDragDrop({k.path, QStringLiteral("/ignored/second.png")}, 600, 450);
        ASSERT_EQ(f->doc().Count(), before + (k.box ? 1 : 0));
        const rf::BoxData &b = f->doc().Box(f->doc().UBound());
        QFile in(k.path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_TRUE(b.Caption.isEmpty());
        EXPECT_EQ(b.Tag, k.path);
        EXPECT_EQ(b.PicArray, in.readAll());
        EXPECT_EQ(b.PictureName, QFileInfo(k.path).fileName());
        EXPECT_TRUE(b.UsePicture);
        EXPECT_FLOAT_EQ(b.Left, 600);
        EXPECT_FLOAT_EQ(b.Top, 450);
        EXPECT_EQ(f->calls.first(), QStringLiteral("NuevoCuadro(0)"));
    }
}

TEST_F(Canvas, OtherDropsMakeNoBoxButRedrawAndABrokenPictureIsReported)
{
    QFile txt(dir.filePath(QStringLiteral("nota.txt")));
    txt.open(QIODevice::WriteOnly);
    txt.write("hola");
    txt.close();
    QFile broken(dir.filePath(QStringLiteral("roto.jpg")));
    broken.open(QIODevice::WriteOnly);
    broken.write("no picture here");
    broken.close();
    const int before = f->doc().Count();
    c->cont_OLEDragDrop({txt.fileName()}, 0, 0);
    c->cont_OLEDragDrop({}, 0, 0);  // dragged text: no file list
    c->cont_OLEDragDrop({dir.filePath(QStringLiteral("missing.png"))}, 0, 0);
    c->cont_OLEDragDrop({broken.fileName()}, 0, 0);
    EXPECT_EQ(f->doc().Count(), before);
    EXPECT_EQ(m_messages->log().last().text, modIdioma::LeerMensaje(QStringLiteral("f1")).arg(broken.fileName()));

    // A real drop event with a text payload is accepted and changes nothing.
    QMimeData data;
    data.setText(QStringLiteral("texto"));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->cont(), &drop);
    EXPECT_EQ(f->doc().Count(), before);
    // And one with a picture file makes its box at the drop point.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(Picture(QStringLiteral("b.bmp"), "BMP"))});
    QDragEnterEvent enter(QPoint(10, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->cont(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop2(QPointF(10, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->cont(), &drop2);
    ASSERT_EQ(f->doc().Count(), before + 1) << m_messages->log().last().text.toStdString();
    EXPECT_FLOAT_EQ(f->doc().Box(before).Left, 150);
    EXPECT_FLOAT_EQ(f->doc().Box(before).Top, 300);
}

TEST_F(Canvas, PointerCheckShowsTheCustomPointerOverThePageOnly)
{
    f->setMousePointer(Form1::vbDefault);
    QCursor::setPos(f->cont()->mapToGlobal(QPoint(30, 30)));
    c->CursorCheck_Timer();
    if (QApplication::widgetAt(QCursor::pos()) == f->cont()) {
        EXPECT_EQ(f->MousePointer(), Form1::vbCustom);
        EXPECT_NE(f->get_lhWnd(), 0);
    }
    QCursor::setPos(f->toolbar()->mapToGlobal(QPoint(2, 2)));
    c->CursorCheck_Timer();
    EXPECT_EQ(f->MousePointer(), Form1::vbDefault);
    // The hourglass of a running command is left alone.
    f->setMousePointer(Form1::vbHourglass);
    c->CursorCheck_Timer();
    EXPECT_EQ(f->MousePointer(), Form1::vbHourglass);
}

#include "moc_command_fixture.cpp"
