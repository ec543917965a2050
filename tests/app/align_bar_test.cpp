// The align bar: each button runs its command once with its arguments, the
// hover frame, the scale factor text and widening.
#include "command_fixture.h"
#include "recording_bar_host.h"

#include "app/align_bar.h"
#include "app/dock_band.h"
#include "app/dock_strip.h"
#include "app/toolbar_windows.h"
#include "model/idioma.h"

#include <QLineEdit>
#include <QTest>

using AlignBarTest = CommandFixture;

// Every click is checked against the complete list of recorded calls, so a missing call, a second
// call or a wrong argument all fail the same comparison.
TEST_F(AlignBarTest, EachButtonRunsItsCommandOnce)
{
    auto f = Start();
    // The bar has to be loaded with and looked up through this same recorder, so that its clicks
    // end up in rec.calls.
    RecordingBarHost rec(f->barHost());
    rf::Barras::LoadToolbar(rec, QStringLiteral("al"));
    // qobject_cast gives null for a missing window as well as for one of another class, so the
    // assertion below covers both.
    auto *bar = qobject_cast<AlignBar *>(rf::Barras::BarWindowOf(rec, QStringLiteral("al")));
    ASSERT_NE(bar, nullptr);
    bar->mas_Click();  // every button in view
    const struct
    {
        // The number alb() takes, which is not the button's place on the screen.
        int index;
        const char *call;
    } cases[] = {
        {0, "Alinear(true,false)"},   {1, "Alinear(false,false)"},  {2, "Igualar(true)"},
        {3, "Igualar(false)"},        {4, "SendTop()"},             {5, "AplicarPropiedad(15,1)"},
        {6, "AplicarPropiedad(16,20)"}, {7, "AplicarPropiedad(16,-20)"}, {8, "AplicarPropiedad(17,1)"},
        {9, "SeleccionarTodo()"},     {10, "Repartir(false,false)"}, {11, "Repartir(true,false)"},
        {12, "Alinear(true,true)"},   {13, "Alinear(false,true)"},  {14, "Simetria(true)"},
        {15, "Simetria(false)"},
    };
    // Row 8 expects the factor "1" that the bar starts with, so this loop has to run before the
    // text is changed below.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // Without this the calls of earlier rows would stay in the list and the one-entry
        // comparison would fail from the second row on.
        rec.calls.clear();
        QTest::mouseClick(bar->alb(c.index), Qt::LeftButton);
        EXPECT_EQ(rec.calls, QStringList{QString::fromLatin1(c.call)});
    }
    // The scale factor goes as it is typed.
    bar->factor()->setText(QStringLiteral(" 1,5x"));
    rec.calls.clear();
    QTest::mouseClick(bar->alb(8), Qt::LeftButton);
    // The space after "17," belongs to the typed text: the recorder adds none itself, as
    // "AplicarPropiedad(15,1)" shows.
    EXPECT_EQ(rec.calls, QStringList{QStringLiteral("AplicarPropiedad(17, 1,5x)")});
    // Right clicks run nothing.
    rec.calls.clear();
    QTest::mouseClick(bar->alb(0), Qt::RightButton);
    EXPECT_TRUE(rec.calls.isEmpty());
    // Index order differs from the order on screen.
    EXPECT_LT(bar->alb(3)->x(), bar->alb(2)->x());
    EXPECT_LT(bar->alb(13)->x(), bar->alb(10)->x());
}

TEST_F(AlignBarTest, StartsNarrowAndWidensForGood)
{
    auto f = Start();
    // A window too narrow for the whole bar: it starts narrow.
    f->resize(400, f->height());
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("al"));
    auto *bar = qobject_cast<AlignBar *>(rf::Barras::BarWindowOf(f->barHost(), QStringLiteral("al")));
    DockStrip *dock = rf::Barras::DockOf(f->barHost());
    ASSERT_TRUE(bar && dock);
    EXPECT_EQ(bar->width(), AlignBar::kNarrowWidth);
    EXPECT_EQ(bar->factor()->text(), QStringLiteral("1"));
    EXPECT_TRUE(bar->mas()->isVisible());
    EXPECT_FALSE(bar->sep(2)->isVisible());
    // Read before the click, because widening the bar changes it.
    const int bandBefore = dock->Band(QStringLiteral("al"))->width();
    QTest::mouseClick(bar->mas(), Qt::LeftButton);
    EXPECT_TRUE(bar->Widened());
    EXPECT_FALSE(bar->mas()->isVisible());
    EXPECT_TRUE(bar->sep(2)->isVisible());
    EXPECT_EQ(bar->width(), AlignBar::kWideWidth);
    // Only the growth is compared, so whatever width the band has beyond its bar cancels out.
    EXPECT_EQ(dock->Band(QStringLiteral("al"))->width(), bandBefore + AlignBar::kWideWidth - AlignBar::kNarrowWidth);
    EXPECT_TRUE(bar->alb(15)->isVisible());
}

TEST_F(AlignBarTest, HoverFrameSurroundsAButtonAndLeavesOverTheBackground)
{
    auto f = Start();
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("al"));
    auto *bar = qobject_cast<AlignBar *>(rf::Barras::BarWindowOf(f->barHost(), QStringLiteral("al")));
    ASSERT_NE(bar, nullptr);
    bar->mas_Click();
    QTest::mouseMove(bar->alb(0), QPoint(4, 4));
    // The frame starts 3 pixels left of and above the button: a button at (10, 5) puts it at (7,
    // 2).
    EXPECT_EQ(bar->sel()->pos(), bar->alb(0)->pos() - QPoint(3, 3));
    EXPECT_EQ(bar->sel()->size(), QSize(24, 24));
    // Over a separator the frame stays.
    QTest::mouseMove(bar->sep(1), QPoint(1, 4));
    EXPECT_EQ(bar->sel()->pos(), bar->alb(0)->pos() - QPoint(3, 3));
    QTest::mouseMove(bar, QPoint(bar->width() - 2, 2));
    // Leaving the buttons moves the frame far off to the left, so its position is tested and not
    // its visibility.
    EXPECT_EQ(bar->sel()->x(), -1000);
}

TEST_F(AlignBarTest, TooltipsComeFromSectionAl)
{
    auto f = Start();
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("al"));
    auto *bar = qobject_cast<AlignBar *>(rf::Barras::BarWindowOf(f->barHost(), QStringLiteral("al")));
    ASSERT_NE(bar, nullptr);
    // LeerTexto is given just a key, so the section must be set before the expected texts are
    // read.
    modIdioma::SeccionActual = QStringLiteral("al");
    // Text keys do not follow the button numbers: button 2 has text 4 and button 3 has text 3.
    EXPECT_EQ(bar->alb(2)->toolTip(), modIdioma::LeerTexto(QStringLiteral("4")));
    EXPECT_EQ(bar->alb(3)->toolTip(), modIdioma::LeerTexto(QStringLiteral("3")));
    EXPECT_EQ(bar->factor()->toolTip(), modIdioma::LeerTexto(QStringLiteral("10")));
    EXPECT_EQ(bar->windowTitle(), modIdioma::LeerTexto(QStringLiteral("t")));
    // Two empty strings would pass the comparison above; this rules that out.
    EXPECT_FALSE(bar->windowTitle().isEmpty());
}

// The bar in the window as main() builds it: its buttons reach the window's
// own commands.
using AlignBarInTheWindow = FormFixture;

TEST_F(AlignBarInTheWindow, ButtonsChangeTheSelectedBoxes)
{
    auto f = Started();
    rf::Document &d = f->doc();
    d.AddBoxFromBox0();
    d.AddBoxFromBox0();
    for (int i = 0; i < 3; ++i) {
        d.SetBoxValue(i, rf::BoxProp::BackColor, 0x404040);
        // BorderStyle 1 marks a selected box here: boxes 0 and 2 start selected, box 1 does not.
        d.SetBoxValue(i, rf::BoxProp::BorderStyle, i == 1 ? 0 : 1);
    }
    rf::Barras::LoadToolbar(f->barHost(), QStringLiteral("al"));
    auto *bar = qobject_cast<AlignBar *>(rf::Barras::BarWindowOf(f->barHost(), QStringLiteral("al")));
    ASSERT_NE(bar, nullptr);
    bar->mas_Click();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(bar->alb(i)->isEnabled()) << i;
    // Brighter: the selected boxes only.
    QTest::mouseClick(bar->alb(6), Qt::LeftButton);
    EXPECT_NE(d.Box(0).BackColor, 0x404040);
    EXPECT_EQ(d.Box(1).BackColor, 0x404040);
    // Both started from 0x404040 and took the same step, so they must still match.
    EXPECT_EQ(d.Box(2).BackColor, d.Box(0).BackColor);
    // Select all.
    QTest::mouseClick(bar->alb(9), Qt::LeftButton);
    EXPECT_EQ(d.Box(1).BorderStyle, 1);
}

#include "moc_command_fixture.cpp"
