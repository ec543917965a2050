// Path splitting and file checks.
#include "platform/file_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Pobos, PathSplitting)
{
    struct Case { const char *path, *name, *folder, *ext, *title; } cases[] = {
        {"C:\\a\\b.txt", "b.txt", "C:\\a", "txt", "b"},
        {"/home/u/b.txt", "b.txt", "/home/u", "txt", "b"},
        {"C:\\a/mixed\\page.html", "page.html", "C:\\a/mixed", "html", "page"},
        {"b.txt", "b.txt", "", "txt", "b"},
        {"b.tar.gz", "b.tar.gz", "", "gz", "b.tar"},
        {"name.", "name.", "", "", "name"},
        {"page", "page", "", "", "page"},
        {"/a/", "", "/a", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case &c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(pobos::FileNameOf(p), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(pobos::FolderOf(p), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(pobos::ExtensionOf(pobos::FileNameOf(p)), QString::fromUtf8(c.ext)) << c.path;
        EXPECT_EQ(pobos::FileTitleOf(p), QString::fromUtf8(c.title)) << c.path;
    }
}

TEST(Pobos, AddBackslash)
{
    struct Case { const char *in, *out; } cases[] = {
        {"C:\\Prog", "C:\\Prog\\"}, {"C:\\", "C:\\"}, {"/usr/lib", "/usr/lib/"},
        {"/usr/lib/", "/usr/lib/"}, {"C:\\a/b", "C:\\a/b/"}, {"rel", "rel/"}, {"", "/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pobos::AddBackslash(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Pobos, FileExistsAndKillFileSafe)
{
    QTemporaryDir dir;
    auto touch = [&](const QString &name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("a.txt"));
    touch(QStringLiteral(".hidden"));
    touch(QStringLiteral("b1.tmp"));
    touch(QStringLiteral("b2.tmp"));
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QDir(dir.path()).mkdir(QStringLiteral("empty"));
    touch(QStringLiteral("sub/inside.txt"));

    EXPECT_FALSE(pobos::FileExists(QStringLiteral("   ")));
    EXPECT_FALSE(pobos::FileExists(QString()));
    EXPECT_TRUE(pobos::FileExists(dir.filePath(QStringLiteral("a.txt"))));
    EXPECT_TRUE(pobos::FileExists(QStringLiteral("  ") + dir.filePath(QStringLiteral("a.txt")) + QStringLiteral(" ")));
    EXPECT_TRUE(pobos::FileExists(dir.filePath(QStringLiteral(".hidden"))));
    EXPECT_TRUE(pobos::FileExists(dir.filePath(QStringLiteral("b*.tmp"))));
    EXPECT_TRUE(pobos::FileExists(dir.filePath(QStringLiteral("?.txt"))));
    EXPECT_FALSE(pobos::FileExists(dir.filePath(QStringLiteral("c*.tmp"))));
    EXPECT_FALSE(pobos::FileExists(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(pobos::FileExists(dir.filePath(QStringLiteral("sub"))));          // a folder is no file
    EXPECT_TRUE(pobos::FileExists(dir.filePath(QStringLiteral("sub/"))));          // lists the folder
    EXPECT_TRUE(pobos::FileExists(dir.filePath(QStringLiteral("sub\\"))));
    EXPECT_FALSE(pobos::FileExists(dir.filePath(QStringLiteral("empty/"))));

    EXPECT_FALSE(pobos::KillFileSafe(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(pobos::KillFileSafe(dir.filePath(QStringLiteral("sub"))));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("sub"))).exists());
    EXPECT_TRUE(pobos::KillFileSafe(dir.filePath(QStringLiteral("a.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.txt"))));
    EXPECT_TRUE(pobos::KillFileSafe(dir.filePath(QStringLiteral("b*.tmp"))));
    EXPECT_FALSE(pobos::FileExists(dir.filePath(QStringLiteral("b*.tmp"))));
    EXPECT_FALSE(pobos::KillFileSafe(dir.filePath(QStringLiteral("b*.tmp"))));
}

} // namespace
