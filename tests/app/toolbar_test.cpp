// The main tool bar: actions on the press with each mouse button, the hover
// marker and the font list.
#include "app/startup.h"
#include "command_fixture.h"

#include "model/settings.h"
#include "app/font_columns_popup.h"
#include "app/toolbar.h"
#include "model/idioma.h"

#include <QAction>
#include <QFrame>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

namespace {

// Looks the button up by its object name, such as "tool(4)", among all descendants of the form. An
// index with no button gives null, and the tests use the result unchecked, so pass only indexes
// the tool bar really has.
QToolButton *Tool(Form1 &f, int i)
{
    return f.findChild<QToolButton *>(QStringLiteral("tool(%1)").arg(i));
}

} // namespace

// Replaces the service that starts programs with a recorder, so a test can check what would have
// been launched without a real process appearing.
class Toolbar : public CommandFixture
{
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        // The lambda captures this and writes to the fixture's fields, so it must not be called
        // after the fixture is gone. It returns true so that the caller sees a successful start.
        m_services.starter = [this](const QString &program, const QStringList &args) {
            started << program;
            startedArgs = args;
            return true;
        };
    }
    // Grows by one entry per start, so a comparison with a one-element list also proves there was
    // a single launch. The arguments below are overwritten and belong to the last start only.
    QStringList started;
    QStringList startedArgs;
};

TEST_F(Toolbar, ButtonsActOnThePressWhateverTheMouseButtonExceptTheFourWithASecondAction)
{
    Windows({"op", "sv", "ps", "sh", "cl"});
    auto f = Start();
    f->doc().SetCuadrosel(0);
    struct Case
    {
        // The number in the button's object name, passed to Tool().
        int index;
        QStringList calls;  // expected recorded calls (for every button)
    };
    // Buttons whose action does not depend on the mouse button.
    const Case same[] = {
        {4, {}},
        {5, {"AplicarPropiedad(0,0)"}},
        {6, {"AplicarPropiedad(0,2)"}},
        {7, {"AplicarPropiedad(0,1)"}},
        {17, {"AplicarPropiedad(0,3)"}},
        {11, {"Form_QueryUnload(0,0)"}},
        {14, {"Undo()"}},
        {15, {"Copiar()"}},
        {16, {"Pegar()"}},
    };
    // The call list is cleared before each press and compared again after the release with the
    // same expectation, so an action wired to the release, or to both events, shows up as an extra
    // entry. Button 4 expects no recorded call; its effect is link mode, which has its own test.
    for (Qt::MouseButton mb : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        for (const Case &c : same) {
            SCOPED_TRACE(c.index);
            f->calls.clear();
            QTest::mousePress(Tool(*f, c.index), mb);
            EXPECT_EQ(f->calls, c.calls);
            // Nothing more happens on the release.
            QTest::mouseRelease(Tool(*f, c.index), mb);
            EXPECT_EQ(f->calls, c.calls);
        }
        // Button 1 opens the open dialog, button 2 the save dialog, 12 printing.
        QTest::mousePress(Tool(*f, 1), mb);
        QTest::mousePress(Tool(*f, 2), mb);
        QTest::mousePress(Tool(*f, 12), mb);
    }
    ASSERT_TRUE(Win("op") && Win("sv") && Win("ps"));
    // Each button was pressed three times, once per mouse button. The modeless window stays at one
    // showing, while the two modal ones count a showing for every press.
    EXPECT_EQ(Win("op")->timesShown, 1);  // shown once, then raised
    EXPECT_FALSE(Win("op")->shownModal);
    EXPECT_EQ(Win("sv")->timesShown, 3);
    EXPECT_TRUE(Win("sv")->shownModal);
    EXPECT_EQ(Win("sv")->Tipo, 0);
    EXPECT_EQ(Win("sv")->windowTitle(), modIdioma::LeerMensaje(QStringLiteral("m7")));
    EXPECT_EQ(Win("ps")->timesShown, 3);
    EXPECT_TRUE(Win("ps")->shownModal);

    // 3: new box on the left button, AutoSize of the selection on the others.
    f->calls.clear();
    // One press per mouse button with a single comparison at the end, so the order of the calls is
    // checked too: one new box, then two AutoSize calls.
    QTest::mousePress(Tool(*f, 3), Qt::LeftButton);
    QTest::mousePress(Tool(*f, 3), Qt::RightButton);
    QTest::mousePress(Tool(*f, 3), Qt::MiddleButton);
    EXPECT_EQ(f->calls, (QStringList{"NuevoCuadro(0)", "AplicarPropiedad(22,true)", "AplicarPropiedad(22,true)"}));

    // 8: shadows on the left button, the shadow window on the others.
    f->set_DoSh(false);
    QTest::mousePress(Tool(*f, 8), Qt::LeftButton);
    EXPECT_TRUE(f->get_DoSh());
    // Win() gives nothing for a window not yet opened, which proves that the left press only
    // switched the shadows on. The right press must then open the window and leave the flag as it
    // was.
    EXPECT_FALSE(Win("sh"));
    QTest::mousePress(Tool(*f, 8), Qt::RightButton);
    EXPECT_TRUE(f->get_DoSh());
    ASSERT_TRUE(Win("sh"));
    EXPECT_FALSE(Win("sh")->shownModal);

    // 9: the colour window, back colour on the left button, text colour else.
    QTest::mousePress(Tool(*f, 9), Qt::LeftButton);
    ASSERT_TRUE(Win("cl"));
    EXPECT_EQ(Win("cl")->Tipo, 0);
    // The text lookup depends on this global section, so it is set right before "t1" is read for
    // the expected title.
    modIdioma::SeccionActual = QStringLiteral("cl");
    EXPECT_EQ(Win("cl")->windowTitle(), modIdioma::LeerTexto(QStringLiteral("t1")));
    QTest::mousePress(Tool(*f, 9), Qt::RightButton);
    EXPECT_EQ(Win("cl")->Tipo, 1);
    // With the system colour picker chosen in the settings.
    SetIni("misc", "usewincolorpicker", QStringLiteral("1"));
    f->calls.clear();
    QTest::mousePress(Tool(*f, 9), Qt::LeftButton);
    QTest::mousePress(Tool(*f, 9), Qt::MiddleButton);
    // The argument matches the Tipo values above: 0 for the back colour, 1 for the text colour.
    EXPECT_EQ(f->calls, (QStringList{"WinApplyColor(0)", "WinApplyColor(1)"}));

    // 0: a question on the left button; another instance on the others.
    f->doc().AddBoxFromBox0();
    const int boxes = f->doc().Count();
    // With a single box the later reset to one box would prove nothing, so at least two are
    // required first.
    ASSERT_GT(boxes, 1);
    // The answer has to be in place before the press, because the question is asked while the
    // press is handled. No must leave the boxes alone and start nothing.
    m_messages->answerMessage(rf::AnswerNo);
    QTest::mousePress(Tool(*f, 0), Qt::LeftButton);
    EXPECT_EQ(f->doc().Count(), boxes);
    EXPECT_TRUE(started.isEmpty());
    QTest::mousePress(Tool(*f, 0), Qt::RightButton);
    EXPECT_EQ(f->doc().Count(), boxes);
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath()});
    // It starts minimised: the argument the new instance reads at start.
    EXPECT_EQ(startedArgs, QStringList{QString::fromLatin1(kArgMinimizado)});
    // Feeds the recorded arguments to the parser used at start, so the writing and the reading
    // side are checked against each other.
    EXPECT_TRUE(StartRequestOf(startedArgs).minimised);
    m_messages->answerMessage(rf::AnswerYes);
    QTest::mousePress(Tool(*f, 0), Qt::LeftButton);
    EXPECT_EQ(f->doc().Count(), 1);
}

TEST_F(Toolbar, LinkButtonArmsWithTheCurrentBoxAndAgainOnlyReplacesTheSource)
{
    auto f = Start();
    // Four added boxes make sure that the indexes 3 and 2 selected below exist.
    for (int i = 0; i < 4; ++i)
        f->doc().AddBoxFromBox0();
    f->doc().SetCuadrosel(3);
    QTest::mousePress(Tool(*f, 4), Qt::LeftButton);
    EXPECT_TRUE(f->LinkMode);
    EXPECT_EQ(f->LinkSource.toString(), QStringLiteral("3"));
    f->doc().SetCuadrosel(2);
    // A second press while armed must not switch link mode off; it only moves the source from 3 to
    // 2. The other mouse button is used to show that it makes no difference.
    QTest::mousePress(Tool(*f, 4), Qt::RightButton);
    EXPECT_TRUE(f->LinkMode);
    EXPECT_EQ(f->LinkSource.toString(), QStringLiteral("2"));
}

TEST_F(Toolbar, ExportButtonPopsUpTheExportMenu)
{
    auto f = Start();
    QMenu *exportar = f->menuBar()->findChild<QMenu *>(QStringLiteral("mExportar"), Qt::FindChildrenRecursively);
    ASSERT_NE(exportar, nullptr);
    QTest::mousePress(Tool(*f, 13), Qt::LeftButton);
    EXPECT_TRUE(exportar->isVisible());
    // The bottom left corner of the button in screen coordinates, since a popup menu's position is
    // global.
    const QPoint below = Tool(*f, 13)->mapToGlobal(QPoint(0, Tool(*f, 13)->height()));
    EXPECT_EQ(exportar->pos(), below);
    exportar->close();
}

TEST_F(Toolbar, MarkerFollowsTheButtonsAndParksOverTheBareStrip)
{
    auto f = Start();
    auto *sel = f->toolbar()->findChild<QLabel *>(QStringLiteral("sel"));
    ASSERT_NE(sel, nullptr);
    QTest::mouseMove(Tool(*f, 5), QPoint(3, 3));
    // The marker starts 4 pixels left of the button, at a fixed height of 4: a button at x 100
    // puts it at x 96.
    EXPECT_EQ(sel->pos(), QPoint(Tool(*f, 5)->x() - 4, 4));
    QTest::mouseMove(Tool(*f, 6), QPoint(5, 5));
    EXPECT_EQ(sel->pos(), QPoint(Tool(*f, 6)->x() - 4, 4));
    EXPECT_EQ(sel->size(), QSize(24, 24));
    QTest::mouseMove(f->toolbar(), QPoint(f->toolbar()->width() - 3, 2));
    // The marker is 24 wide, so at x -33 its right edge lies at -9, fully outside the bar.
    EXPECT_EQ(sel->x(), -33);
    // Over the marker itself it goes up out of view.
    sel->move(10, 4);
    // The event is built by hand and sent straight to the marker, so it is handled before the next
    // line. Only y changes, to -33, which hides the marker above the bar while x stays 10.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), sel->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(sel, &move);
    EXPECT_EQ(sel->pos(), QPoint(10, -33));
}

// The font menu lists every installed family in the font database's order,
// item i named "mDetFont(i)", shown and enabled.
TEST_F(Toolbar, FontMenuListsEveryFamilyInOrderByIndexedName)
{
    auto f = Start();
    QMenu *fonts = f->menuBar()->findChild<QMenu *>(QStringLiteral("mFont"));
    ASSERT_NE(fonts, nullptr);
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QList<QAction *> items = fonts->actions();
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(items.size(), families.size());
    for (int i = 0; i < families.size(); ++i) {
        EXPECT_EQ(items[i]->objectName(), QStringLiteral("mDetFont(%1)").arg(i));
        EXPECT_EQ(items[i]->text(), families[i]);
        EXPECT_TRUE(items[i]->isVisible()) << i;
        EXPECT_TRUE(items[i]->isEnabled()) << i;
        EXPECT_EQ(f->MenuItem(QStringLiteral("mDetFont(%1)").arg(i)), items[i]);
    }
    // Choosing an item, the first or any after it, applies its face once.
    QList<QAction *> chosen;
    // Records each time the menu reports a choice, so an item that fired twice would give two
    // entries.
    QObject::connect(fonts, &QMenu::triggered, fonts, [&chosen](QAction *a) { chosen << a; });
    // First, last and middle: with 5 families the indexes are 0, 4 and 2. With a single family all
    // three are 0.
    for (const int i : {0, int(families.size()) - 1, int(families.size()) / 2}) {
        f->calls.clear();
        chosen.clear();
        items[i]->trigger();
        EXPECT_EQ(f->calls, QStringList{QStringLiteral("AplicarPropiedad(13,%1)").arg(families[i])}) << i;
        EXPECT_EQ(chosen, QList<QAction *>{items[i]}) << i;
    }
}

TEST_F(Toolbar, FontListInColumnsWithPreviewAppliesTheChosenFace)
{
    auto f = Start();
    MainToolbar *tb = rf::ToolbarOf(*f);
    QMenu *fonts = f->menuBar()->findChild<QMenu *>(QStringLiteral("mFont"));
    int count = 0;
    for (QAction *a : fonts->actions())
        if (a->objectName().startsWith(QLatin1String("mDetFont(")))
            ++count;
    ASSERT_GE(count, 1);
    // The third font, or the last one when fewer than three are installed. The popup below picks
    // its button with the same index formula.
    const QString third = fonts->actions().value(std::min(2, count - 1))->text();

    struct Case
    {
        const char *perCol;
        const char *preview;
        // Fonts divided by fonts per column, rounded up: 10 fonts at 3 per column give (10 + 2) /
        // 3 = 4 columns. Zero or text that is no number is expected to give a single column.
        int columns;
        bool previewed;
    };
    const Case cases[] = {
        {"3", "1", (count + 2) / 3, true},
        {"0", "1", 1, true},
        {"abc", "0", 1, false},
        {nullptr, nullptr, (count + 19) / 20, true},  // defaults 20 and "1"
    };
    f->set_eMenu(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.perCol ? c.perCol : "default");
        SetIni("advanced", "fontspercol", c.perCol ? QString::fromLatin1(c.perCol) : QString());
        SetIni("advanced", "fontpreview", c.preview ? QString::fromLatin1(c.preview) : QString());
        f->calls.clear();
        bool during = false;
        int columns = -1;
        QString face;
        // Queued before the press, because the press does not return until the popup is closed.
        // The timer fires while the popup is open, reads its state and ends it with Choose(). The
        // captured locals stay valid since they live in this same loop pass.
        QTimer::singleShot(0, [&] {
            FontColumnsPopup *p = tb->OpenFontPopup();
            ASSERT_NE(p, nullptr);
            during = f->get_eMenuCustomFont();
            columns = p->ColumnCount();
            face = p->Button(std::min(2, count - 1))->font().family();
            p->Choose(std::min(2, count - 1));
        });
        QTest::mousePress(Tool(*f, 10), Qt::LeftButton);
        EXPECT_EQ(columns, c.columns);
        // The custom font flag is set only while a previewing popup is open, and must be cleared
        // again once the choice is made.
        EXPECT_EQ(during, c.previewed);
        EXPECT_FALSE(f->get_eMenuCustomFont());
        if (c.previewed) {
            EXPECT_EQ(face, third);
        }
        EXPECT_EQ(f->calls, QStringList{QStringLiteral("AplicarPropiedad(13,%1)").arg(third)});
    }

    // The classic style: a plain menu; the settings are not read.
    f->set_eMenu(false);
    f->calls.clear();
    // In this style there is no column popup to find, so the timer triggers an item of the plain
    // menu and closes it, which lets the call below return.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(tb->OpenFontPopup(), nullptr);
        fonts->actions().first()->trigger();
        fonts->close();
    });
    tb->DesplegarFuentes();
    EXPECT_EQ(f->calls, QStringList{QStringLiteral("AplicarPropiedad(13,%1)").arg(fonts->actions().first()->text())});
}

#include "moc_command_fixture.cpp"

TEST_F(Toolbar, EdgeLinesAreGreyUnderTheButtonsAndWhiteAtTheTopAcrossTheWholeBar)
{
    auto f = Start();
    f->show();
    QWidget *bar = f->toolbar();
    auto *sep = bar->findChild<QFrame *>(QStringLiteral("sep"));
    auto *sep2 = bar->findChild<QFrame *>(QStringLiteral("sep2"));
    ASSERT_NE(sep, nullptr);
    ASSERT_NE(sep2, nullptr);
    struct Case
    {
        QFrame *line;
        QRgb colour;
    };
    for (const Case &c : {Case{sep, qRgb(0x80, 0x80, 0x80)}, Case{sep2, qRgb(0xFF, 0xFF, 0xFF)}}) {
        SCOPED_TRACE(c.line->objectName().toStdString());
        EXPECT_EQ(c.line->height(), 1);
        // In this format a pixel reads back with full alpha, just as qRgb() builds it, so the two
        // values can be compared directly.
        const QImage img = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int y = c.line->y();
        // Clipped to the image, as the line may reach beyond the bar; the start of the loop is
        // clipped at 0 likewise. The assertion then rules out passing on an empty range.
        const int right = std::min(img.width(), c.line->x() + c.line->width());
        ASSERT_GT(right, 0);
        int wrong = 0;
        for (int x = std::max(0, c.line->x()); x < right; ++x)
            wrong += img.pixel(x, y) != c.colour;
        // Wrong pixels are counted and checked once, so a bad line gives one failure with a number
        // instead of one per pixel.
        EXPECT_EQ(wrong, 0);
    }
}
