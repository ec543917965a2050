// The dialog helpers: open-file and font dialogs through the message
// service, the enhanced dialog look and top-most windows.
#include "windows/common_dialogs.h"
#include "controls/visual_styles.h"
#include "tests/support/scripted_messages.h"

#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the open-file and font dialogs against a scripted message handler and reads its log to see
// what was asked, then applies the look and top-most helpers to real widgets and reads their state
// back. Each DialogLook test gets a freshly built dialog, so nothing set by one test reaches the
// next. Where no marker picture is passed, the helper has to find one in another window by object
// name. The null arguments at the end of some tests check that the helpers accept a missing
// window.
TEST(DialogHelpers, DialogsGoThroughTheMessageService)
{
    // The answers are used up in the order they are queued, so the four dialog calls below must
    // keep the sequence path, cancel, font, cancel.
    auto script = std::make_shared<rf::ScriptedMessages>();
    rf::ScopedMessageHandler guard(script);
    // The blanks around the path are deliberate: the helper has to return it trimmed.
    script->answerOpenFile(QStringLiteral(" /docs/pic.png "))
        .answerCancel(rf::ScriptedMessages::Kind::OpenFile)
        .answerFont(QFont(QStringLiteral("DejaVu Serif"), 20))
        .answerCancel(rf::ScriptedMessages::Kind::Font);

    EXPECT_EQ(pobos::ShowOpenDialog(nullptr, QStringLiteral("Buscar archivo"), QStringLiteral("/docs")),
              QStringLiteral("/docs/pic.png"));
    EXPECT_EQ(pobos::ShowOpenDialog(nullptr, QStringLiteral("Buscar archivo"), QStringLiteral("/docs")), QString());
    EXPECT_EQ(pobos::ShowFontDialog(nullptr), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(pobos::ShowFontDialog(nullptr), QString());

    const auto &log = script->log();
    // Cancelled dialogs are logged too, which is why the first font request sits at index 2. The
    // assert stops the test before a short log is indexed past its end.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].title, QStringLiteral("Buscar archivo"));
    EXPECT_EQ(log[0].file.folder, QStringLiteral("/docs"));
    EXPECT_EQ(log[0].file.filter, QStringLiteral("All Files (*)"));
    EXPECT_EQ(log[2].font.initial.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(log[2].font.initial.pointSize(), 12);
    EXPECT_EQ(log[2].font.minPointSize, 10);
    EXPECT_EQ(log[2].font.maxPointSize, 72);
}

// The dialog must stay the first member, because the initialisers after it take its address as
// parent; frame likewise comes before nested. The dialog owns the child widgets and deletes them,
// so the fixture has no TearDown.
class DialogLook : public ::testing::Test
{
protected:
    QDialog dialog;
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QGroupBox *frame = new QGroupBox(&dialog);
    QPushButton *nested = new QPushButton(QStringLiteral("Nested"), frame);
    QLabel *sel = new QLabel(&dialog);
    QLabel *other = new QLabel(&dialog);
    QPixmap marker{8, 8};

    void SetUp() override
    {
        sel->setObjectName(QStringLiteral("sel"));
        other->setObjectName(QStringLiteral("Sel"));
        marker.fill(Qt::red);
    }
};

TEST_F(DialogLook, OffLeavesTheDialogAsDesigned)
{
    // Qt leaves this flag off by default. Switching it on first makes the last check meaningful:
    // still on means the visual-style fix-up did not run.
    frame->setAutoFillBackground(true);
    modMisc::ApplyDialogLook(&dialog, false, &marker);
    EXPECT_FALSE(ok->isFlat());
    EXPECT_FALSE(nested->isFlat());
    EXPECT_FALSE(ok->property("ButtonType").isValid());
    EXPECT_TRUE(ok->styleSheet().isEmpty());
    EXPECT_TRUE(sel->pixmap().isNull());
    EXPECT_TRUE(frame->autoFillBackground());
}

TEST_F(DialogLook, OnGivesButtonsTheEnhancedLookAndShowsTheMarker)
{
    ASSERT_TRUE(mdXpThemeSupport::IsVisualStyleActive());  // the tests run on a themed style
    frame->setAutoFillBackground(true);
    auto *picture = new QPushButton(&dialog);
    QPixmap pm(16, 16);
    pm.fill(Qt::blue);
    picture->setIcon(QIcon(pm));
    modMisc::ApplyDialogLook(&dialog, true, &marker);
    // The three buttons cover a direct child, one inside a group box and one with an icon, so the
    // look has to reach all levels and not depend on a picture.
    for (QPushButton *b : {ok, nested, picture}) {
        EXPECT_TRUE(b->isFlat());
        EXPECT_EQ(b->property("ButtonType").toInt(), 9);
        EXPECT_EQ(b->property("ColorScheme").toInt(), 1);
        EXPECT_FALSE(b->styleSheet().isEmpty());
    }
    EXPECT_EQ(sel->pixmap().toImage(), marker.toImage());
    EXPECT_TRUE(other->pixmap().isNull()); // the name compares exactly
    // The visual-style fix-up ran over the controls.
    EXPECT_FALSE(frame->autoFillBackground());
    EXPECT_TRUE(mdXpThemeSupport::IsHooked(picture));
    EXPECT_FALSE(mdXpThemeSupport::IsHooked(ok));  // no picture: not a graphical button
    modMisc::ApplyDialogLook(nullptr, true);
}

// A button as narrow as its caption (the box window's "Browse" and "100%")
// shows the whole caption in the enhanced look too; a wide one keeps the
// room beside its text.
TEST_F(DialogLook, NarrowButtonsKeepTheirWholeCaptionInTheEnhancedLook)
{
    auto *narrow = new QPushButton(QStringLiteral("Browse"), &dialog);
    // The button has 6 pixels beyond its caption. Side padding of 6px would need 12 and cut the
    // text, while 1px on each side needs 2 and leaves 4.
    narrow->resize(narrow->fontMetrics().horizontalAdvance(narrow->text()) + 6, 19);
    auto *wide = new QPushButton(QStringLiteral("OK"), &dialog);
    wide->resize(120, 25);
    modMisc::ApplyDialogLook(&dialog, true, &marker);
    EXPECT_LE(narrow->sizeHint().width(), narrow->width());
    EXPECT_TRUE(narrow->styleSheet().contains(QLatin1String("padding: 2px 1px")));
    EXPECT_TRUE(wide->styleSheet().contains(QLatin1String("padding: 2px 6px")));
    modMisc::ApplyDialogLook(nullptr, true);
}

TEST_F(DialogLook, WithoutAPictureTheMainWindowsMarkerIsTaken)
{
    // The form is never handed to the helper, which must find it by its name and then the label
    // nested in its toolbar. The green 24 by 24 picture cannot be mistaken for the fixture's red 8
    // by 8 one.
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    auto *bar = new QWidget(&form);
    bar->setObjectName(QStringLiteral("toolbar"));
    auto *mainSel = new QLabel(bar);
    mainSel->setObjectName(QStringLiteral("sel"));
    QPixmap mainMarker(24, 24);
    mainMarker.fill(Qt::green);
    mainSel->setPixmap(mainMarker);
    modMisc::ApplyDialogLook(&dialog, true);
    EXPECT_EQ(sel->pixmap().toImage(), mainMarker.toImage());
}

TEST(ModMisc, SetTopMostKeepsTheWindowWhereItWas)
{
    // In Qt, changing the window flags of a visible widget hides it, so the window has to be shown
    // again for the visibility check to hold.
    QWidget w;
    w.setGeometry(40, 50, 200, 100);
    w.show();
    const QRect before = w.geometry();
    modMisc::SetTopMost(&w);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry().size(), before.size());
    modMisc::SetTopMost(nullptr);
}

} // namespace
