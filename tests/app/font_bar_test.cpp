// The font bar and the properties bar.
#include "command_fixture.h"
#include "recording_bar_host.h"

#include "app/font_bar.h"
#include "app/properties_bar.h"
#include "app/toolbar_windows.h"
#include "model/idioma.h"
#include "controls/color_swatch.h"
#include "platform/dispatch.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using FontBarTest = CommandFixture;

TEST_F(FontBarTest, TogglesAndSizeApplyToTheSelection)
{
    auto f = Start();
    RecordingBarHost rec(f->barHost());
    rf::Barras::LoadToolbar(rec, QStringLiteral("ft"));
    auto *ft = qobject_cast<FontBar *>(rf::Barras::BarWindowOf(rec, QStringLiteral("ft")));
    ASSERT_NE(ft, nullptr);
    EXPECT_EQ(ft->Combo1()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(ft->Combo1()->count(), 18);
    EXPECT_EQ(ft->Combo1()->itemText(17), QStringLiteral("72"));
    rec.calls.clear();
    QTest::mouseClick(ft->format(0), Qt::LeftButton);
    QTest::mouseClick(ft->format(2), Qt::LeftButton);
    QTest::mouseClick(ft->format(0), Qt::LeftButton);
    EXPECT_EQ(rec.calls, (QStringList{"AplicarPropiedad(3,true)", "AplicarPropiedad(5,true)", "AplicarPropiedad(3,false)"}));

    // Typing "12": size 1, then 12.
    ft->Combo1()->lineEdit()->selectAll();
    rec.calls.clear();
    QTest::keyClicks(ft->Combo1()->lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(rec.calls, (QStringList{"AplicarPropiedad(14,1)", "AplicarPropiedad(14,12)"}));

    // Clearing it is no size: size 8 is applied instead.
    rec.calls.clear();
    ft->Combo1()->lineEdit()->clear();
    EXPECT_EQ(rec.calls, (QStringList{"AplicarPropiedad(14,)", "AplicarPropiedad(14,8)"}));
    EXPECT_EQ(ft->Combo1()->currentText(), QStringLiteral("8"));
}

TEST_F(FontBarTest, ShowingABoxAppliesNothingAndTheSwatchFollowsAChosenColour)
{
    auto f = Start();
    RecordingBarHost rec(f->barHost());
    rf::Barras::LoadToolbar(rec, QStringLiteral("ft"));
    auto *ft = qobject_cast<FontBar *>(rf::Barras::BarWindowOf(rec, QStringLiteral("ft")));
    ASSERT_NE(ft, nullptr);
    rec.calls.clear();
    ft->MostrarCuadro(true, true, false, 14, 0x00FF00);
    EXPECT_TRUE(rec.calls.isEmpty());
    EXPECT_TRUE(ft->format(0)->isChecked());
    EXPECT_TRUE(ft->format(1)->isChecked());
    EXPECT_FALSE(ft->format(2)->isChecked());
    EXPECT_EQ(ft->Combo1()->currentText(), QStringLiteral("14"));
    EXPECT_EQ(ft->col()->Color(), 0x00FF00);
    EXPECT_FALSE(ft->Updating());
    // The same by name, as the main window does on a box press.
    rf::Dispatch::set(ft, QStringLiteral("Updating"), true);
    ft->Combo1()->setEditText(QStringLiteral("20"));
    EXPECT_TRUE(rec.calls.isEmpty());
    rf::Dispatch::set(ft, QStringLiteral("Updating"), false);

    // The swatch shows a chosen colour, a chosen black too; a cancelled
    // dialog leaves it.
    m_messages->answerColor(QColor(0x56, 0x34, 0x12));
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(ft->col()->Color(), 0x123456);
    m_messages->answerCancel(rf::ScriptedMessages::Kind::Color);
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(ft->col()->Color(), 0x123456);
    m_messages->answerColor(Qt::black);
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(ft->col()->Color(), 0);
    EXPECT_EQ(m_messages->pending(), 0);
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
    RecordingBarHost rec(f->barHost());
    rf::Barras::LoadToolbar(rec, QStringLiteral("ptb"));
    auto *ptb = qobject_cast<PropertiesBar *>(rf::Barras::BarWindowOf(rec, QStringLiteral("ptb")));
    ASSERT_NE(ptb, nullptr);
    rec.calls.clear();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(ptb->pbutton(i), Qt::LeftButton);
    EXPECT_EQ(rec.calls, (QStringList{"AplicarPropiedad(20,false)", "AplicarPropiedad(20,true)",
                                     "AplicarPropiedad(21,90)", "AplicarPropiedad(21,30)"}));
    // The frame stays on the last button the pointer was over.
    QTest::mouseMove(ptb->pbutton(2), QPoint(3, 3));
    EXPECT_EQ(ptb->sel()->pos(), ptb->pbutton(2)->pos() - QPoint(3, 3));
    QTest::mouseMove(ptb, QPoint(ptb->width() - 2, 1));
    EXPECT_EQ(ptb->sel()->pos(), ptb->pbutton(2)->pos() - QPoint(3, 3));
}

// The bar in the window as main() builds it, opened from its menu.
class FontBarInTheWindow : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form = Started();
        QAction *menu = form->findChild<QAction *>(QStringLiteral("mFuente"));
        if (menu)
            menu->trigger();
        ft = qobject_cast<FontBar *>(rf::Barras::BarWindowOf(form->barHost(), QStringLiteral("ft")));
        // Three boxes with blue text in 8 points; 0 and 2 are selected.
        rf::Document &d = form->doc();
        d.AddBoxFromBox0();
        d.AddBoxFromBox0();
        for (int i = 0; i < 3; ++i) {
            d.SetBoxValue(i, rf::BoxProp::ForeColor, 0xFF0000);
            d.SetBoxValue(i, rf::BoxProp::FontSize, 8);
            d.SetBoxValue(i, rf::BoxProp::BorderStyle, i == 1 ? 0 : 1);
        }
    }
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }
    QList<qint32> Colours() const
    {
        QList<qint32> out;
        for (int i = 0; i < 3; ++i)
            out << form->doc().Box(i).ForeColor;
        return out;
    }
    QList<int> Sizes() const
    {
        QList<int> out;
        for (int i = 0; i < 3; ++i)
            out << form->doc().Box(i).FontSize;
        return out;
    }
    std::unique_ptr<Form1> form;
    FontBar *ft = nullptr;
};

// Guards: the swatch and the size box changed the bar but not the boxes,
// and a chosen black counted as a cancelled dialog.
TEST_F(FontBarInTheWindow, SwatchAndSizeReachEverySelectedBoxWithOneUndoLevelEach)
{
    ASSERT_NE(ft, nullptr);
    ASSERT_TRUE(ft->col()->isEnabled());
    ASSERT_TRUE(ft->Combo1()->isEnabled());
    rf::Document &d = form->doc();

    // A chosen colour: every selected box, one redraw, one undo level.
    int undo = d.NivelUndo;
    m_messages->answerColor(QColor(0x00, 0x80, 0x00));
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(Colours(), (QList<qint32>{0x008000, 0xFF0000, 0x008000}));
    EXPECT_EQ(d.NivelUndo, undo + 1);
    EXPECT_EQ(ft->col()->Color(), 0x008000);
    // Black is a colour like any other.
    m_messages->answerColor(Qt::black);
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(Colours(), (QList<qint32>{0, 0xFF0000, 0}));
    EXPECT_EQ(d.NivelUndo, undo + 2);
    EXPECT_EQ(ft->col()->Color(), 0);
    // A cancelled dialog changes nothing, not even the undo level.
    m_messages->answerCancel(rf::ScriptedMessages::Kind::Color);
    QTest::mouseClick(ft->col(), Qt::LeftButton);
    EXPECT_EQ(Colours(), (QList<qint32>{0, 0xFF0000, 0}));
    EXPECT_EQ(d.NivelUndo, undo + 2);
    EXPECT_EQ(ft->col()->Color(), 0);
    EXPECT_EQ(m_messages->pending(), 0);

    // A size chosen from the list: every selected box, one undo level.
    undo = d.NivelUndo;
    QComboBox *size = ft->Combo1();
    const int i20 = size->findText(QStringLiteral("20"));
    ASSERT_GE(i20, 0);
    size->setCurrentIndex(i20);  // what choosing the item does, then
    emit size->activated(i20);
    EXPECT_EQ(Sizes(), (QList<int>{20, 8, 20}));
    EXPECT_EQ(d.NivelUndo, undo + 1);
    // The same item chosen again is a choice of its own.
    emit size->activated(i20);
    EXPECT_EQ(d.NivelUndo, undo + 2);
    // A size typed: each change of the text applies (1, then 12).
    size->lineEdit()->setFocus();
    size->lineEdit()->selectAll();
    undo = d.NivelUndo;
    QTest::keyClicks(size->lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(Sizes(), (QList<int>{12, 8, 12}));
    EXPECT_EQ(d.NivelUndo, undo + 2);

    // Pressing a box shows its state in the bar and applies nothing.
    d.SetBoxValue(1, rf::BoxProp::FontSize, 28);
    undo = d.NivelUndo;
    ft->MostrarCuadro(false, false, false, 28, 0xFF0000);
    EXPECT_EQ(size->currentText(), QStringLiteral("28"));
    EXPECT_EQ(Sizes(), (QList<int>{12, 28, 12}));
    EXPECT_EQ(d.NivelUndo, undo);
}

// A size text that is no size: the window's command refuses it and the bar
// applies the first size of its list instead.
TEST_F(FontBarInTheWindow, ASizeThatIsNoSizeGivesTheFirstSizeOfTheList)
{
    ASSERT_NE(ft, nullptr);
    QComboBox *size = ft->Combo1();
    size->setEditText(QStringLiteral("20"));
    ASSERT_EQ(Sizes(), (QList<int>{20, 8, 20}));
    form->doc().SetBoxValue(1, rf::BoxProp::FontSize, 28);
    size->setEditText(QStringLiteral("abc"));
    EXPECT_EQ(size->currentText(), QStringLiteral("8"));
    EXPECT_EQ(Sizes(), (QList<int>{8, 28, 8}));
}

#include "moc_command_fixture.cpp"
