// What the program asks of the system it runs on.
#include "platform/system_info.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(Pobos, PlatformQueries)
{
    EXPECT_TRUE(pobos::IsWinNT());
    EXPECT_FALSE(pobos::CurrentUserName().isEmpty());
    EXPECT_FALSE(pobos::CurrentComputerName().isEmpty());
    EXPECT_TRUE(pobos::TempFolder().endsWith(u'/'));
    // QDir::tempPath() carries no closing slash, so "/tmp" must come back as "/tmp/"; the two
    // folders below follow the opposite rule.
    EXPECT_EQ(pobos::TempFolder(), QDir::tempPath() + QStringLiteral("/"));
    for (const QString &f : {pobos::WindowsFolder(), pobos::SystemFolder()}) {
        // QDir takes an empty path as the current folder, so the existence check alone would pass
        // on an empty answer.
        EXPECT_FALSE(f.isEmpty());
        EXPECT_FALSE(f.endsWith(u'/')) << f.toStdString();
        EXPECT_TRUE(QDir(f).exists()) << f.toStdString();
    }
    EXPECT_GE(pobos::CursorX(), -1);
    EXPECT_GE(pobos::CursorY(), -1);
}

} // namespace
