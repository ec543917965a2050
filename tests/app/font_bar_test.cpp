// The font bar and the properties bar.
#include "command_fixture.h"

#include "app/font_bar.h"
#include "app/properties_bar.h"
#include "app/toolbar_windows.h"
#include "model/idioma.h"
#include "controls/color_swatch.h"
#include "platform/dispatch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using FontBarTest = CommandFixture;

TEST_F(FontBarTest, TogglesAndSizeApplyToTheSelection)
{
    auto f = Start();
    rf::Barras::LoadToolbar(*f, QStringLiteral("ft"));
    auto *ft = qobject_cast<FontBar *>(rf::Barras::BarWindowOf(*f, QStringLiteral("ft")));
    ASSERT_NE(ft, nullptr);
    EXPECT_EQ(ft->Combo1()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(ft->Combo1()->count(), 18);
    EXPECT_EQ(ft->Combo1()->itemText(17), QStringLiteral("72"));
    f->calls.clear();
    QTest::mouseClick(ft->format(0), Qt::LeftButton);
    QTest::mouseClick(ft->format(2), Qt::LeftButton);
    QTest::mouseClick(ft->format(0), Qt::LeftButton);
    EXPECT_EQ(f->calls, (QStringList{"AplicarPropiedad(3,true)", "AplicarPropiedad(5,true)", "AplicarPropiedad(3,false)"}));

    // Typing "12": size 1, then 12.
    ft->Combo1()->lineEdit()->selectAll();
    f->calls.clear();
    QTest::keyClicks(ft->Combo1()->lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(f->calls, (QStringList{"AplicarPropiedad(14,1)", "AplicarPropiedad(14,12)"}));

    // Clearing it is no size: size 8 is applied instead.
    f->calls.clear();
    ft->Combo1()->lineEdit()->clear();
    EXPECT_EQ(f->calls, (QStringList{"AplicarPropiedad(14,)", "AplicarPropiedad(14,8)"}));
    EXPECT_EQ(ft->Combo1()->currentText(), QStringLiteral("8"));
}

TEST_F(FontBarTest, ShowingABoxAppliesNothingAndTheSwatchFollowsAChosenColour)
{
    auto f = Start();
    rf::Barras::LoadToolbar(*f, QStringLiteral("ft"));
    auto *ft = qobject_cast<FontBar *>(rf::Barras::BarWindowOf(*f, QStringLiteral("ft")));
    ASSERT_NE(ft, nullptr);
    f->calls.clear();
    ft->MostrarCuadro(true, true, false, 14, 0x00FF00);
    EXPECT_TRUE(f->calls.isEmpty());
    EXPECT_TRUE(ft->format(0)->isChecked());
    EXPECT_TRUE(ft->format(1)->isChecked());
    EXPECT_FALSE(ft->format(2)->isChecked());
    EXPECT_EQ(ft->Combo1()->currentText(), QStringLiteral("14"));
    EXPECT_EQ(ft->col()->Color(), 0x00FF00);
    EXPECT_FALSE(ft->Updating());
    // The same by name, as the main window does on a box press.
    rf::Dispatch::set(ft, QStringLiteral("Updating"), true);
    ft->Combo1()->setEditText(QStringLiteral("20"));
    EXPECT_TRUE(f->calls.isEmpty());
    rf::Dispatch::set(ft, QStringLiteral("Updating"), false);

    f->colorAnswer = 0x123456;
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(f->calls, QStringList{"WinApplyColor(1)"});
    EXPECT_EQ(ft->col()->Color(), 0x123456);
    f->colorAnswer = 0;  // cancelled
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(ft->col()->Color(), 0x123456);
    modIdioma::SeccionActual = QStringLiteral("ft");
    EXPECT_EQ(ft->windowTitle(), modIdioma::LeerTexto(QStringLiteral("t")));
    EXPECT_EQ(ft->Combo1()->toolTip(), modIdioma::LeerTexto(QStringLiteral("4")));
}

TEST_F(FontBarTest, PropertiesBarMarginsFromTheCurrentBox)
{
    auto f = Start();
    rf::Document &d = f->doc();
    d.AddBoxFromBox0();
    d.SetBoxValue(0, rf::BoxProp::Margin, 60);
    d.SetBoxValue(1, rf::BoxProp::Margin, 120);
    d.SetCuadrosel(0);
    rf::Barras::LoadToolbar(*f, QStringLiteral("ptb"));
    auto *ptb = qobject_cast<PropertiesBar *>(rf::Barras::BarWindowOf(*f, QStringLiteral("ptb")));
    ASSERT_NE(ptb, nullptr);
    f->calls.clear();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(ptb->pbutton(i), Qt::LeftButton);
    EXPECT_EQ(f->calls, (QStringList{"AplicarPropiedad(20,false)", "AplicarPropiedad(20,true)",
                                     "AplicarPropiedad(21,90)", "AplicarPropiedad(21,30)"}));
    // The frame stays on the last button the pointer was over.
    QTest::mouseMove(ptb->pbutton(2), QPoint(3, 3));
    EXPECT_EQ(ptb->sel()->pos(), ptb->pbutton(2)->pos() - QPoint(3, 3));
    QTest::mouseMove(ptb, QPoint(ptb->width() - 2, 1));
    EXPECT_EQ(ptb->sel()->pos(), ptb->pbutton(2)->pos() - QPoint(3, 3));
}

#include "moc_command_fixture.cpp"
