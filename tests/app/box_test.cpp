// The box control and its painting.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "docfile/property_bag.h"
#include "graphics/cont.h"
#include "platform/dispatch.h"
#include "tests/support/window_services.h"

#include <QSignalSpy>

#include <functional>

namespace {

class BoxFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form = Started();
        box = form->cuadro(0);
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }

    bool HasRed(const QImage &img)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(255, 0, 0))
                    return true;
        return false;
    }

    std::unique_ptr<Form1> form;
    qzmBox *box = nullptr;
};

} // namespace

using BoxControl = BoxFixture;
using BoxPaint = BoxFixture;

TEST_F(BoxControl, WhichAssignmentsRepaint)
{
    struct Case
    {
        const char *prop;
        QVariant value;
        bool repaints;
    } cases[] = {
        {"LineColor", 255, false},        {"Hyperlink", QStringLiteral("http://x"), false},
        {"LinkType", 2, false},           {"UsePicture", false, false},
        {"PicArray", QByteArray("abc"), false}, {"PictureName", QStringLiteral("a.png"), false},
        {"Enabled", false, true},
        {"Shadow", true, true},           {"ShadowPosition", QStringLiteral("5"), true},
        {"BackColor", 0x00FF00, true},    {"Caption", QStringLiteral("x"), true},
        {"Margin", 30, true},             {"FontBold", true, true},
    };
    for (const Case &c : cases) {
        const int before = box->PaintCount();
        rf::Dispatch::set(box, QString::fromLatin1(c.prop), c.value);
        EXPECT_EQ(box->PaintCount() - before, c.repaints ? 1 : 0) << c.prop;
    }
    // The box's own tag repaints; by name "Tag" is the window's Tag and
    // "tag" the box's own (a name in the caller's case is taken first).
    int before = box->PaintCount();
    box->setBoxTag(QStringLiteral("t"));
    EXPECT_EQ(box->PaintCount(), before + 1);
    before = box->PaintCount();
    rf::Dispatch::set(box, QStringLiteral("Tag"), QStringLiteral("w"));
    EXPECT_EQ(box->PaintCount(), before);
    EXPECT_EQ(form->doc().Box(0).Tag, QStringLiteral("w"));
    EXPECT_EQ(form->doc().Box(0).tag, QStringLiteral("t"));
    rf::Dispatch::set(box, QStringLiteral("tag"), QStringLiteral("u"));
    EXPECT_EQ(form->doc().Box(0).tag, QStringLiteral("u"));
    EXPECT_EQ(form->doc().Box(0).Tag, QStringLiteral("w"));
    // Kept as a long whatever was given.
    EXPECT_EQ(box->ShadowPosition().typeId(), QMetaType::Int);
    EXPECT_EQ(box->ShadowPosition().toInt(), 5);
    EXPECT_EQ(form->doc().Box(0).LineColor, 255);
}

TEST_F(BoxControl, LetUpdateOffSuppressesRepaint)
{
    box->setLetUpdate(false);
    const int before = box->PaintCount();
    const QImage face = box->SurfaceImage().copy();
    for (int i = 0; i < 20; ++i) {
        box->setBackColor(0x10 * i);
        box->setCaption(QString::number(i));
        box->setShape(qint16(i % 4));
    }
    EXPECT_EQ(box->PaintCount(), before);
    EXPECT_EQ(box->SurfaceImage(), face);
    box->UpdateCtl();
    EXPECT_EQ(box->PaintCount(), before);
    box->setLetUpdate(true);
    EXPECT_EQ(box->PaintCount(), before);
    box->UpdateCtl();
    EXPECT_EQ(box->PaintCount(), before + 1);
    // The main window switches it for all boxes.
    form->LetUpdateCuadros(false);
    box->setCaption(QStringLiteral("again"));
    EXPECT_EQ(box->PaintCount(), before + 1);
    form->LetUpdateCuadros(true);
}

TEST_F(BoxControl, ExtraValuesTravelAsOneBlob)
{
    EXPECT_TRUE(box->SetProperty(QStringLiteral("Alpha"), 12));
    EXPECT_TRUE(box->SetProperty(QStringLiteral("beta"), QStringLiteral("two")));
    EXPECT_FALSE(box->SetProperty(QStringLiteral("ALPHA"), 1));  // keys are unique, any case
    EXPECT_EQ(box->GetProperty(QStringLiteral("alpha")).toInt(), 12);
    EXPECT_FALSE(box->GetProperty(QStringLiteral("gamma")).isValid());
    EXPECT_TRUE(box->PropertyExists(QStringLiteral("BETA")));

    const QByteArray blob = box->Properties();
    rf::PropertyBag bag;
    ASSERT_TRUE(bag.SetContents(blob));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("count")).toInt(), 2);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("key1")).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("c2")).toString(), QStringLiteral("two"));

    // Another box takes them over; an empty set removes them.
    form->doc().AddBoxFromBox0();
    qzmBox *other = form->cuadro(1);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->PropertyExists(QStringLiteral("alpha")));  // not copied from box 0
    other->setProperties(blob);
    EXPECT_EQ(other->GetProperty(QStringLiteral("Beta")).toString(), QStringLiteral("two"));
    EXPECT_TRUE(box->RemoveProperty(QStringLiteral("alpha")));
    EXPECT_FALSE(box->RemoveProperty(QStringLiteral("alpha")));
    EXPECT_TRUE(box->RemoveProperty(QStringLiteral("beta")));
    const QByteArray empty = box->Properties();
    bag.SetContents(empty);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("count")).toInt(), 0);
    other->setProperties(empty);
    EXPECT_EQ(form->doc().Box(1).Storage.size(), 0);

    // A blob naming one key twice keeps what came before the fault.
    rf::PropertyBag twice;
    twice.WriteProperty(QStringLiteral("count"), 3);
    twice.WriteProperty(QStringLiteral("key1"), QStringLiteral("a"));
    twice.WriteProperty(QStringLiteral("c1"), 1);
    twice.WriteProperty(QStringLiteral("key2"), QStringLiteral("A"));
    twice.WriteProperty(QStringLiteral("c2"), 2);
    EXPECT_FALSE(other->LoadProperties(twice.Contents()));
    EXPECT_EQ(form->doc().Box(1).Storage.size(), 1);
    // Bytes that are no property set leave none.
    EXPECT_FALSE(other->LoadProperties(QByteArray("garbage")));
    EXPECT_EQ(form->doc().Box(1).Storage.size(), 0);
    // A huge count is bounded by the keys that are there.
    rf::PropertyBag huge;
    huge.WriteProperty(QStringLiteral("count"), 2000000000);
    EXPECT_FALSE(other->LoadProperties(huge.Contents()));
    EXPECT_EQ(form->doc().Box(1).Storage.size(), 1);
}

TEST_F(BoxControl, StringCountToogleRmAndMark)
{
    struct Case
    {
        QString text, item;
        int n;
    } cases[] = {{QStringLiteral("a\r\nb\r\nc"), QStringLiteral("\r\n"), 2},
                 {QStringLiteral("aaa"), QStringLiteral("aa"), 2},
                 {QStringLiteral("Aa"), QStringLiteral("a"), 1},
                 {QString(), QStringLiteral("a"), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(box->StringCount(c.text, c.item), c.n) << c.text.toStdString();

    box->ToogleRm();
    EXPECT_FALSE(box->rm().visible);
    box->setRemarked(true);
    EXPECT_TRUE(box->rm().visible);
    box->ToogleRm();
    EXPECT_FALSE(box->rm().visible);
    box->ToogleRm();
    EXPECT_TRUE(box->rm().visible);
    form->TimerFlash_Timer();
    EXPECT_FALSE(box->rm().visible);
    form->TimerFlash_Timer();
    box->setRemarked(false);
    EXPECT_FALSE(box->rm().visible);

    box->setShape(2);
    EXPECT_EQ(box->sel().forma, qzmBox::Forma::Ellipse);
    EXPECT_EQ(box->rm().forma, qzmBox::Forma::Ellipse);
    box->setShape(7);
    EXPECT_EQ(box->sel().forma, qzmBox::Forma::RoundedRectangle);
    box->setShape(1);

    box->setBorderStyle(1);
    EXPECT_TRUE(box->sel().visible);
    box->Mark(true);
    EXPECT_TRUE(box->sel().invert);
    EXPECT_TRUE(box->sel().filled);
    box->Mark(false);
    EXPECT_FALSE(box->sel().visible);  // until the next repaint
    box->UpdateCtl();
    EXPECT_TRUE(box->sel().visible);
}

TEST_F(BoxControl, MarkInvertsTheFace)
{
    box->setShape(0);
    const QImage plain = box->Composed();
    box->Mark(true);
    const QImage marked = box->Composed();
    const QPoint mid(plain.width() / 2, plain.height() / 2);
    const QColor a = plain.pixelColor(mid), b = marked.pixelColor(mid);
    EXPECT_EQ(b, QColor(255 - a.red(), 255 - a.green(), 255 - a.blue()));
}

TEST_F(BoxControl, PropertySetRoundTripAndDefaults)
{
    box->setCaption(QStringLiteral("Caja"));
    box->setMargin(60);
    box->setFontBold(true);
    rf::PropertyBag bag;
    box->WriteProperties(bag);
    EXPECT_FALSE(bag.Contains(QStringLiteral("Margin")));  // equal to its default
    EXPECT_TRUE(bag.Contains(QStringLiteral("Font")));
    EXPECT_TRUE(bag.Contains(QStringLiteral("Shape")));  // box 0 is rounded

    form->doc().AddBoxFromBox0();
    qzmBox *nb = form->cuadro(1);
    const int before = nb->PaintCount();
    nb->ReadProperties(bag);
    EXPECT_EQ(nb->PaintCount(), before + 1);  // one repaint at the end
    EXPECT_EQ(nb->Caption(), QStringLiteral("Caja"));
    EXPECT_TRUE(nb->FontBold());
    EXPECT_EQ(nb->Shape(), 1);
    EXPECT_EQ(nb->Font().family(), box->Font().family());

    // An empty set gives the defaults.
    nb->ReadProperties(rf::PropertyBag());
    EXPECT_EQ(nb->Caption(), QStringLiteral("Nuevo cuadro"));
    EXPECT_EQ(nb->BackColor(), rf::kSysButtonFace);
    EXPECT_FLOAT_EQ(nb->Margin(), 60);
    EXPECT_EQ(nb->BackStyle(), 1);
}

TEST_F(BoxPaint, HandleAndSelectionOutline)
{
    struct Case
    {
        qint16 shape;
        const char *caption;
        bool handle;
    } cases[] = {{0, "texto", false}, {0, "", true}, {1, "texto", true}, {2, "texto", true}, {3, "texto", true}};
    for (const Case &c : cases) {
        box->setShape(c.shape);
        box->setCaption(QString::fromLatin1(c.caption));
        box->setBorderStyle(1);
        EXPECT_EQ(box->dragger(4).visible, c.handle) << c.shape << c.caption;
        EXPECT_TRUE(box->sel().visible);
        if (c.handle) {
            EXPECT_FLOAT_EQ(box->dragger(4).left, box->ScaleWidth() - 105);
            EXPECT_FLOAT_EQ(box->dragger(4).top, box->ScaleHeight() - 105);
        }
        for (int i = 0; i < 8; ++i) {
            if (i != 4) {
                EXPECT_FALSE(box->dragger(i).visible);
            }
        }
        box->setBorderStyle(0);
        EXPECT_FALSE(box->sel().visible);
        EXPECT_FALSE(box->dragger(4).visible);
    }
    EXPECT_FLOAT_EQ(box->sel().left, 15);
    EXPECT_FLOAT_EQ(box->sel().width, box->ScaleWidth() - 15);
    // The outline is drawn in blue over the face.
    box->setBorderStyle(1);
    const QImage face = box->Composed();
    EXPECT_EQ(face.pixelColor(face.width() / 2, 1), QColor(0, 0, 255));
}

// Decorations drawn once and laid over every face that shows the same ones
// give the pixels of decorations drawn on each face: the selection outline,
// the remark outline and the handles on every shape, alone and together,
// and the inverted area of a marked box, in the face and as painted on the
// page.
TEST_F(BoxPaint, SharedDecorationsGiveThePixelsOfDecorationsDrawnOnTheFace)
{
    struct Shown
    {
        QImage face, painted;
    };
    const auto take = [&](bool share) {
        const bool before = qzmBox::ShareDecorations(share);
        Shown s;
        s.face = box->Composed();
        s.painted = QImage(box->geometry().size() + QSize(4, 4), QImage::Format_RGB32);
        s.painted.fill(Qt::darkCyan);
        {
            QPainter p(&s.painted);
            p.translate(-box->geometry().topLeft() + QPoint(2, 2));
            // Within a part of the face, as a repaint of part of the page.
            box->PaintFace(p, box->geometry().adjusted(3, 2, 0, -1));
        }
        qzmBox::ShareDecorations(before);
        return s;
    };
    form->doc().MutableBox(0).Remarked = true;
    int decorated = 0, outlined = 0;
    for (qint16 shape : {0, 1, 2, 3}) {
        for (int border : {0, 1}) {
            for (bool remark : {false, true}) {
                for (bool marked : {false, true}) {
                    box->setShape(shape);
                    box->setCaption(QStringLiteral("texto"));
                    box->setBorderStyle(border);
                    // Unmarked, the repaint shows the selection outline of
                    // a selected box (border style 1).
                    box->Mark(false);
                    box->UpdateCtl();
                    if (box->rm().visible != remark)
                        box->ToogleRm();
                    if (marked)
                        box->Mark(true);
                    const bool shows = box->sel().visible || box->rm().visible || box->dragger(4).visible;
                    decorated += shows ? 1 : 0;
                    outlined += box->sel().visible && !box->sel().invert ? 1 : 0;
                    const Shown shared = take(true);
                    const Shown drawn = take(false);
                    const QString what = QStringLiteral("shape %1, border %2, remark %3, marked %4")
                                             .arg(shape)
                                             .arg(border)
                                             .arg(remark)
                                             .arg(marked);
                    EXPECT_TRUE(shared.face == drawn.face) << qPrintable(what);
                    EXPECT_TRUE(shared.painted == drawn.painted) << qPrintable(what);
                    // The decorations show: the face differs from the bare surface.
                    if (shows)
                        EXPECT_FALSE(shared.face == box->SurfaceImage()) << qPrintable(what);
                }
            }
        }
    }
    EXPECT_GT(decorated, 16);
    EXPECT_GE(outlined, 8);
}

TEST_F(BoxPaint, OpaqueRectangleEllipseAndSeeThrough)
{
    box->setCaption(QString());
    box->setBackColor(0x0000FF);  // red
    // A plain opaque rectangle shows its own fill, also over a grey page.
    box->setShape(0);
    QImage face = box->Composed();
    EXPECT_EQ(face.pixelColor(0, 0), QColor(255, 0, 0));
    // Its shape is painted on the page under it as well.
    EXPECT_EQ(form->cont()->Image().pixelColor(box->x() + 1, box->y() + 1), QColor(255, 0, 0));

    // An ellipse shows the page in its corners and its colour inside, once
    // the page under it is fresh (the full redraw ends by repainting boxes).
    box->setShape(2);
    form->RedibujarTodo(nullptr, false, 99, false);
    // The page's background, far from any box.
    const QColor kPage = form->cont()->Image().pixelColor(form->cont()->Image().width() - 2,
                                                          form->cont()->Image().height() - 2);
    face = box->Composed();
    EXPECT_EQ(face.pixelColor(0, 0), kPage);
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), QColor(255, 0, 0));

    // A see-through box paints nothing on the page and shows it.
    box->setTRANSPARENT(true);
    form->RedibujarTodo(nullptr, false, 99, false);
    face = box->Composed();
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), kPage);
    EXPECT_EQ(form->cont()->Image().pixelColor(box->x() + box->width() / 2, box->y() + box->height() / 2), kPage);
}

TEST_F(BoxPaint, CaptionIsPrintedInsideTheTextArea)
{
    box->setShape(0);
    box->setBackColor(0xFFFFFF);
    box->setForeColor(0);
    box->setMargin(0);
    box->Move(120, 120, 3000, 900);
    box->setAlignment(1);  // right
    box->setCaption(QStringLiteral("MMMM"));
    const QImage img = box->SurfaceImage();
    int minX = img.width(), maxX = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(minX, img.width() / 2);       // right-aligned
    EXPECT_GE(maxX, img.width() - 4);       // ends at the area's right edge
    // The surface's font has the fitted size; FontSize keeps its value.
    EXPECT_EQ(box->FontSize(), 9);
    box->setAutoSize(true);
    EXPECT_GT(box->Font().pointSizeF(), 9);
    EXPECT_EQ(box->FontSize(), 9);
}

TEST_F(BoxPaint, ErrorHatchWhenTheCaptionCannotBeLaidOut)
{
    QSignalSpy errors(box, &qzmBox::Error);
    box->setShape(0);
    box->setBackColor(0xFFFFFF);
    box->setCaption(QString());
    box->Move(120, 120, 1000, 600);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(HasRed(box->SurfaceImage()));
    // Height exactly twice the margin: the hatch, even with an empty caption.
    box->setMargin(300);
    EXPECT_GE(errors.count(), 1);
    const QImage img = box->SurfaceImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 0, 0));
    // The line from (120, 0) to (0, 120) twips: pixel (4, 4) lies on it.
    EXPECT_EQ(img.pixelColor(4, 4), QColor(255, 0, 0));
    EXPECT_NE(img.pixelColor(2, 2), QColor(255, 0, 0));
    // The box is usable again once the cause is gone.
    errors.clear();
    box->setMargin(0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(HasRed(box->SurfaceImage()));
    // A shape outside 0..3 always shows the hatch.
    box->setShape(9);
    EXPECT_GE(errors.count(), 1);
}

TEST_F(BoxPaint, DibujarFormaFillsEachShape)
{
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    rf::clsCont s(&page);
    s.setDrawWidth(3);
    struct Case
    {
        int forma;
        bool corner;  // the corner pixel of the rectangle is filled
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {7, false}};
    for (const Case &c : cases) {
        page.fill(Qt::white);
        form->DibujarForma(s, c.forma, 0x0000FF, 150, 150, 1500, 900);
        const bool any = page.pixelColor(10 + 50, 10 + 30) == QColor(255, 0, 0);
        EXPECT_EQ(any, c.forma >= 0 && c.forma <= 3) << c.forma;
        EXPECT_EQ(page.pixelColor(10, 10) == QColor(255, 0, 0), c.corner) << c.forma;
        EXPECT_EQ(page.pixelColor(150, 80), QColor(Qt::white)) << c.forma;  // outside
        EXPECT_EQ(s.DrawWidth(), 3);
        EXPECT_EQ(s.FillStyle(), rf::kFillTransparent);
    }
}


// A box keeps its last caption layout while nothing it depends on changes:
// after every change the face must be the one a box given the same values
// at once shows (caption, size, font, margin and automatic size).
TEST_F(BoxPaint, TheKeptCaptionLayoutFollowsEveryChange)
{
    rf::Document &doc = form->doc();
    doc.AddBoxFromBox0();
    qzmBox *fresh = form->cuadro(1);
    ASSERT_NE(fresh, nullptr);
    for (qzmBox *b : {box, fresh}) {
        b->setShape(0);
        b->setBackColor(0xFFFFFF);
        b->setForeColor(0);
    }
    const std::function<void(qzmBox *)> steps[] = {
        [](qzmBox *b) { b->setCaption(QStringLiteral("Una frase bastante larga para partirla")); },
        [](qzmBox *b) { b->Move(120, 120, 2400, 900); },
        [](qzmBox *b) { b->setFontBold(true); },
        [](qzmBox *b) { b->setMargin(60); },
        [](qzmBox *b) { b->setAutoSize(true); },
        [](qzmBox *b) { b->Move(120, 120, 1200, 1500); },
        [](qzmBox *b) { b->setCaption(QStringLiteral("Otra")); },
        [](qzmBox *b) { b->setAutoSize(false); },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i](box);
        box->UpdateCtl();
        box->UpdateCtl();  // the kept layout
        // The same values given at once to the other box, placed where the
        // first one is so that both show the same page under them.
        const rf::BoxData b = doc.Box(0);
        fresh->setLetUpdate(false);
        for (size_t k = 0; k <= i; ++k)
            steps[k](fresh);
        fresh->setLetUpdate(true);
        fresh->UpdateCtl();
        EXPECT_EQ(fresh->SurfaceImage(), box->SurfaceImage());
        EXPECT_EQ(fresh->Font(), box->Font());
        ASSERT_EQ(doc.Box(1).Caption, b.Caption);
    }
}

// Opening a document repaints every box; a face out of sight is drawn when
// it is first shown or read, and then it is the face a repaint draws at once.
TEST_F(BoxPaint, FacesOfAnOpenedDocumentAreDrawnWhenFirstReadAsAtOnce)
{
    rf::Document d;
    d.ResetDefault();
    for (int i = 1; i < 6; ++i)
        d.AddBoxFromBox0();
    const QString captions[] = {QStringLiteral("near"), QStringLiteral("far plain"),
                                QStringLiteral("far see-through"), QStringLiteral("far ellipse"),
                                QStringLiteral("far, and a caption far too long to fit in a box this small"),
                                QString()};
    for (int i = 0; i < 6; ++i) {
        rf::BoxData &b = d.MutableBox(i);
        b.Caption = captions[i];
        b.Visible = true;
        b.Left = i == 0 ? 300 : float(40000 + i * 2500);
        b.Top = i == 0 ? 300 : 30000;
        b.BackStyle = 1;
    }
    d.MutableBox(2).TRANSPARENT = true;
    d.MutableBox(3).Shape = 2;
    d.MutableBox(4).Width = 300;
    d.MutableBox(4).Height = 200;
    d.MutableBox(4).Margin = 120;
    d.Ligar(0, 2);
    const QString path = QDir::temp().filePath(QStringLiteral("caras_%1.qzm").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(rf::GuardarEsquema(d, path, false, {}));

    auto f = std::make_unique<Form1>(rf::test::WithoutPlugins());
    f->setCommandLine(path);
    f->Show();
    ASSERT_EQ(f->doc().Count(), 6);
    // In sight, a repaint draws at once; out of sight it waits.
    f->cuadro(0)->UpdateCtl();
    EXPECT_FALSE(f->cuadro(0)->FacePending());
    for (int i = 1; i < 6; ++i) {
        qzmBox *b = f->cuadro(i);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->FacePending()) << i;
        const QImage later = b->Composed();
        EXPECT_FALSE(b->FacePending()) << i;
        b->UpdateCtl();
        EXPECT_EQ(later, b->Composed()) << i;
        EXPECT_EQ(HasRed(b->SurfaceImage()), i == 4) << i;  // the caption that cannot be laid out
    }
    f.reset();
    QFile::remove(path);
}
