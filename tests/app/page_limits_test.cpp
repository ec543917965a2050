// The boxes stay within the largest page the program opens (16 000 pixels
// a side, 100 million in all) whatever the mouse and the keys do, so that a
// saved document always opens again; and a document whose boxes lie past
// it (written so before) opens with them on the page. A page whose picture
// the machine cannot hold is refused with a message, the document as it
// was.
// (The moves are described without any limit, and such a document as
// refused; both depart from that so that what the program writes, it
// opens.)
#include "form_fixture.h"
#include "save_by_keys.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/idioma.h"
#include "model/interaction.h"
#include "platform/dispatch.h"
#include "platform/large_image.h"
#include "platform/rounding.h"
#include "tests/support/menu_shortcut.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr float kMax = rf::kMaxPageTwips;  // 240 000 twips

// The page the document needs: its own size and 240 twips past its boxes.
bool PageFits(const rf::Document &d)
{
    double w = d.ContWidth(), h = d.ContHeight();
    for (int i = 0; i < d.Count(); ++i) {
        w = std::max(w, double(d.Box(i).Left) + d.Box(i).Width + 240);
        h = std::max(h, double(d.Box(i).Top) + d.Box(i).Height + 240);
    }
    return rf::PageSizeFits(w, h);
}

class PageLimits : public FormFixture
{
protected:
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }

    rf::Document &doc() { return form->doc(); }

    // A wide row of boxes, as a page of many boxes across ends: the page
    // 12 116 pixels wide; boxes 0..2 near its right end.
    void WideRow()
    {
        for (int i = 1; i < 5; ++i)
            form->NuevoCuadro(99);
        const float lefts[] = {200000, 203000, 209000, 240, 100000};
        for (int i = 0; i < 5; ++i) {
            qzmBox *b = form->cuadro(i);
            b->setCaption(QStringLiteral("Caja %1").arg(i));
            b->Move(lefts[i], 240 + 855 * float(i % 2), 1575, 615);
        }
        doc().SetContSize(181740, 8550);
        doc().QuitarSele();
        form->RedibujarTodo();
        QApplication::processEvents();
    }

    // A mouse move with the left button held.
    void Move(QPoint pos)
    {
        PageWidget *page = form->cont();
        QMouseEvent me(QEvent::MouseMove, QPointF(pos), QPointF(page->mapToGlobal(pos)), Qt::NoButton,
                       Qt::LeftButton, {});
        QApplication::sendEvent(page, &me);
    }

    // The document opened as the program opens the one named on its command
    // line: it must open, with no message, its boxes where `want` has them.
    void ExpectOpens(const QString &path, const rf::Document &want)
    {
        form.reset();
        m_messages->clear();
        form = Started(path);
        EXPECT_TRUE(m_messages->log().isEmpty()) << m_messages->log().value(0).text.toStdString();
        ASSERT_EQ(doc().Count(), want.Count());
        for (int i = 0; i < want.Count(); ++i) {
            EXPECT_EQ(doc().Box(i).Left, want.Box(i).Left) << i;
            EXPECT_EQ(doc().Box(i).Top, want.Box(i).Top) << i;
            EXPECT_EQ(doc().Box(i).Caption, want.Box(i).Caption) << i;
        }
        EXPECT_TRUE(PageFits(doc()));
    }

    std::unique_ptr<Form1> form;
    QTemporaryDir m_dir;
};

} // namespace

// Two boxes selected near the right end of the row and a third dragged to
// the page's right edge and on: the group stops where its farthest box
// meets the largest page, and the saved document opens.
TEST_F(PageLimits, ADragToTheRightEdgeKeepsEveryBoxOnThePageAndTheSavedDocumentOpens)
{
    form = Started();
    WideRow();
    doc().SetBoxValue(1, rf::BoxProp::BorderStyle, 1);
    doc().SetBoxValue(2, rf::BoxProp::BorderStyle, 1);
    PageWidget *page = form->cont();
    const QPoint press = form->cuadro(0)->pos() + QPoint(10, 10);
    QTest::mousePress(page, Qt::LeftButton, {}, press);
    // Along the row to the page's right edge, then past it (the page grows
    // as the boxes go).
    for (int x = press.x(); x <= page->width() + 3000; x += 500)
        Move(QPoint(x, press.y()));
    Move(QPoint(page->width() - 1, press.y()));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(page->width() - 1, press.y()));
    EXPECT_TRUE(PageFits(doc()));
    // The farthest box at the edge, the group as it was.
    EXPECT_EQ(doc().Box(2).Left, kMax - 240 - 1575);
    EXPECT_EQ(doc().Box(1).Left - doc().Box(0).Left, 3000);
    EXPECT_EQ(doc().Box(2).Left - doc().Box(0).Left, 9000);
    EXPECT_EQ(doc().ContWidth(), kMax);

    // The arrow keys take the group no farther.
    doc().SetBoxValue(2, rf::BoxProp::BorderStyle, 1);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(doc().Box(2).Left, kMax - 240 - 1575);
    EXPECT_TRUE(PageFits(doc()));

    // Nor does a resize from a box's corner.
    qzmBox *last = form->cuadro(2);
    const QPoint corner = last->pos() + QPoint(last->width() - 2, last->height() - 2);
    QTest::mousePress(page, Qt::LeftButton, {}, corner);
    Move(corner + QPoint(4000, 0));
    QTest::mouseRelease(page, Qt::LeftButton, {}, corner + QPoint(4000, 0));
    EXPECT_EQ(doc().Box(2).Width, 1575);
    EXPECT_TRUE(PageFits(doc()));

    const rf::Document saved = doc();
    const QString path = m_dir.filePath(QStringLiteral("fila"));
    SaveByKeys(*form, path);
    ExpectOpens(path + QStringLiteral(".qzm"), saved);
}

// A document written while a drag could still take a box past the largest
// page (one box at Left 288 900 twips) opens: that box is read onto the
// page at its right edge, the others where they were.
TEST_F(PageLimits, ADocumentWithABoxPastTheLargestPageOpens)
{
    rf::Document written;
    written.ResetDefault();
    for (int i = 1; i < 3; ++i)
        written.AddBoxFromBox0();
    const float lefts[] = {240, 180000, 288900};
    for (int i = 0; i < 3; ++i) {
        rf::BoxData &b = written.MutableBox(i);
        b.Left = lefts[i];
        b.Top = 240;
        b.Width = 1575;
        b.Height = 615;
        b.Caption = QStringLiteral("Caja %1").arg(i);
        b.Visible = true;
    }
    written.SetContSize(kMax, 8550);
    const QString path = m_dir.filePath(QStringLiteral("lejos.qzm"));
    ASSERT_TRUE(rf::GuardarEsquema(written, path, false, {}));

    rf::Document want = written;
    want.MutableBox(2).Left = kMax - 240 - 1575;
    ExpectOpens(path, want);
}

// A box's resize corner dragged left past the box's own left edge and up
// past its top edge asks for a width and a height below zero, sizes no box
// can have: each keeps the size the last move inside gave it, the window
// shows the box at the size its record holds, and the saved document opens
// with it. With the grid and without.
TEST_F(PageLimits, ACornerDraggedPastTheBoxsOwnEdgesKeepsASizeTheBoxCanHave)
{
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "no grid");
        form = Started();
        doc().Grid = grid;
        doc().GridX = 150;
        doc().GridY = 150;
        form->NuevoCuadro(99);
        const int a = doc().UBound();
        qzmBox *box = form->cuadro(a);
        box->setCaption(QStringLiteral("Esquina"));
        box->Move(3000, 3000, 1500, 600);
        doc().QuitarSele();
        form->RedibujarTodo();
        QApplication::processEvents();
        PageWidget *page = form->cont();
        const QPoint corner = box->pos() + QPoint(box->width() - 2, box->height() - 2);
        QTest::mousePress(page, Qt::LeftButton, {}, corner);
        ASSERT_TRUE(form->ResizingBox());
        // Inside the box first: 750 x 450 twips from its top-left corner.
        const QPoint origin = box->pos();
        Move(origin + QPoint(50, 30));
        const float width = grid ? 750 : 810, height = grid ? 450 : 510;
        EXPECT_EQ(doc().Box(a).Width, width);
        EXPECT_EQ(doc().Box(a).Height, height);
        // Then 6 780 twips left of its left edge and 1 800 above its top.
        const QPoint past = origin - QPoint(452, 120);
        Move(past);
        QTest::mouseRelease(page, Qt::LeftButton, {}, past);
        EXPECT_EQ(doc().Box(a).Width, width);
        EXPECT_EQ(doc().Box(a).Height, height);
        EXPECT_EQ(doc().Box(a).Left, 3000);
        EXPECT_EQ(box->size(), QSize(int(width) / 15, int(height) / 15));
        EXPECT_TRUE(PageFits(doc()));

        const rf::Document saved = doc();
        const QString path = m_dir.filePath(grid ? QStringLiteral("rejilla") : QStringLiteral("libre"));
        SaveByKeys(*form, path);
        ExpectOpens(path + QStringLiteral(".qzm"), saved);
        EXPECT_EQ(doc().Box(a).Width, width);
        EXPECT_EQ(doc().Box(a).Height, height);
        form.reset();
    }
}

// A document that holds boxes of a width or height below zero (written
// while a resize corner could pass the box's own edge), one of them at
// Left 1e8: each such size is passed over as a value no box can have (the
// box keeps the size it starts with, box 0's) and the load names it; the
// far box is read onto the page. Saved and opened again, every box is where
// and as large as it was.
TEST_F(PageLimits, ADocumentWithSizesBelowZeroOpensWithSizesTheBoxesCanHave)
{
    rf::Document written;
    written.ResetDefault();
    for (int i = 1; i < 3; ++i)
        written.AddBoxFromBox0();
    const struct
    {
        float left, top, width, height;
    } places[] = {{240, 240, 1575, 615}, {1.0e8f, 240, -6780, 615}, {3000, 1200, 900, -300}};
    for (int i = 0; i < 3; ++i) {
        rf::BoxData &b = written.MutableBox(i);
        b.Left = places[i].left;
        b.Top = places[i].top;
        b.Width = places[i].width;
        b.Height = places[i].height;
        b.Caption = QStringLiteral("Caja %1").arg(i);
        b.Visible = true;
    }
    written.SetContSize(9000, 8550);
    const QString path = m_dir.filePath(QStringLiteral("negativo.qzm"));
    ASSERT_TRUE(rf::GuardarEsquema(written, path, false, {}));

    form = Started(path);
    ASSERT_EQ(m_messages->log().size(), 1);
    const QString told = m_messages->log().at(0).text;
    EXPECT_TRUE(told.contains(QStringLiteral("box1 (width)"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("box2 (height)"))) << told.toStdString();
    ASSERT_EQ(doc().Count(), 3);
    EXPECT_EQ(doc().Box(1).Width, 1575);
    EXPECT_EQ(doc().Box(1).Height, 615);
    EXPECT_EQ(doc().Box(2).Width, 900);
    EXPECT_EQ(doc().Box(2).Height, 615);
    EXPECT_EQ(doc().Box(1).Left, kMax - 240 - 1575);
    EXPECT_EQ(doc().Box(2).Left, 3000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form->cuadro(i)->size(), QSize(rf::CInt(doc().Box(i).Width / 15), rf::CInt(doc().Box(i).Height / 15)))
            << i;
    EXPECT_TRUE(PageFits(doc()));

    const rf::Document saved = doc();
    const QString again = m_dir.filePath(QStringLiteral("otra vez"));
    SaveByKeys(*form, again);
    ExpectOpens(again + QStringLiteral(".qzm"), saved);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc().Box(i).Width, saved.Box(i).Width) << i;
        EXPECT_EQ(doc().Box(i).Height, saved.Box(i).Height) << i;
    }
}

// A plug-in sets a box's place or size by name past the largest page: the
// box stops at the page's edge, as a drag stops there, on the side the
// value was for. What the plug-in reads back by name, the box's record, the
// box on the page and a fresh window opening the saved document all agree.
// Also beside a box far down, which leaves a narrower largest page.
// (A value set by name is described as taken whole: the stop at the edge
// departs from that, as the drags' stop does, so that the window shows the
// document the program opens again.)
TEST_F(PageLimits, APlaceOrSizeSetByNamePastTheLargestPageIsWhatTheSavedDocumentOpensWith)
{
    const struct
    {
        const char *what;
        bool tallPage;  // box 0 far down: the page then no wider than 7 468 px
        std::function<void(QObject *)> set;
        float left, top, width, height;  // box 1 afterwards
    } cases[] = {
        {"Left", false, [](QObject *o) { rf::Dispatch::call(o, QStringLiteral("Left"), {300000}, rf::CallKind::Let); },
         kMax - 240 - 1575, 1200, 1575, 615},
        {"Top", false, [](QObject *o) { rf::Dispatch::call(o, QStringLiteral("Top"), {3.0e7}, rf::CallKind::Let); },
         3000, kMax - 240 - 615, 1575, 615},
        {"Width", false, [](QObject *o) { rf::Dispatch::call(o, QStringLiteral("Width"), {300000}, rf::CallKind::Let); },
         3000, 1200, kMax - 240 - 3000, 615},
        {"Height", false,
         [](QObject *o) { rf::Dispatch::call(o, QStringLiteral("Height"), {1.0e8}, rf::CallKind::Let); }, 3000, 1200,
         1575, kMax - 240 - 1200},
        {"Move", false,
         [](QObject *o) { rf::Dispatch::call(o, QStringLiteral("Move"), {300000, 250000}, rf::CallKind::Method); },
         kMax - 240 - 1575, 93750 - 240 - 615, 1575, 615},
        {"Left beside a box far down", true,
         [](QObject *o) { rf::Dispatch::call(o, QStringLiteral("Left"), {300000}, rf::CallKind::Let); },
         112020 - 240 - 1575, 1200, 1575, 615},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form = Started();
        form->NuevoCuadro(99);
        form->cuadro(0)->Move(240, c.tallPage ? 200000 : 240, 1575, 615);
        form->cuadro(1)->Move(3000, 1200, 1575, 615);
        form->cuadro(1)->setCaption(QStringLiteral("Lejos"));
        doc().QuitarSele();
        form->RedibujarTodo();
        QApplication::processEvents();
        QObject *box = rf::Dispatch::call(form.get(), QStringLiteral("cuadro"), {1}).value<QObject *>();
        ASSERT_TRUE(box);
        c.set(box);
        form->RedibujarTodo();
        QApplication::processEvents();
        const rf::BoxData &b = doc().Box(1);
        EXPECT_EQ(b.Left, c.left);
        EXPECT_EQ(b.Top, c.top);
        EXPECT_EQ(b.Width, c.width);
        EXPECT_EQ(b.Height, c.height);
        EXPECT_EQ(rf::Dispatch::get(box, QStringLiteral("Left")).toDouble(), double(b.Left));
        EXPECT_EQ(rf::Dispatch::get(box, QStringLiteral("Width")).toDouble(), double(b.Width));
        EXPECT_EQ(form->cuadro(1)->geometry(), QRect(rf::CInt(b.Left / 15), rf::CInt(b.Top / 15),
                                                      rf::CInt(b.Width / 15), rf::CInt(b.Height / 15)));
        EXPECT_TRUE(PageFits(doc()));
        EXPECT_EQ(doc().Box(0).Top, c.tallPage ? 200000 : 240);

        const rf::Document saved = doc();
        const QSize page = form->cont()->Image().size();
        const QString path = m_dir.filePath(QStringLiteral("por nombre.qzm"));
        form->GuardarEsquema(path, false);
        ExpectOpens(path, saved);
        EXPECT_EQ(doc().Box(1).Width, saved.Box(1).Width);
        EXPECT_EQ(doc().Box(1).Height, saved.Box(1).Height);
        EXPECT_EQ(form->cont()->Image().size(), page);
        form.reset();
    }
}

// A box at the page's right edge: a new box made beside it (120 twips right
// and down) and a copy of it pasted (240 twips right and down) stop at the
// edge too, and the saved document opens with every box where the window
// has it. (The new box's and the pasted boxes' places are described
// without a limit: the stop departs from that, as the drags' stop does.)
TEST_F(PageLimits, ANewBoxOrAPasteBesideABoxAtTheEdgeStaysOnThePage)
{
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "paste" : "new box");
        form = Started();
        form->NuevoCuadro(99);
        form->cuadro(1)->Move(kMax - 240 - 1575, 1200, 1575, 615);
        doc().QuitarSele();
        form->RedibujarTodo();
        QApplication::processEvents();
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(1)->geometry().center());
        ASSERT_EQ(doc().cuadrosel(), 1);
        if (paste) {
            rf::test::Shortcut(*form, "mCopiar");
            rf::test::Shortcut(*form, "mPegar");
        } else {
            form->NuevoCuadro(0);
        }
        QApplication::processEvents();
        ASSERT_EQ(doc().Count(), 3);
        EXPECT_EQ(doc().Box(2).Left, kMax - 240 - 1575);
        EXPECT_EQ(doc().Box(2).Top, paste ? 1440 : 1320);
        EXPECT_TRUE(PageFits(doc()));
        const rf::Document saved = doc();
        const QString path = m_dir.filePath(QStringLiteral("al borde.qzm"));
        form->GuardarEsquema(path, false);
        ExpectOpens(path, saved);
        form.reset();
    }
}

namespace {

// While one lives, the machine gives no memory for a picture of more than
// `most` bytes.
class MemoryBound
{
public:
    explicit MemoryBound(qint64 most)
        : m_old(std::exchange(rf::LargeImageMemoryTest(), [most](qint64 bytes) { return bytes <= most; }))
    {
    }
    ~MemoryBound() { rf::LargeImageMemoryTest() = m_old; }
    MemoryBound(const MemoryBound &) = delete;
    MemoryBound &operator=(const MemoryBound &) = delete;

private:
    std::function<bool(qint64)> m_old;
};

constexpr qint64 kPictureBound = qint64(64) << 20;

// The messages shown so far with this text.
int Told(const rf::ScriptedMessages &messages, const QString &text)
{
    return int(std::count_if(messages.log().begin(), messages.log().end(),
                             [&](const rf::ScriptedMessages::Request &r) { return r.text == text; }));
}

} // namespace

// A document whose page needs a picture the machine cannot hold (here
// 15 000 x 6 000 pixels, 360 MB, past a bound of 64 MB) is refused with the
// message of a document too large to open: opened over another, that one
// stays as it was, its page included; named on the command line, the
// window opens with the empty document.
TEST_F(PageLimits, ADocumentWhosePageTheMachineCannotHoldIsRefusedAndTheOpenOneStays)
{
    rf::Document big;
    big.ResetDefault();
    big.MutableBox(0).Caption = QStringLiteral("Lejos");
    big.MutableBox(0).Left = 200000;
    big.MutableBox(0).Visible = true;
    big.SetContSize(15000 * 15, 6000 * 15);
    const QString bigPath = m_dir.filePath(QStringLiteral("grande.qzm"));
    ASSERT_TRUE(rf::GuardarEsquema(big, bigPath, false, {}));

    for (const bool overAnother : {true, false}) {
        SCOPED_TRACE(overAnother ? "opened over a document" : "named on the command line");
        form.reset();
        m_messages->clear();
        const MemoryBound bound(kPictureBound);
        QString name;
        if (overAnother) {
            form = Started();
            WideRow();
            name = doc().NombreActual;
        }
        const rf::Document before = overAnother ? doc() : rf::Document();
        const QSize page = overAnother ? form->cont()->size() : QSize();
        if (overAnother)
            form->CargarEsquema(bigPath, 0);
        else
            form = Started(bigPath);
        QApplication::processEvents();
        ASSERT_EQ(m_messages->log().size(), 1);
        EXPECT_EQ(m_messages->log()[0].text,
                  modIdioma::LeerMensaje(QStringLiteral("f6")).replace(QLatin1String("%1"), bigPath));
        EXPECT_EQ(Told(*m_messages, modIdioma::LeerMensaje(QStringLiteral("f8"))), 0);
        // Nothing of the refused document, the page picture whole.
        for (int i = 0; i < doc().Count(); ++i)
            EXPECT_NE(doc().Box(i).Caption, QStringLiteral("Lejos"));
        EXPECT_NE(doc().NombreActual, bigPath);
        EXPECT_EQ(form->cont()->Pixels().size(), form->cont()->size());
        EXPECT_LE(qint64(form->cont()->Pixels().sizeInBytes()), kPictureBound);
        if (overAnother) {
            EXPECT_EQ(doc().NombreActual, name);
            EXPECT_EQ(doc().ContWidth(), before.ContWidth());
            EXPECT_EQ(doc().ContHeight(), before.ContHeight());
            EXPECT_EQ(form->cont()->size(), page);
            ASSERT_EQ(doc().Count(), before.Count());
            for (int i = 0; i < before.Count(); ++i) {
                EXPECT_EQ(doc().Box(i).Caption, before.Box(i).Caption) << i;
                EXPECT_EQ(doc().Box(i).Left, before.Box(i).Left) << i;
            }
        }
    }
}

// A box dragged far past the page's right edge asks for a page whose
// picture the machine cannot hold: the page keeps its size (in the
// document and on screen), the box goes where it is dragged, partly off the
// page, the user is told once that the memory did not suffice, and the
// next edits go on as before. A small step past the edge, within the room
// the picture keeps, still grows the page.
TEST_F(PageLimits, ADragThatWouldNeedAPageTheMachineCannotHoldKeepsThePage)
{
    form = Started();
    WideRow();
    const rf::Document before = doc();
    PageWidget *page = form->cont();
    const QSize size = page->size();
    // Room for the page as it is and a little more.
    const MemoryBound bound(qint64(size.width() + 200) * size.height() * 4);
    m_messages->clear();

    const QPoint press = form->cuadro(0)->pos() + QPoint(10, 10);
    QTest::mousePress(page, Qt::LeftButton, {}, press);
    const QPoint far(size.width() + 8000, press.y());
    Move(far);
    Move(far + QPoint(100, 0));
    QTest::mouseRelease(page, Qt::LeftButton, {}, far + QPoint(100, 0));
    QApplication::processEvents();

    EXPECT_EQ(Told(*m_messages, modIdioma::LeerMensaje(QStringLiteral("f8"))), 1);
    EXPECT_EQ(m_messages->log().size(), 1);
    EXPECT_EQ(doc().ContWidth(), before.ContWidth());
    EXPECT_EQ(doc().ContHeight(), before.ContHeight());
    EXPECT_EQ(page->size(), size);
    EXPECT_EQ(page->Pixels().size(), size);
    // The box moved; nothing else changed.
    EXPECT_GT(doc().Box(0).Left, before.Box(0).Left);
    ASSERT_EQ(doc().Count(), before.Count());
    for (int i = 0; i < before.Count(); ++i) {
        EXPECT_EQ(doc().Box(i).Caption, before.Box(i).Caption) << i;
        if (i != 0)
            EXPECT_EQ(doc().Box(i).Left, before.Box(i).Left) << i;
    }

    // Back onto the page, and a step past its edge the memory allows.
    qzmBox *box = form->cuadro(0);
    box->Move(float(size.width() - 60) * rf::kTwipsPerPixel, box->Top(), box->Width(), box->Height());
    form->RedibujarTodo();
    QApplication::processEvents();
    EXPECT_GT(doc().ContWidth(), before.ContWidth());
    EXPECT_EQ(page->Pixels().size(), page->size());
    EXPECT_EQ(m_messages->log().size(), 1);
}
