// Small helpers: per-user "Main" values and template escapes.
#include "model/modmisc.h"
#include "platform/system_info.h"
#include "platform/user_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ModMisc, MainSettingsLiveInSectionMain)
{
    // The default comes back only while nothing is stored under the name, so this check must run
    // before the save.
    EXPECT_EQ(modMisc::GetMainSetting(QStringLiteral("wstate"), QStringLiteral("-")), QStringLiteral("-"));
    modMisc::SaveMainSetting(QStringLiteral("wstate"), QStringLiteral("2"));
    // Saved as wstate and read as WState: the name is matched without regard to case.
    EXPECT_EQ(modMisc::GetMainSetting(QStringLiteral("WState"), QStringLiteral("-")), QStringLiteral("2"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("Main"), QStringLiteral("wstate")), QStringLiteral("2"));
    EXPECT_EQ(rf::UserSettings::get(QStringLiteral("PlugComm"), QStringLiteral("wstate"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(modMisc::GetPlatformId(), 2);
}

TEST(ModMisc, UnescapeText)
{
    // In "//+-" the first slash has no plus after it and stays, and the line break then keeps it
    // apart from the minus, so no tab is made.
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

} // namespace
