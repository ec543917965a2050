// The property windows as the program reaches them: menu items and keys,
// the colour button of the tool bar, and the document read back.
#include "form_fixture.h"

#include "app/ventanas.h"
#include "controls/tab_strip.h"
#include "model/idioma.h"
#include "tests/support/wait.h"
#include "windows/advanced_dialog.h"
#include "windows/arrow_dialog.h"
#include "windows/background_dialog.h"
#include "windows/color_picker.h"
#include "windows/grid_dialog.h"
#include "windows/shadow_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QCloseEvent>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

// Drives the property windows from the main form and checks what they leave in the document. Each
// test starts a form, opens a window through a menu item or the tool bar, looks it up by its short
// name in rf::Ventanas, works its controls or click handlers, and reads the form's values back.
// Windows that stay open beside the form are used straight after the command returns. Modal ones
// hold the command until they end, so WhenShown has to be called before the trigger; its step then
// runs inside the window's own event loop.
class PropertyWindows : public FormFixture
{
protected:
    // Runs `step` on the window `name` once it is shown modally.
    void WhenShown(const char *name, std::function<void(QWidget *)> step)
    {
        // Copied into a QString that the timer's lambda holds by value, since WhenShown has
        // returned long before the lambda runs.
        const QString n = QString::fromLatin1(name);
        // The timer has no parent and frees itself once the window is found. It has to live past
        // this call, because the window appears only when the caller triggers its command.
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, n, step] {
            QWidget *w = rf::Ventanas::Find(n);
            if (w && w->isVisible()) {
                // Stopped before the step runs: a step that lets events through would otherwise be
                // started again by the next tick. Deletion is deferred because this code is
                // running from the timer's own signal.
                timer->stop();
                timer->deleteLater();
                step(w);
            }
        });
        timer->start();
    }
};

TEST_F(PropertyWindows, MenuItemsAreEnabledWithTheirKeys)
{
    auto f = Started();
    struct Item { const char *name; const char *key; };
    const Item items[] = {{"mConfigAdv", "F6"}, {"mBordeCuadros", "F7"}, {"mAjustesCuadrícula", "F8"},
                          {"mFlechas", "F9"}, {"mConfigurarCuadricula", ""}, {"mTipoSombra", ""},
                          {"mConfigSombras", ""}, {"mCambiarFondo", ""}, {"mColorFuente", ""}};
    for (const Item &i : items) {
        // The names are read as UTF-8 because "mAjustesCuadrícula" has an accented letter, which
        // takes two bytes and would become two wrong characters if read as Latin-1.
        QAction *a = f->MenuItem(QString::fromUtf8(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_TRUE(a->isEnabled()) << i.name;
        // An empty key marks an item whose shortcut is not checked; it does not assert that the
        // item has none.
        if (*i.key) {
            EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(i.key)) << i.name;
        }
    }
}

TEST_F(PropertyWindows, AdvancedFromItsMenusOnTheirTabs)
{
    auto f = Started();
    // A copy of the settings, not a reference, so that the comparison below can show that opening
    // the window by itself changes none of them.
    const rf::DocumentSettings before = f->doc();
    f->MenuItem(QStringLiteral("mBordeCuadros"))->trigger();
    auto *ad = qobject_cast<rf::AdvancedDialog *>(rf::Ventanas::Find(QStringLiteral("ad")));
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->isVisible());
    EXPECT_EQ(ad->PaginaActual(), 5);
    EXPECT_TRUE(static_cast<const rf::DocumentSettings &>(f->doc()) == before);
    // This window writes at once, with no accept button: the depth is read back from the form
    // while the window is still open.
    ad->sombrat_Click(0);
    EXPECT_EQ(f->get_ShProf(), 120);
    // The second command reaches the window already open: the same pointer now reports page 3
    // instead of 5.
    f->MenuItem(QStringLiteral("mTipoSombra"))->trigger();
    EXPECT_EQ(ad->PaginaActual(), 3);
    // Read after the shadow click and the page change, so that any rise seen below comes from
    // closing the window.
    const int undo = f->get_NivelUndo();
    ad->close();
    QApplication::processEvents();
    EXPECT_GT(f->get_NivelUndo(), undo);  // closing redraws, which records a level
}

// Guards: the tabs were sized to their captions, and the selected tab
// painted a block of its colour about 16 pixels down into the page under
// it, over the page's first controls.
TEST_F(PropertyWindows, AdvancedSettingsTabsAre115By20AndLeaveThePageUnderThemAlone)
{
    auto f = Started();
    f->MenuItem(QStringLiteral("mConfigAdv"))->trigger();
    auto *ad = qobject_cast<rf::AdvancedDialog *>(rf::Ventanas::Find(QStringLiteral("ad")));
    ASSERT_NE(ad, nullptr);
    auto *tabs = ad->findChild<ctlTabs *>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    for (int sel = 1; sel <= 5; ++sel) {
        SCOPED_TRACE(sel);
        // Selected with a real click at the centre of the tab's rectangle, which also checks that
        // TabRect agrees with where the strip takes clicks.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(sel).center());
        ASSERT_EQ(tabs->SelectedTab(), sel);
        for (int i = 1; i <= 5; ++i) {
            const int l = (i - 1) * 115;
            // Tabs stand 115 pixels apart. The selected one covers its whole cell plus a pixel to
            // the right and below; the others are drawn in by one pixel. With tab 2 selected, it
            // starts at x 115 and is 116 wide, while tab 3 starts at 231 and is 114 wide.
            EXPECT_EQ(tabs->TabRect(i), i == sel ? QRect(l, 0, 116, 21) : QRect(l + 1, 1, 114, 19)) << i;
        }
        // As shown, the rows between the band and the pages (which start 4
        // pixels below it) look the same under the selected tab as under
        // another; the strip's own drawing does so all the way down.
        const QImage shot = tabs->grab().toImage();
        const int under = (sel - 1) * 115 + 57;
        // The middle of the next tab, with the last wrapping to the first: for tab 1 the columns
        // compared are 57 and 172, for tab 5 they are 517 and 57.
        const int other = (sel % 5) * 115 + 57;
        for (int y = 22; y < 24; ++y)
            EXPECT_EQ(shot.pixel(under, y), shot.pixel(other, y)) << "row " << y;
        const QImage &backing = tabs->Backing();
        // An assertion that ends the test at the first differing row, so that a block of wrong
        // colour does not report a failure for each of its rows.
        for (int y = 22; y < tabs->height() - 4; ++y)
            ASSERT_EQ(backing.pixel(under, y), backing.pixel(other, y)) << "row " << y;
    }
    ad->close();
}

TEST_F(PropertyWindows, GridAndArrowsAreModalAndWriteOnFijar)
{
    auto f = Started();
    // Set up before the trigger, which does not return until the grid window has ended.
    WhenShown("gd", [](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("ancho"))->setText(QStringLiteral("7"));
        static_cast<rf::GridDialog *>(w)->fijar_Click();
    });
    f->MenuItem(QStringLiteral("mAjustesCuadrícula"))->trigger();
    // The typed 7 is stored multiplied by 15, giving 105; the arrow width further down is stored
    // as typed.
    EXPECT_EQ(f->get_GridX(), 105);
    EXPECT_FALSE(rf::Ventanas::IsLoaded(QStringLiteral("gd")));

    WhenShown("fl", [](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("anchura"))->setText(QStringLiteral("44"));
        static_cast<rf::ArrowDialog *>(w)->fijar_Click();
    });
    f->MenuItem(QStringLiteral("mFlechas"))->trigger();
    EXPECT_EQ(f->get_AnchuraFlechas(), 44);
}

TEST_F(PropertyWindows, ShadowMenuOpensTheWindowOfTheKind)
{
    auto f = Started();
    f->set_TipoSombra(2);
    // Starts at a value other than the 9 set in the window, so that reading 9 afterwards proves
    // the window wrote it.
    f->set_ASHBlur(3);
    WhenShown("ash", [](QWidget *w) {
        w->findChild<QScrollBar *>(QStringLiteral("sBlur"))->setValue(9);
        static_cast<rf::AlphaShadowDialog *>(w)->cOK_Click();
    });
    f->MenuItem(QStringLiteral("mConfigSombras"))->trigger();
    EXPECT_EQ(f->get_ASHBlur(), 9);

    // Kind 0 leads the same menu item to another window, which is not modal: the command returns
    // with it still visible, so no WhenShown is needed.
    f->set_TipoSombra(0);
    f->MenuItem(QStringLiteral("mConfigSombras"))->trigger();
    auto *sh = qobject_cast<rf::ShadowPad *>(rf::Ventanas::Find(QStringLiteral("sh")));
    ASSERT_NE(sh, nullptr);
    EXPECT_TRUE(sh->isVisible());
    const int undo = f->get_NivelUndo();
    const double prof = f->get_ShProf();
    sh->dir_Click(6);
    // One click on direction 6 adds 30 to the depth and is recorded for undo while the window is
    // still open.
    EXPECT_EQ(f->get_ShProf(), prof + 30);
    EXPECT_GT(f->get_NivelUndo(), undo);
    sh->close();
}

TEST_F(PropertyWindows, AlphaShadowWindowClosedFromItsTitleBarIsCancelled)
{
    auto f = Started();
    f->set_TipoSombra(2);
    f->set_ASHBlur(3);
    // Escape does nothing (the window ends through its buttons); closing it
    // as the window manager does (Alt+F4, the title bar) or by close() ends
    // it without writing, and the menu command returns.
    const std::function<void(QWidget *)> closes[] = {
        [](QWidget *w) {
            QCloseEvent e;
            // Sending the event by hand runs just the window's close handling, without the hiding
            // that QWidget::close() does afterwards, so the handler itself has to end the modal
            // loop.
            QApplication::sendEvent(w, &e);
        },
        [](QWidget *w) { w->close(); },
    };
    for (const auto &close : closes) {
        bool escapeKept = false;
        // The flag can be captured by reference because the step runs while the trigger below is
        // still waiting in this scope. It starts false, so the test also fails if the step never
        // runs.
        WhenShown("ash", [&escapeKept, close](QWidget *w) {
            // Changes the blur first, so that a window that wrote on closing would leave 9 in the
            // form instead of 3.
            w->findChild<QScrollBar *>(QStringLiteral("sBlur"))->setValue(9);
            QTest::keyClick(w, Qt::Key_Escape);
            escapeKept = w->isVisible();
            close(w);
        });
        f->MenuItem(QStringLiteral("mConfigSombras"))->trigger();
        EXPECT_TRUE(escapeKept);
        EXPECT_EQ(f->get_ASHBlur(), 3);
        EXPECT_FALSE(rf::Ventanas::IsLoaded(QStringLiteral("ash")));
    }
}

TEST_F(PropertyWindows, BackgroundPresetsRedrawThePage)
{
    auto f = Started();
    f->MenuItem(QStringLiteral("mCambiarFondo"))->trigger();
    auto *gr = qobject_cast<rf::BackgroundDialog *>(rf::Ventanas::Find(QStringLiteral("gr")));
    ASSERT_NE(gr, nullptr);
    const int undo = f->get_NivelUndo();
    gr->List1()->setCurrentRow(3);
    EXPECT_EQ(f->get_SelGradient(), 3);
    // Exactly one level: choosing a preset must not record the change twice.
    EXPECT_EQ(f->get_NivelUndo(), undo + 1);
    gr->label2_Click();
    // The window goes away through pending events, so they are run before checking that it is no
    // longer loaded.
    QApplication::processEvents();
    EXPECT_EQ(f->get_SelGradient(), -1);
    EXPECT_FALSE(rf::Ventanas::IsLoaded(QStringLiteral("gr")));
}

TEST_F(PropertyWindows, ColourButtonShowsThePickerUnlessTheSystemDialogIsAsked)
{
    auto f = Started();
    f->doc().SetCuadrosel(0);
    // Tool 9 is the colour button. Mouse button 2, the right one, opens the picker for the text
    // colour, which is why ForeColor is checked below.
    f->tool_MouseDown(9, 2, 0, 0, 0);
    auto *cl = qobject_cast<rf::ColorPicker *>(rf::Ventanas::Find(QStringLiteral("cl")));
    ASSERT_NE(cl, nullptr);
    EXPECT_TRUE(cl->isVisible());
    EXPECT_EQ(cl->Tipo().toInt(), 1);
    // LeerTexto reads from the section held in this global, so it has to name the picker's before
    // the title is looked up.
    modIdioma::SeccionActual = QStringLiteral("cl");
    EXPECT_EQ(cl->windowTitle(), modIdioma::LeerTexto(QStringLiteral("t2")));
    cl->findChild<QLineEdit *>(QStringLiteral("man(2)"))->setText(QStringLiteral("200"));
    f->doc().SetBoxValue(0, rf::BoxProp::BorderStyle, 1);
    cl->Command1_Click();
    // The third component sits in bits 16 to 23, so 200 becomes 0xC80000, with the other two
    // components at zero.
    EXPECT_EQ(f->doc().Box(0).ForeColor, 200 << 16);
    QApplication::processEvents();
    EXPECT_FALSE(rf::Ventanas::IsLoaded(QStringLiteral("cl")));

    // With the system dialog asked for, the picker stays closed.
    SetIni("misc", "usewincolorpicker", QStringLiteral("1"));
    // The answer is queued before the click, because the system dialog asks for it during the
    // call.
    m_messages->answerCancel(rf::ScriptedMessages::Kind::Color);
    f->tool_MouseDown(9, 1, 0, 0, 0);
    EXPECT_FALSE(rf::Ventanas::IsLoaded(QStringLiteral("cl")));
}

// "Aceptar" with no colour chosen since the window opened leaves the
// selected boxes' colours as they were (the sample shows only the button
// face then); once a colour is picked on the spectrum, "Aceptar" gives it.
// The window is opened as the user opens it: the colour button with either
// mouse button, or the menu item "Color de fuente".
TEST_F(PropertyWindows, AceptarWithoutAChoiceKeepsTheColours)
{
    auto f = Started();
    const struct
    {
        const char *how;
        std::function<void()> open;
        // Tells which colour this way of opening sets: the text's when true, the box's background
        // when false.
        bool text;
    } cases[] = {
        {"left button", [&] { QTest::mousePress(f->findChild<QToolButton *>(QStringLiteral("tool(9)")), Qt::LeftButton); },
         false},
        {"right button",
         [&] { QTest::mousePress(f->findChild<QToolButton *>(QStringLiteral("tool(9)")), Qt::RightButton); }, true},
        {"menu", [&] {
             QMenu *m = f->MenuItem(QStringLiteral("mFormato"))->menu();
             m->popup(f->mapToGlobal(QPoint(40, 40)));
             // A failed assertion here leaves only this lambda; the test then stops at its own
             // check that the picker exists.
             ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
             QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(f->MenuItem(QStringLiteral("mColorFuente"))).center());
             m->hide();
         }, true},
    };
    rf::Document &d = f->doc();
    const qint32 back = 0x3366CC;
    const qint32 fore = 0x00AA11;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        for (bool pick : {false, true}) {
            // Both colours are set again on each round, since the round with a pick changes one of
            // them. They differ from each other, so writing to the wrong one shows.
            d.SetBoxValue(0, rf::BoxProp::BackColor, back);
            d.SetBoxValue(0, rf::BoxProp::ForeColor, fore);
            d.SetBoxValue(0, rf::BoxProp::BorderStyle, 1);
            d.SetCuadrosel(0);
            c.open();
            auto *cl = qobject_cast<rf::ColorPicker *>(rf::Ventanas::Find(QStringLiteral("cl")));
            ASSERT_NE(cl, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(cl));
            // Read once the picker is open, so that the comparison below covers accepting alone.
            const int undo = f->get_NivelUndo();
            qint32 picked = -1;
            if (pick) {
                QWidget *spectrum = cl->findChild<QWidget *>(QStringLiteral("pcolor"));
                const QPoint at(30, 20);
                // The expected colour is asked of the picker for the same point that is then
                // pressed, so the test does not depend on how the spectrum is drawn.
                picked = cl->SpectrumPoint(at.x(), at.y());
                QTest::mousePress(spectrum, Qt::LeftButton, {}, at);
                QTest::mouseRelease(spectrum, Qt::LeftButton, {}, at);
            }
            QTest::mouseClick(cl->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
            ASSERT_TRUE(rf::test::WaitFor([] { return !rf::Ventanas::IsLoaded(QStringLiteral("cl")); }));
            if (!pick) {
                EXPECT_EQ(d.Box(0).BackColor, back);
                EXPECT_EQ(d.Box(0).ForeColor, fore);
                EXPECT_EQ(f->get_NivelUndo(), undo);
            } else {
                // A pick changes one colour and leaves the other: opened with the left button it
                // gives the background, with the right button or the menu the text.
                EXPECT_EQ(d.Box(0).BackColor, c.text ? back : picked);
                EXPECT_EQ(d.Box(0).ForeColor, c.text ? picked : fore);
            }
        }
    }
    // None of the six rounds, three ways of opening with and without a pick, may show a message.
    EXPECT_TRUE(m_messages->log().isEmpty());
}

} // namespace
