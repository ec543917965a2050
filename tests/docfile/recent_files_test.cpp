// Recent files: the stored entries and the list of four, newest first.
#include "docfile/recent_files.h"

#include "model/settings.h"
#include "export/bitmap_export.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rf {
namespace {

// Each test gets its own program folder (and so its own settings file).
struct RecentFixture : ::testing::Test
{
    QTemporaryDir folder;
    QByteArray oldProgramDir;
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        oldProgramDir = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
        qputenv("RAMIFLOXIA_PROGRAM_DIR", folder.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("RAMIFLOXIA_PROGRAM_DIR", oldProgramDir); }
    QString Stored(int key) const
    {
        return IniFile::read(SettingsFilePath(), QStringLiteral("recent"), QString::number(key));
    }
};

TEST(RecentEntry, StoredFormAndReadingBack)
{
    struct Case
    {
        const char *path;
        const char *thumb;
        const char *stored;  // nullptr: only the round trip is checked
    };
    const Case cases[] = {
        // Plain paths keep their plain form.
        {"C:\\Docs\\plan.qzm", "", "path=C:\\Docs\\plan.qzm;thumb=;"},
        {"/home/ana/plan.qzm", "/cache/%$home%$ana%$plan.qzm.thm",
         "path=/home/ana/plan.qzm;thumb=/cache/%$home%$ana%$plan.qzm.thm;"},
        // A path holding the text "thumb" is still read from its own key.
        {"/work/thumb=x/plan.qzm", "", nullptr},
        {"/work/thumbs/plan.qzm", "", "path=/work/thumbs/plan.qzm;thumb=;"},
        // ";" and "=" inside a path are escaped, "%" then as well.
        {"/a;b/c=d%41.qzm", "/t;1.bmp", "esc=1;path=/a%3Bb/c%3Dd%2541.qzm;thumb=/t%3B1.bmp;"},
        // Characters the 8-bit settings file cannot hold.
        {"/docs/\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD.qzm", "", nullptr},
        {"", "", "path=;thumb=;"},
    };
    for (const Case &c : cases) {
        const RecentFileEntry e{QString::fromUtf8(c.path), QString::fromUtf8(c.thumb)};
        const QString text = RecentEntryText(e);
        if (c.stored) {
            EXPECT_EQ(text, QString::fromUtf8(c.stored)) << c.path;
        }
        EXPECT_EQ(ParseRecentEntry(text), e) << c.path << " stored as " << text.toStdString();
    }
}

TEST(RecentEntry, OldEntriesReadAsWritten)
{
    // Entries without "esc=1" are not decoded: "%41" stays.
    const RecentFileEntry e = ParseRecentEntry(QStringLiteral("path=C:\\x%41\\plan.qzm;thumb=C:\\m\\a.thm;"));
    EXPECT_EQ(e.path, QStringLiteral("C:\\x%41\\plan.qzm"));
    EXPECT_EQ(e.thumb, QStringLiteral("C:\\m\\a.thm"));
    EXPECT_EQ(ParseRecentEntry(QString()), RecentFileEntry{});
}

TEST_F(RecentFixture, FiveDocumentsLeaveTheLastFourNewestFirst)
{
    for (int i = 1; i <= 5; ++i)
        NuevoReciente(QStringLiteral("/docs/d%1.qzm").arg(i), QString());
    const QList<RecentFileEntry> list = LeerRecientes();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].path, QStringLiteral("/docs/d5.qzm"));
    EXPECT_EQ(list[1].path, QStringLiteral("/docs/d4.qzm"));
    EXPECT_EQ(list[2].path, QStringLiteral("/docs/d3.qzm"));
    EXPECT_EQ(list[3].path, QStringLiteral("/docs/d2.qzm"));
    EXPECT_EQ(Stored(0), QStringLiteral("path=/docs/d5.qzm;thumb=;"));

    // Opening d3 again puts it on top once more: the list does not look for
    // the same path, so it is now listed twice.
    NuevoReciente(QStringLiteral("/docs/d3.qzm"), QStringLiteral("/cache/d3.thm"));
    const QList<RecentFileEntry> again = LeerRecientes();
    EXPECT_EQ(again[0], (RecentFileEntry{QStringLiteral("/docs/d3.qzm"), QStringLiteral("/cache/d3.thm")}));
    EXPECT_EQ(again[1].path, QStringLiteral("/docs/d5.qzm"));
    EXPECT_EQ(again[2].path, QStringLiteral("/docs/d4.qzm"));
    EXPECT_EQ(again[3].path, QStringLiteral("/docs/d3.qzm"));

    // The same document opened twice in a row fills two items.
    NuevoReciente(QStringLiteral("/docs/d3.qzm"), QStringLiteral("/cache/d3.thm"));
    EXPECT_EQ(LeerRecientes()[1], LeerRecientes()[0]);
    EXPECT_EQ(Stored(1), Stored(0));

    // Older values move down as they are stored, an empty key among them.
    IniFile::write(SettingsFilePath(), QStringLiteral("recent"), QStringLiteral("1"), QString());
    IniFile::write(SettingsFilePath(), QStringLiteral("recent"), QStringLiteral("0"),
                   QStringLiteral("path=C:\\x%41\\plan.qzm;thumb=;"));
    NuevoReciente(QStringLiteral("/docs/e.qzm"), QString());
    EXPECT_EQ(Stored(1), QStringLiteral("path=C:\\x%41\\plan.qzm;thumb=;"));
    EXPECT_EQ(Stored(2), QString());
    EXPECT_EQ(LeerRecientes()[3].path, QStringLiteral("/docs/d5.qzm"));

    // A first entry on an empty list leaves the other keys empty.
    QFile::remove(SettingsFilePath());
    NuevoReciente(QStringLiteral("/docs/solo.qzm"), QString());
    EXPECT_EQ(LeerRecientes()[0].path, QStringLiteral("/docs/solo.qzm"));
    EXPECT_EQ(Stored(1), QString());
    EXPECT_EQ(LeerRecientes()[3], RecentFileEntry{});
}

}  // namespace
}  // namespace rf
