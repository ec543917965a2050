// The pointer check, wheel scrolling, the page's size grip and files dropped
// on the page.
#include "command_fixture.h"

#include "app/form_canvas_host.h"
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

// The window's side of the handlers over the recording window: its new-box
// command is the recording one.
class RecordingCanvasHost final : public FormCanvasHost
{
public:
    explicit RecordingCanvasHost(RecordingForm &form) : FormCanvasHost(form), m_rec(form) {}
    void NuevoCuadro(const QVariant &Opt) override { m_rec.NuevoCuadro(Opt.toInt()); }

private:
    RecordingForm &m_rec;
};

class Canvas : public CommandFixture
{
protected:
    std::unique_ptr<RecordingForm> f;
    std::unique_ptr<RecordingCanvasHost> host;
    CanvasHandlers *c = nullptr;
    QTemporaryDir dir;

    void SetUp() override
    {
        CommandFixture::SetUp();
        f = Start();
        // The window's own handlers give way to the same handlers over the
        // recording window's side.
        ASSERT_NE(rf::CanvasOf(*f), nullptr);
        delete rf::CanvasOf(*f);
        host = std::make_unique<RecordingCanvasHost>(*f);
        c = new CanvasHandlers(f.get(), f->doc(), *host);
        c->Install();
        ASSERT_EQ(rf::CanvasOf(*f), c);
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

// Guards: a drop took some thirty picture types, read the picture into the
// box and refused a file it could not decode; the box is made for the five
// types and names the file, and the picture is not read.
TEST_F(Canvas, DroppedPictureFileBecomesABoxThatNamesIt)
{
    const QString gif = dir.filePath(QStringLiteral("flor.gif"));
    QFile::copy(Picture(QStringLiteral("tmp.bmp"), "BMP"), gif);  // the content is not looked at
    QFile junk(dir.filePath(QStringLiteral("roto.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture here");
    junk.close();
    struct Case
    {
        QString path;
        bool box;
    };
    // Deviation: the Part compares the last three letters case-sensitively;
    // ".GIF" and ".Jpg" name the same types, so the case is ignored.
    const Case cases[] = {
        {gif, true},
        {Picture(QStringLiteral("hoja.bmp"), "BMP"), true},
        {Picture(QStringLiteral("HOJA.BMP"), "BMP"), true},
        {Picture(QStringLiteral("foto.Jpg"), "JPG"), true},
        {junk.fileName(), true},                          // not decoded: still a box
        {dir.filePath(QStringLiteral("missing.ico")), true},
        {dir.filePath(QStringLiteral("dibujo.wmf")), true},
        {Picture(QStringLiteral("raiz.png"), "PNG"), false},  // beyond the five types
        {Picture(QStringLiteral("raiz.jpeg"), "JPG"), false},
        {Picture(QStringLiteral("raiz.ppm"), "PPM"), false},
        {dir.filePath(QStringLiteral("nota.txt")), false},
        {QStringLiteral("gif"), true},                    // the name is the three letters
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.path.toStdString());
        const int before = f->doc().Count();
        const rf::BoxData current = f->doc().Box(0);
        const int undo = f->doc().NivelUndo;
        f->calls.clear();
        c->cont_OLEDragDrop({k.path, QStringLiteral("/ignored/second.gif")}, 600, 450);
        ASSERT_EQ(f->doc().Count(), before + (k.box ? 1 : 0));
        EXPECT_EQ(f->doc().NivelUndo, undo + 1);  // one redraw in every case
        if (!k.box)
            continue;
        const rf::BoxData &b = f->doc().Box(f->doc().UBound());
        EXPECT_EQ(f->calls.first(), QStringLiteral("NuevoCuadro(0)"));
        EXPECT_TRUE(b.Caption.isEmpty());
        EXPECT_EQ(b.Tag, k.path);
        EXPECT_FALSE(b.UsePicture);
        EXPECT_TRUE(b.PicArray.isEmpty());
        EXPECT_EQ(b.PictureName, current.PictureName);
        EXPECT_FLOAT_EQ(b.Left, 600);
        EXPECT_FLOAT_EQ(b.Top, 450);
    }
    EXPECT_TRUE(m_messages->log().isEmpty());
}

TEST_F(Canvas, OtherDropsMakeNoBoxButRedraw)
{
    const int before = f->doc().Count();
    const int undo = f->doc().NivelUndo;
    c->cont_OLEDragDrop({}, 0, 0);  // dragged text: no file list
    EXPECT_EQ(f->doc().Count(), before);
    EXPECT_EQ(f->doc().NivelUndo, undo + 1);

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
    ASSERT_EQ(f->doc().Count(), before + 1);
    EXPECT_FLOAT_EQ(f->doc().Box(before).Left, 150);
    EXPECT_FLOAT_EQ(f->doc().Box(before).Top, 300);
}

TEST_F(Canvas, PointerCheckShowsTheCustomPointerOverThePageOnly)
{
    f->setMousePointer(Form1::PunteroDefault);
    QCursor::setPos(f->cont()->mapToGlobal(QPoint(30, 30)));
    c->CursorCheck_Timer();
    if (QApplication::widgetAt(QCursor::pos()) == f->cont()) {
        EXPECT_EQ(f->MousePointer(), Form1::PunteroCustom);
        EXPECT_NE(f->get_lhWnd(), 0);
    }
    QCursor::setPos(f->toolbar()->mapToGlobal(QPoint(2, 2)));
    c->CursorCheck_Timer();
    EXPECT_EQ(f->MousePointer(), Form1::PunteroDefault);
    // The hourglass of a running command is left alone.
    f->setMousePointer(Form1::PunteroHourglass);
    c->CursorCheck_Timer();
    EXPECT_EQ(f->MousePointer(), Form1::PunteroHourglass);
}

#include "moc_command_fixture.cpp"
