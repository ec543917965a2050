// What the page shows in the window as the program builds it: the page is
// cleared to the new back colour before anything is drawn on it, the page's
// drop shadow goes when the page moves, the tool bar's hover frame goes
// when the pointer leaves the bar, the box dialog opens with the focus, and
// a load shows the page's top-left corner with the scroll bars at 0.
#include "form_fixture.h"

#include "app/box_control.h"
#include "app/box_edit_dialog.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "platform/rounding.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class PageView : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form = Started();
        page = form->cont();
    }
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }
    // A pixel of the page far from box 0, as the page image holds it.
    QColor Empty() const { return page->Image().pixelColor(page->width() - 30, page->height() - 30); }

    std::unique_ptr<Form1> form;
    PageWidget *page = nullptr;
};

} // namespace

TEST_F(PageView, ThePageShowsItsOwnBackColourFromTheFirstRedraw)
{
    // The designed grey of the page never shows once the window is up.
    EXPECT_EQ(Empty(), QColor(Qt::white));
    for (const QColor &c : {QColor(200, 30, 40), QColor(10, 120, 240)}) {
        form->doc().fondocolor = c.red() | (c.green() << 8) | (c.blue() << 16);
        form->RedibujarTodo(nullptr, false, 0, false);
        EXPECT_EQ(Empty(), c) << "shown by the redraw that set it, not the next one";
    }
    // Set by name on the page itself: the page is cleared to it at once.
    page->setBackColor(0x00FF00);
    EXPECT_EQ(Empty(), QColor(0, 255, 0));
}

TEST_F(PageView, ThePagesShadowGoesWhenThePageMoves)
{
    form->resize(1200, 900);
    QApplication::processEvents();
    form->doc().SetContSize(9000, 6000);  // 600 x 400 pixels, within the window
    form->ComprobarScrolls(0);
    QTest::mousePress(page, Qt::MiddleButton, {}, QPoint(20, 150));  // below box 0
    QTest::mouseRelease(page, Qt::MiddleButton, {}, QPoint(20, 150));
    const QPoint at = page->pos();
    const QPoint beside(at.x() + 608, at.y() + 100);  // right of the page, in its shadow
    ASSERT_EQ(form->clientArea()->grab().toImage().pixelColor(beside), QColor(128, 128, 128));
    // A new diagram gives the page its own, smaller size: no shadow of the
    // old page stays beside it.
    form->NuevoEsquema();
    QApplication::processEvents();
    ASSERT_LT(page->x() + page->width(), beside.x());
    EXPECT_NE(form->clientArea()->grab().toImage().pixelColor(beside), QColor(128, 128, 128));
}

TEST_F(PageView, TheToolBarsHoverFrameGoesWhenThePointerLeavesTheBar)
{
    QWidget *bar = form->toolbar();
    auto *sel = bar->findChild<QLabel *>(QStringLiteral("sel"));
    ASSERT_NE(sel, nullptr);
    QToolButton *b = form->toolbar()->findChild<QToolButton *>(QStringLiteral("tool(3)"));
    ASSERT_NE(b, nullptr);
    QTest::mouseMove(b, QPoint(5, 5));
    ASSERT_GT(sel->x(), 0) << "the frame is round the button";
    // The pointer leaves the bar for the page without crossing its background.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_LT(sel->x() + sel->width(), 0);
}

TEST_F(PageView, TheBoxDialogOpensWithTheFocusInItsCaptionField)
{
    form->activateWindow();
    QApplication::processEvents();
    const QPoint onBox = form->cuadro(0)->pos() + QPoint(10, 10);
    QTest::mousePress(page, Qt::RightButton, {}, onBox);
    QTest::mouseRelease(page, Qt::RightButton, {}, onBox);
    auto *tx = qobject_cast<BoxEditDialog *>(rf::Ventanas::Find(QStringLiteral("tx")));
    ASSERT_NE(tx, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(tx->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), tx->Text1());
    // Typed keys go to the caption, not to the main window's shortcuts.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hola"));
    EXPECT_TRUE(tx->Text1()->toPlainText().endsWith(QStringLiteral("Hola")));
    delete tx;
}

// After a load the page shows its top-left corner and both scroll bars read
// 0: bars left where they were would take the page back there at the next
// redraw, so the first arrow key would scroll the view away from the box
// it moves.
TEST_F(PageView, ALoadShowsThePagesTopLeftWithBothBarsAtZero)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->resize(800, 600);
    QApplication::processEvents();
    // A page much larger than the window: a box far to the right and down.
    form->NuevoCuadro(99);
    form->cuadro(0)->Move(600, 600);
    form->cuadro(1)->Move(60000, 45000);
    form->RedibujarTodo(nullptr, false, 0, false);
    const QString path = dir.filePath(QStringLiteral("grande.qzm"));
    form->GuardarEsquema(path, false);
    auto *hs = form->findChild<QScrollBar *>(QStringLiteral("hs"));
    auto *vs = form->findChild<QScrollBar *>(QStringLiteral("vs"));
    ASSERT_TRUE(hs && vs);
    const struct
    {
        const char *what;
        std::function<void(Form1 &)> load;
    } cases[] = {
        {"open", [&path](Form1 &f) { f.CargarEsquema(path, 0); }},
        {"undo", [](Form1 &f) { f.Undo(); }},
    };
    for (const auto &c : cases) {
        // A change to undo, then the view scrolled to the far corner.
        const float left = form->doc().Box(0).Left;
        form->cuadro(0)->Move(900, 600);
        form->RedibujarTodo(nullptr, false, 0, false);
        ASSERT_GT(hs->maximum(), 0);
        ASSERT_GT(vs->maximum(), 0);
        hs->setValue(hs->maximum());
        vs->setValue(vs->maximum());
        c.load(*form);
        ASSERT_EQ(form->doc().Box(0).Left, left) << c.what;
        EXPECT_EQ(hs->value(), 0) << c.what;
        EXPECT_EQ(vs->value(), 0) << c.what;
        const QPoint topLeft(0, rf::TwipsToPixels(form->AlturaBarras()));
        EXPECT_EQ(page->pos(), topLeft) << c.what;
        // One arrow key moves the box and leaves the view where it is.
        qzmBox *b = form->cuadro(0);
        QTest::mouseClick(page, Qt::LeftButton, {}, b->geometry().center());
        ASSERT_EQ(page->FocusBox(), b) << c.what;
        QTest::keyClick(page, Qt::Key_Right);
        EXPECT_EQ(form->doc().Box(0).Left, left + 45) << c.what;
        EXPECT_EQ(page->pos(), topLeft) << c.what;
        EXPECT_EQ(hs->value(), 0) << c.what;
        EXPECT_EQ(vs->value(), 0) << c.what;
    }
}
