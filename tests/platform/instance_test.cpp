// Instances: the first one holds the lock; one started while another holds
// it is a further instance; private folders of instances that are gone are
// removed at start, those of running ones stay.
#include "platform/instance.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rf;

TEST(Instance, ASecondInstanceIsToldByTheLock)
{
    Instance::release();
    {
        // Another instance holds the lock.
        QLockFile other(Paths::dataFolder() + QStringLiteral("/ramifloxia.lock"));
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_FALSE(Instance::start());
        EXPECT_FALSE(Instance::isFirst());
        Instance::release();
    }
    // The other one ended: this one is the first now.
    EXPECT_TRUE(Instance::start());
    EXPECT_TRUE(Instance::isFirst());
    Instance::release();
}

TEST(Instance, AFurtherInstanceHasANameOfItsOwnAndEndedOnesAreClaimedOnce)
{
    Instance::release();
    QLockFile first(Paths::dataFolder() + QStringLiteral("/ramifloxia.lock"));
    ASSERT_TRUE(first.tryLock(0));
    ASSERT_FALSE(Instance::start());
    const QString name = Instance::name();
    EXPECT_TRUE(Instance::isInstanceName(name)) << name.toStdString();
    EXPECT_TRUE(name.startsWith(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')));
    const QString ownLock = Paths::dataFolder() + QStringLiteral("/ramifloxia-") + name + QStringLiteral(".lock");
    EXPECT_TRUE(QFileInfo::exists(ownLock));

    // A killed instance (its lock names a process that is gone), one named
    // only by a copy it left, one that runs, and a file of another form.
    const QString killed = QStringLiteral("77-00000000000000aa");
    {
        QFile lock(Paths::dataFolder() + QStringLiteral("/ramifloxia-") + killed + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("2147483646\nramifloxia\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    const QString copyOnly = QStringLiteral("78-00000000000000bb");
    const QString runs = QStringLiteral("79-00000000000000cc");
    QLockFile running(Paths::dataFolder() + QStringLiteral("/ramifloxia-") + runs + QStringLiteral(".lock"));
    ASSERT_TRUE(running.tryLock(0));
    QStringList claimed;
    Instance::claimEnded({copyOnly, runs, QStringLiteral("not-a-name"), name},
                         [&](const QString &n) { claimed << n; });
    claimed.sort();
    EXPECT_EQ(claimed, (QStringList{killed, copyOnly}));
    // Claimed once: their locks are gone.
    claimed.clear();
    Instance::claimEnded({}, [&](const QString &n) { claimed << n; });
    EXPECT_TRUE(claimed.isEmpty());
    EXPECT_FALSE(
        QFileInfo::exists(Paths::dataFolder() + QStringLiteral("/ramifloxia-") + killed + QStringLiteral(".lock")));

    // The clean exit gives the own lock up.
    Instance::release();
    EXPECT_FALSE(QFileInfo::exists(ownLock));
    EXPECT_TRUE(Instance::name().isEmpty());
    running.unlock();
    first.unlock();
}

TEST(Instance, NameFormsMatchAsTheFolderNameFilterDoes)
{
    // The forms the start looks for among the data folder's files, matched
    // by hand, against QDir's own name filter on the same files.
    QTemporaryDir dir;
    const char *const files[] = {
        "CopiaSeguridad-12-0123456789abcdef.qzm", "copiaseguridad-x.QZM", "CopiaSeguridad-.qzm",
        "CopiaSeguridad.qzm", "CopiaSeguridad-1.qzm.bak", "xCopiaSeguridad-1.qzm", "ramifloxia-1.lock",
        "RAMIFLOXIA-2.LOCK", "ramifloxia-.lock", "ramifloxia.lock", "ramifloxia-1.lockx", "Ramifloxia-a b.lock",
    };
    for (const char *f : files) {
        QFile file(dir.filePath(QString::fromUtf8(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QDir d(dir.path());
    const QStringList all = d.entryList(QDir::Files | QDir::Hidden);
    const std::pair<const char *, const char *> forms[] = {{"CopiaSeguridad-", ".qzm"}, {"ramifloxia-", ".lock"}};
    for (const auto &[prefix, suffix] : forms) {
        SCOPED_TRACE(prefix);
        QStringList byHand;
        for (const QString &f : all)
            if (Instance::nameHasForm(f, QLatin1StringView(prefix), QLatin1StringView(suffix)))
                byHand << f;
        EXPECT_EQ(byHand, d.entryList({QLatin1String(prefix) + QLatin1Char('*') + QLatin1String(suffix)},
                                      QDir::Files | QDir::Hidden));
        EXPECT_GE(byHand.size(), 3);
    }
}

TEST(Instance, FoldersOfInstancesThatAreGoneAreRemoved)
{
    // The sweep gets a folder of its own: other programs' instance folders
    // in the shared temporary folder are none of this test's business.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A crashed instance: its lock names a process that does not exist.
    const QString dead = temp.filePath(QStringLiteral("ramifloxia-deadtest"));
    QDir().mkpath(dead);
    {
        QFile lock(dead + QStringLiteral("/instance.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("2147483646\nramifloxia\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    QFile(dead + QStringLiteral("/qzm_undo_1.qzm")).open(QIODevice::WriteOnly);
    // A running instance: its lock is held.
    const QString live = temp.filePath(QStringLiteral("ramifloxia-livetest"));
    QDir().mkpath(live);
    QLockFile held(live + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(held.tryLock(0));
    // Not an instance folder at all.
    const QString other = temp.filePath(QStringLiteral("other-deadtest"));
    QDir().mkpath(other);

    EXPECT_EQ(Paths::removeStaleInstanceFolders(temp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(other));

    // This instance's own folder stays where it is swept.
    const QString own = Paths::instanceTempFolder();
    ASSERT_FALSE(own.isEmpty());
    Paths::removeStaleInstanceFolders(QFileInfo(own).path());
    EXPECT_TRUE(QFileInfo::exists(own));
}

// The sweep opens each folder by itself and removes through what it opened:
// a dead instance's folder holding links to the user's files loses the
// links only; a link named as an instance folder, leading to a folder with
// a dead lock, is not followed.
TEST(Instance, TheSweepNeverFollowsALink)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString own = temp.filePath(QStringLiteral("mia"));
    QDir().mkpath(own + QStringLiteral("/sub"));
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(own + QStringLiteral("/nota.txt"), "mine");
    put(own + QStringLiteral("/sub/foto.png"), "photo");
    // A dead lock in the user's folder too: a sweep that followed the link
    // would take it for a dead instance's folder.
    put(own + QStringLiteral("/instance.lock"), "2147483646\nramifloxia\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    const QString dead = temp.filePath(QStringLiteral("ramifloxia-muerta"));
    QDir().mkpath(dead + QStringLiteral("/undo-1"));
    put(dead + QStringLiteral("/instance.lock"), "2147483646\nramifloxia\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    ASSERT_TRUE(QFile::link(own, dead + QStringLiteral("/undo-1/store")));
    ASSERT_TRUE(QFile::link(own + QStringLiteral("/nota.txt"), dead + QStringLiteral("/nota")));
    ASSERT_TRUE(QFile::link(own, temp.filePath(QStringLiteral("ramifloxia-enlace"))));
    ASSERT_TRUE(QFile::link(own, temp.filePath(QStringLiteral("qzmtwain-enlace"))));

    EXPECT_EQ(Paths::removeStaleInstanceFolders(temp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("ramifloxia-enlace"))).isSymLink());
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("qzmtwain-enlace"))).isSymLink());
    EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("instance.lock"), QStringLiteral("nota.txt"), QStringLiteral("sub")}));
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/sub/foto.png")));
    QFile nota(own + QStringLiteral("/nota.txt"));
    ASSERT_TRUE(nota.open(QIODevice::ReadOnly));
    EXPECT_EQ(nota.readAll(), QByteArray("mine"));
}

TEST(IniFileCache, ALookupSeesEveryChangeOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    auto put = [&](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    put("[Main]\r\nKey=1\r\n");
    EXPECT_EQ(IniFile::read(path, QStringLiteral("main"), QStringLiteral("KEY")), QStringLiteral("1"));
    // Same size, written in place right after: still seen.
    put("[Main]\r\nKey=2\r\n");
    EXPECT_EQ(IniFile::read(path, QStringLiteral("Main"), QStringLiteral("Key")), QStringLiteral("2"));
    ASSERT_TRUE(IniFile::write(path, QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("3")));
    EXPECT_EQ(IniFile::read(path, QStringLiteral("Main"), QStringLiteral("Key")), QStringLiteral("3"));
    // The first section and the first key of a name win, as before.
    put("[A]\r\nk=first\r\nk=second\r\n[a]\r\nk=other\r\nj=later\r\n");
    EXPECT_EQ(IniFile::read(path, QStringLiteral("a"), QStringLiteral("K")), QStringLiteral("first"));
    EXPECT_EQ(IniFile::read(path, QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("def")),
              QStringLiteral("def"));
    QFile::remove(path);
    EXPECT_EQ(IniFile::read(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    EXPECT_EQ(IniFile::readFromBytes("[A]\nk = 'v'\n", QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("v"));
}
