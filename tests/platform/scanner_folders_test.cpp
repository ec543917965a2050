// The start-up sweep of dead instances' folders also takes the scanner
// plug-in's private folders ("qzmtwain-XXXXXX") whose instance is gone, and
// leaves those of a running instance alone.
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the system's temporary folder elsewhere for one test.
class TmpDirGuard
{
public:
    explicit TmpDirGuard(const QString &path) : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TmpDirGuard()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// A folder whose lock names a process that does not exist (a crash).
void MakeDead(const QString &folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile lock(folder + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("2147483646\nramifloxia\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    QFile scan(folder + QStringLiteral("/scan.bmp"));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    scan.write("BM");
}

} // namespace

TEST(ScannerFolders, ThoseOfInstancesThatAreGoneAreSweptAtStart)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    TmpDirGuard guard(tmp.path());
    ASSERT_EQ(QDir::tempPath(), QDir(tmp.path()).absolutePath());

    const QString dead = tmp.filePath(QStringLiteral("qzmtwain-AbC123"));
    MakeDead(dead);
    const QString live = tmp.filePath(QStringLiteral("qzmtwain-LiVe12"));
    ASSERT_TRUE(QDir().mkpath(live));
    QLockFile held(live + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(held.tryLock(0));
    // Someone else's folder of another name is never touched.
    const QString other = tmp.filePath(QStringLiteral("qzmother-AbC123"));
    MakeDead(other);

    EXPECT_EQ(rf::Paths::removeStaleInstanceFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(other));
    held.unlock();
}
