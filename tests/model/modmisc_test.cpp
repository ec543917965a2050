// Small helpers: per-user "Main" values, template escapes and the hourglass
// pointer.
#include "model/modmisc.h"
#include "platform/user_settings.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ModMisc, MainSettingsLiveInSectionMain)
{
    EXPECT_EQ(modMisc::GetMainSetting(QStringLiteral("wstate"), QStringLiteral("-")), QStringLiteral("-"));
    modMisc::SaveMainSetting(QStringLiteral("wstate"), QStringLiteral("2"));
    EXPECT_EQ(modMisc::GetMainSetting(QStringLiteral("WState"), QStringLiteral("-")), QStringLiteral("2"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("wstate")), QStringLiteral("2"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("PlugComm"), QStringLiteral("wstate"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(modMisc::GetPlatformId(), 2);
}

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

TEST(HourGlass, NestedCallsRestoreThePointerOnlyAtTheOutermostEnd)
{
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
    EXPECT_EQ(ran, 1);
    QTimer::singleShot(0, [&] { ++ran; });
    HourGlass(false);
    EXPECT_EQ(ran, 2);
}

} // namespace
