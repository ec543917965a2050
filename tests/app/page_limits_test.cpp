// The boxes stay within the largest page the program opens (16 000 pixels
// a side, 100 million in all) whatever the mouse and the keys do, so that a
// saved document always opens again; and a document whose boxes lie past
// it (written so before) opens with them on the page.
// (The moves are described without any limit, and such a document as
// refused; both depart from that so that what the program writes, it
// opens.)
#include "form_fixture.h"
#include "save_by_keys.h"

#include "app/box_control.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "model/interaction.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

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
