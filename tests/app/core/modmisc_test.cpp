// Small helpers: per-user "Main" values, template escapes, dialog look,
// top-most windows and the hourglass pointer.
#include "app/core/modmisc.h"
#include "platform/user_settings.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ModMisc, MainSettingsLiveInSectionMain)
{
    // Relies on no value being stored yet: the default comes back.
    EXPECT_EQ(modMisc::GetMainSetting(QStringLiteral("wstate"), QStringLiteral("-")), QStringLiteral("-"));
    modMisc::SaveMainSetting(QStringLiteral("wstate"), QStringLiteral("2"));
    // Saved as "wstate" and read as "WState": the case of a key does not matter.
    EXPECT_EQ(modMisc::GetMainSetting(QStringLiteral("WState"), QStringLiteral("-")), QStringLiteral("2"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("wstate")), QStringLiteral("2"));
    // The same key in another section still gives its default, so the value went to "Main" alone.
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("PlugComm"), QStringLiteral("wstate"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(modMisc::GetPlatformId(), 2);
}

// "/+" becomes a line break first, then "/-" a tab. In "//+-" the match starts at the second
// slash, giving a slash, the break and "-"; the break now parts slash and dash, so no tab follows.
TEST(ModMisc, UnescapeText)
{
    struct Case { const char *in, *out; } cases[] = {
        {"a/+b/-c", "a\r\nb\tc"},
        {"/+/+", "\r\n\r\n"},
        {"//+-", "/\r\n-"},
        {"/-+", "\t+"},   // "/-" is replaced after "/+": "/-+" holds no "/+"
        {"a/b+c-", "a/b+c-"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modMisc::UnescapeText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// The dialog is declared first because the others take it, directly or through the frame, as their
// parent, which also deletes them. Two labels differ only in the case of their names.
class DialogLook : public ::testing::Test
{
protected:
    QDialog dialog;
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QGroupBox *frame = new QGroupBox(&dialog);
    // Sits one level deeper, inside the frame, to show that the look reaches more than direct
    // children.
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
    modMisc::ApplyDialogLook(&dialog, false, &marker);
    EXPECT_FALSE(ok->isFlat());
    EXPECT_FALSE(nested->isFlat());
    EXPECT_TRUE(sel->pixmap().isNull());
}

TEST_F(DialogLook, OnMakesButtonsFlatAndShowsTheMarker)
{
    modMisc::ApplyDialogLook(&dialog, true, &marker);
    EXPECT_TRUE(ok->isFlat());
    EXPECT_TRUE(nested->isFlat());
    // Compared as images, since QPixmap has no comparison of its contents.
    EXPECT_EQ(sel->pixmap().toImage(), marker.toImage());
    EXPECT_TRUE(other->pixmap().isNull()); // the name compares exactly
    // A null dialog, here also without a marker, must be accepted.
    modMisc::ApplyDialogLook(nullptr, true);
}

TEST(ModMisc, SetTopMostKeepsTheWindowWhereItWas)
{
    QWidget w;
    w.setGeometry(40, 50, 200, 100);
    w.show();
    const QRect before = w.geometry();
    modMisc::SetTopMost(&w);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing the flags of a shown QWidget hides it, so SetTopMost has to show it again.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry().size(), before.size());
    modMisc::SetTopMost(nullptr);
}

TEST(HourGlass, NestedCallsRestoreThePointerOnlyAtTheOutermostEnd)
{
    // Depth and pointer are shared by the whole process; a call left open by an earlier test would
    // spoil the counts. The depth here goes 0, 1, 2, 1, 0 and stays at 0.
    ASSERT_EQ(HourGlassDepth(), 0);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    HourGlass(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    HourGlass(true);
    HourGlass(false);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr); // still busy
    HourGlass(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    HourGlass(false); // unmatched: no effect
    EXPECT_EQ(HourGlassDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HourGlass, LetsPendingEventsRunOnce)
{
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    HourGlass(true);
    // No event loop runs in this test, so the timer can only have fired inside HourGlass(true);
    // the second one fires inside HourGlass(false).
    EXPECT_EQ(ran, 1);
    QTimer::singleShot(0, [&] { ++ran; });
    HourGlass(false);
    EXPECT_EQ(ran, 2);
}

} // namespace
