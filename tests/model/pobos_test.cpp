// Shared helper routines.
#include "model/pobos.h"
#include "platform/message_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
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

TEST(Pobos, CountOf)
{
    struct Case { const char *text, *pattern; int count; } cases[] = {
        {"\\a\\b\\c", "\\", 3}, {"aaa", "aa", 2}, {"abc", "x", 0}, {"aAa", "a", 2},
        {"", "a", 0}, {"abc", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pobos::CountOf(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.count)
            << c.text << " / " << c.pattern;
}

TEST(Pobos, TruthValues)
{
    EXPECT_TRUE(pobos::StrToBool(QStringLiteral("1")));
    for (const char *t : {" 1", "-1", "True", "", "1 ", "01"})
        EXPECT_FALSE(pobos::StrToBool(QString::fromUtf8(t))) << t;
    EXPECT_EQ(pobos::BoolToStr(false), QStringLiteral("0"));
    EXPECT_EQ(pobos::BoolToStr(true), QStringLiteral("1"));
    EXPECT_EQ(pobos::BoolToStr(-1), QStringLiteral("1"));
    EXPECT_EQ(pobos::BoolToStr(1), QStringLiteral("0"));
    EXPECT_EQ(pobos::BoolToStr(0), QStringLiteral("0"));
    EXPECT_FALSE(pobos::NotFlag(true));
    EXPECT_FALSE(pobos::NotFlag(-1));
    EXPECT_TRUE(pobos::NotFlag(false));
    EXPECT_TRUE(pobos::NotFlag(0));
    EXPECT_TRUE(pobos::NotFlag(1));
    EXPECT_DOUBLE_EQ(pobos::RatioOf(3, 2, 4), 0.375);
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

TEST(Pobos, PlatformQueries)
{
    EXPECT_TRUE(pobos::IsWinNT());
    EXPECT_FALSE(pobos::CurrentUserName().isEmpty());
    EXPECT_FALSE(pobos::CurrentComputerName().isEmpty());
    EXPECT_TRUE(pobos::TempFolder().endsWith(u'/'));
    EXPECT_EQ(pobos::TempFolder(), QDir::tempPath() + QStringLiteral("/"));
    for (const QString &f : {pobos::WindowsFolder(), pobos::SystemFolder()}) {
        EXPECT_FALSE(f.isEmpty());
        EXPECT_FALSE(f.endsWith(u'/')) << f.toStdString();
        EXPECT_TRUE(QDir(f).exists()) << f.toStdString();
    }
    EXPECT_GE(pobos::CursorX(), -1);
    EXPECT_GE(pobos::CursorY(), -1);
}


class Gradient : public ::testing::Test
{
protected:
    const QRgb sentinel = qRgb(1, 2, 3);
    QImage image{50, 300, QImage::Format_RGB32};
    void SetUp() override { image.fill(sentinel); }
};

TEST_F(Gradient, SixtyFourBandsFromTheTopRowDown)
{
    // White to RGB(200, 200, 200), as the About box paints its lower third.
    pobos::PintarDegradado(image, 0xFFFFFF, 0xC8C8C8, 200);
    for (int y = 0; y < 200; ++y)
        ASSERT_EQ(image.pixel(0, y), sentinel) << y;
    // Bands of 1.5625 rows; band k spans round(200 + (k-1)B) to round(200 + kB).
    struct Row { int y; int grey; } rows[] = {
        {200, 255}, {201, 255},   // band 1: rows 200-201, the top colour exactly
        {202, 254},               // band 2: 255 - 0.859375 -> 254
        {203, 253}, {204, 253},   // band 3: 253.28 -> 253
        {298, 201}, {299, 201},   // band 64: 255 - 63 * 0.859375 = 200.86: one step short
    };
    for (const Row &r : rows)
        EXPECT_EQ(image.pixel(25, r.y), qRgb(r.grey, r.grey, r.grey)) << r.y;
    for (int y = 200; y < 300; ++y) {
        EXPECT_EQ(image.pixel(0, y), image.pixel(49, y)) << y;  // full width
        if (y > 200) {
            EXPECT_LE(qRed(image.pixel(0, y)), qRed(image.pixel(0, y - 1))) << y;
        }
    }
}

TEST_F(Gradient, ChannelsTakeRedFromTheLowByte)
{
    // Black to white: 64 distinct bands; red (low byte) to blue.
    pobos::PintarDegradado(image, 0x000000, 0xFFFFFF, 200);
    int runs = 1;
    for (int y = 201; y < 300; ++y)
        if (image.pixel(0, y) != image.pixel(0, y - 1))
            ++runs;
    EXPECT_EQ(runs, 64);
    EXPECT_EQ(image.pixel(0, 299), qRgb(251, 251, 251)); // 63 * 3.984375 = 251.02

    image.fill(sentinel);
    pobos::PintarDegradado(image, 0x0000FF, 0xFF0000, 0);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qBlue(image.pixel(0, 299)), 251);
    EXPECT_EQ(qRed(image.pixel(0, 299)), 4);
}

TEST_F(Gradient, PaintsThroughAPainterOnAnyDevice)
{
    {
        QPainter p(&image);
        pobos::PintarDegradado(p, QSize(20, 100), 0xFFFFFF, 0x000000, 36);
    }
    EXPECT_EQ(image.pixel(0, 35), sentinel);
    EXPECT_EQ(image.pixel(0, 36), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 50), sentinel);  // only the given width
    EXPECT_EQ(image.pixel(0, 100), sentinel);  // only the given height
    EXPECT_EQ(image.pixel(19, 99), qRgb(4, 4, 4));
}

} // namespace
