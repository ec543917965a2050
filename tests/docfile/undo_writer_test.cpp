// The undo store's writer: its own thread, started by work and ended when
// idle or stopped. These tests start no process, so that they run under
// ThreadSanitizer too.
#include "docfile/undo_writer.h"

#include "tests/support/child_run.h"
#include "tests/support/race_detector.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace rf;
using namespace rf::test;

using rf::test::kRaceDetector;

namespace {

QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QByteArray Bytes(char c, int n = 4096)
{
    QByteArray b(n, c);
    b[0] = char(n & 0xFF);
    return b;
}

class UndoWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Folder() const { return dir.filePath("pictures"); }
    QTemporaryDir dir;
    std::atomic<int> failures{0};
};

}  // namespace

// Each content is stored once, whatever numbers name it (handed in
// apart); its file goes when the last number holding it is released.
TEST_F(UndoWriterTest, SameBytesAreStoredOnceAndGoWithTheirLastHolder)
{
    UndoStoreWriter w(Folder(), [this] { ++failures; });
    w.Store(1, Bytes('a'));
    w.Store(2, Bytes('a'));  // the same bytes in another buffer
    w.Store(3, Bytes('b'));
    QByteArray got;
    ASSERT_TRUE(w.Picture(2, nullptr));
    ASSERT_TRUE(w.Picture(3, nullptr));
    EXPECT_EQ(Files(Folder()).size(), 2);
    EXPECT_EQ(w.StoredBytes(), 2 * 4096);
    ASSERT_TRUE(w.Picture(1, &got));
    EXPECT_EQ(got, Bytes('a'));
    w.Release(1);
    w.Drain();
    EXPECT_EQ(Files(Folder()).size(), 2);
    ASSERT_TRUE(w.Picture(2, &got));
    EXPECT_EQ(got, Bytes('a'));
    w.Release(2);
    w.Release(3);
    w.Drain();
    EXPECT_TRUE(Files(Folder()).isEmpty());
    EXPECT_EQ(w.StoredBytes(), 0);
    EXPECT_FALSE(w.Picture(2, &got));
    EXPECT_EQ(failures, 0);
}

// Items handed in together go into one file, which stays while any of them
// is held; what is no longer held is counted until the file goes.
TEST_F(UndoWriterTest, ALevelsItemsShareOneFileThatGoesWithTheLastOfThem)
{
    UndoStoreWriter w(Folder(), {});
    w.Store({{1, Bytes('a', 1000), {}, 0}, {2, Bytes('b', 2000), {}, 0}, {3, Bytes('a', 1000), {}, 0}});
    ASSERT_TRUE(w.Picture(3, nullptr));
    EXPECT_EQ(Files(Folder()).size(), 1);
    EXPECT_EQ(w.StoredBytes(), 3000);
    QByteArray got;
    ASSERT_TRUE(w.Picture(2, &got));
    EXPECT_EQ(got, Bytes('b', 2000));
    w.Release(2);
    w.Release(1);
    w.Drain();
    EXPECT_EQ(w.DeadBytes(), 2000);
    ASSERT_TRUE(w.Picture(3, &got));
    EXPECT_EQ(got, Bytes('a', 1000));
    w.Release(3);
    w.Drain();
    EXPECT_TRUE(Files(Folder()).isEmpty());
    EXPECT_EQ(w.StoredBytes(), 0);
    EXPECT_EQ(w.DeadBytes(), 0);
}

// A level where every box changed hands in many small records, and perhaps
// a picture larger than the rest together: they go out in a few writes, and
// each reads back at its own place, whatever run it went out in.
TEST_F(UndoWriterTest, ManyItemsOfALevelEachReadBackAtTheirPlace)
{
    UndoStoreWriter w(Folder(), {});
    UndoStoreWriter::Items items;
    std::vector<QByteArray> want;
    for (int i = 0; i < 3000; ++i) {
        // A picture of 300 KB amid records of 150 to 450 bytes, all different.
        QByteArray bytes = i == 1500 ? Bytes('p', 300 * 1024) : Bytes(char('a' + i % 26), 150 + i % 300);
        bytes.append(QByteArray::number(i));
        items.push_back({quint64(i + 1), bytes, {}, 0});
        want.push_back(bytes);
    }
    w.Store(items);
    for (int i = 0; i < 3000; ++i) {
        QByteArray got;
        ASSERT_TRUE(w.Picture(quint64(i + 1), &got)) << i;
        ASSERT_EQ(got, want[size_t(i)]) << i;
    }
}

// The thread starts with work and ends once it has had none for its
// while; nothing is left running once the writer goes, however much was
// queued, nor once it is stopped while it waits for work.
TEST_F(UndoWriterTest, TheThreadEndsWhenIdleAndWithTheWriter)
{
    {
        UndoStoreWriter lingering(dir.filePath("other"), {});
        lingering.Store(1, Bytes('q'));
        lingering.Drain();
        lingering.Stop();
        EXPECT_FALSE(lingering.Running());
    }
    {
        UndoStoreWriter w(Folder(), {}, std::chrono::milliseconds(20));
        EXPECT_FALSE(w.Running());
        for (int i = 0; i < 20; ++i)
            w.Store(quint64(i + 1), Bytes(char('a' + i), 64 * 1024));
        ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
        EXPECT_EQ(Files(Folder()).size(), 20);
        w.Store(100, Bytes('z'));
        ASSERT_TRUE(w.Picture(100, nullptr));
        ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
        for (int i = 0; i < 50; ++i)
            w.Store(quint64(200 + i), Bytes(char(i), 256 * 1024));
    }
    // Destroyed with work queued: what was not begun was dropped.
    EXPECT_LE(Files(Folder()).size(), 71);
}

// Stop drops the work not begun and waits for the write under way; the
// pictures dropped count as not stored, and no work is taken until Start.
TEST_F(UndoWriterTest, StopDropsQueuedWorkAndRefusesMoreUntilStarted)
{
    UndoStoreWriter w(Folder(), {});
    for (int i = 0; i < 30; ++i)
        w.Store(quint64(i + 1), Bytes(char(i), 128 * 1024));
    w.Stop();
    EXPECT_FALSE(w.Running());
    int stored = 0;
    for (int i = 0; i < 30; ++i)
        stored += w.Picture(quint64(i + 1), nullptr) ? 1 : 0;
    EXPECT_EQ(Files(Folder()).size(), stored);
    w.Store(99, Bytes('x'));
    QString why;
    EXPECT_FALSE(w.Picture(99, nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
    w.Start();
    w.Store(98, Bytes('y'));
    EXPECT_TRUE(w.Picture(98, nullptr));
    w.Clear();
    EXPECT_TRUE(Files(Folder()).isEmpty());
    EXPECT_EQ(w.StoredBytes(), 0);
}

// A store that cannot be written says so once per picture, and a reader
// hears why instead of waiting.
TEST_F(UndoWriterTest, APictureThatCannotBeStoredIsKnownAsFailed)
{
    QFile blocker(Folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UndoStoreWriter w(Folder(), [this] { ++failures; });
    w.Store(1, Bytes('a'));
    w.Store(2, Bytes('b'));
    QString why;
    EXPECT_FALSE(w.Picture(1, nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(w.Picture(2, nullptr));
    EXPECT_EQ(failures, 2);
}

// Readers on other threads while pictures are stored and released.
TEST_F(UndoWriterTest, ReadersOnOtherThreadsGetWhole)
{
    UndoStoreWriter w(Folder(), {});
    constexpr int kPictures = 40;
    for (int i = 0; i < kPictures; ++i)
        w.Store(quint64(i + 1), Bytes(char(i), 32 * 1024 + i));
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int i = t; i < kPictures; i += 2) {
                QByteArray got;
                if (!w.Picture(quint64(i + 1), &got) || got != Bytes(char(i), 32 * 1024 + i))
                    ++wrong;
            }
        });
    }
    for (int i = kPictures; i < 2 * kPictures; ++i)
        w.Store(quint64(i + 1), Bytes(char(i), 1024));
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < 2 * kPictures; ++i)
        w.Release(quint64(i + 1));
    w.Drain();
    EXPECT_TRUE(Files(Folder()).isEmpty());
}

// What the store gives back is what it was given: bytes of its files
// changed on the disk (to others of the same length) are no item, and the
// reason is said. A level file's bytes are known as that level's only.
TEST_F(UndoWriterTest, WhatIsReadBackIsCheckedAgainstWhatWasStored)
{
    UndoStoreWriter w(Folder(), {});
    w.Store({{1, Bytes('a', 1000), {}, 0}, {2, Bytes('b', 2000), {}, 0}});
    w.Store(3, Bytes('c', 64 * 1024));
    w.Drain();
    QByteArray got;
    ASSERT_TRUE(w.Picture(2, &got));
    EXPECT_EQ(got, Bytes('b', 2000));
    for (const QString &name : Files(Folder())) {
        QFile f(QDir(Folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        for (qsizetype at : {qsizetype(500), bytes.size() - 1})
            bytes[at] = char(bytes[at] ^ 0x01);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    for (const quint64 id : {1, 2, 3}) {
        QString why;
        EXPECT_FALSE(w.Picture(id, &got, &why)) << id;
        EXPECT_FALSE(why.isEmpty());
    }
    w.NoteFile(5, "level five");
    w.NoteFile(6, "level six");
    EXPECT_TRUE(w.CheckFile(5, "level five"));
    EXPECT_TRUE(w.CheckFile(6, "level six"));
    QString why;
    EXPECT_FALSE(w.CheckFile(6, "level five", &why));
    EXPECT_FALSE(why.isEmpty());
    w.NoteFile(6, "level six again");
    EXPECT_FALSE(w.CheckFile(6, "level six"));
    w.ForgetFile(5);
    EXPECT_FALSE(w.CheckFile(5, "level five"));
}

// A level file handed in as blocks, some of them the last file's own: each
// file checks as its bytes, and a change in any block, one taken over
// from the last file too, is seen.
TEST_F(UndoWriterTest, LevelFilesInBlocksShareTheLastFilesBlocks)
{
    UndoStoreWriter w(Folder());
    constexpr qsizetype block = UndoStoreWriter::kFileBlock;
    const std::vector<QByteArray> first = {Bytes('a', int(block)), Bytes('b', int(block)), Bytes('c', 100)};
    std::vector<QByteArray> second = first;
    second[1] = Bytes('B', int(block));
    second.push_back(Bytes('d', 7));
    second[2] = Bytes('c', int(block));
    const auto whole = [](const std::vector<QByteArray> &blocks) {
        QByteArray all;
        for (const QByteArray &b : blocks)
            all += b;
        return all;
    };
    w.NoteFile(1, first);
    w.NoteFile(2, second);
    w.NoteFile(3, whole(second));  // the same bytes, cut into blocks here
    EXPECT_TRUE(w.CheckFile(1, whole(first)));
    EXPECT_TRUE(w.CheckFile(2, whole(second)));
    EXPECT_TRUE(w.CheckFile(3, whole(second)));
    EXPECT_FALSE(w.CheckFile(2, whole(first)));
    for (const qsizetype at : {qsizetype(5), block + 9, 3 * block + 2}) {
        QByteArray changed = whole(second);
        changed[at] = char(changed[at] ^ 0x20);
        EXPECT_FALSE(w.CheckFile(2, changed)) << at;
    }
    EXPECT_FALSE(w.CheckFile(2, whole(second).chopped(1)));
}

// A number released while still queued is never written, and may be
// stored again; one released once written is stored again as new.
TEST_F(UndoWriterTest, ANumberReleasedMayBeStoredAgain)
{
    UndoStoreWriter w(Folder(), {});
    for (int round = 0; round < 3; ++round) {
        w.Store(7, Bytes('x', 100 + round));
        w.Release(7);
        w.Store(7, Bytes('y', 200 + round));
        QByteArray got;
        ASSERT_TRUE(w.Picture(7, &got)) << round;
        EXPECT_EQ(got, Bytes('y', 200 + round));
        w.Release(7);
        w.Drain();
        EXPECT_FALSE(w.Picture(7, nullptr));
    }
    EXPECT_TRUE(Files(Folder()).isEmpty());
    EXPECT_EQ(w.StoredBytes(), 0);
}

namespace {

class UndoWriterInChild : public UndoWriterTest
{
};

}  // namespace

// A FIFO put at a store file's name (by another program of the user's)
// gives no item, at once: the reader never waits for a writer to it.
TEST_F(UndoWriterInChild, AFifoAtAStoreFilesNameGivesNoItem)
{
    RF_CHILD_ONLY();
    UndoStoreWriter w(Folder(), {});
    w.Store(1, Bytes('a'));
    w.Store(2, Bytes('b', 64 * 1024));
    w.Drain();
    for (const QString &name : Files(Folder())) {
        const QString path = QDir(Folder()).filePath(name);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    for (const quint64 id : {1, 2}) {
        QByteArray got;
        QString why;
        EXPECT_FALSE(w.Picture(id, &got, &why)) << id;
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(UndoWriterFifo, AFifoAtAStoreFilesNameGivesNoItem)
{
    if (kRaceDetector)
        GTEST_SKIP() << "the race detector cannot start the child process (it forks)";
    const ChildRun run = RunTestInChild(QStringLiteral("UndoWriterInChild.AFifoAtAStoreFilesNameGivesNoItem"));
    EXPECT_TRUE(run.finished) << "still ran at the ceiling: it hangs";
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// The store's folder is its own: reached through a link (its own name or
// the folder above it, when both are the store's), nothing is written
// there nor read from it; a name of a pack taken by a hard link to a file
// elsewhere is not written through. The item is then known as not stored,
// and the files elsewhere keep their bytes.
TEST_F(UndoWriterTest, NothingIsWrittenOrReadThroughALink)
{
    const QString outside = dir.filePath("fuera");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString note = outside + "/nota.txt";
    {
        QFile f(note);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own");
    }
    struct Case
    {
        const char *what;
        int ownNames;
        std::function<void(const QString &store)> plant;
    };
    const std::vector<Case> cases = {
        {"the store's folder a link", 1, [&](const QString &s) { ASSERT_TRUE(QFile::link(outside, s)); }},
        {"the folder above it a link", 2,
         [&](const QString &s) {
             ASSERT_TRUE(QFile::link(outside, QFileInfo(s).path()));
         }},
        {"hard links at the packs' names", 1,
         [&](const QString &s) {
             ASSERT_TRUE(QDir().mkpath(s));
             for (int pack = 1; pack <= 4; ++pack)
                 ASSERT_EQ(::link(QFile::encodeName(note).constData(),
                                  QFile::encodeName(s + QStringLiteral("/pack-%1.bin").arg(pack)).constData()),
                           0);
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString store = dir.filePath(QStringLiteral("undo-%1/store").arg(++round));
        if (c.ownNames == 1)
            ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
        c.plant(store);
        failures = 0;
        {
            UndoStoreWriter w(store, [this] { ++failures; }, std::chrono::milliseconds(2000), c.ownNames);
            w.Store(1, Bytes('a', 20000));
            w.Store(2, Bytes('b', 100));
            QByteArray got;
            QString why;
            EXPECT_FALSE(w.Picture(1, &got, &why));
            EXPECT_FALSE(why.isEmpty());
            EXPECT_FALSE(w.Picture(2, &got));
            EXPECT_GE(failures.load(), 1);
            w.Clear();
        }
        QFile f(note);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the user's own"));
        EXPECT_EQ(Files(outside), QStringList{"nota.txt"});
    }
    // Stored in its own folder, then that folder replaced by a link to a
    // copy of it: the item is not read through the link.
    const QString store = dir.filePath("propio/store");
    ASSERT_TRUE(QDir().mkpath(store));
    UndoStoreWriter w(store, {}, std::chrono::milliseconds(2000), 2);
    w.Store(7, Bytes('c', 20000));
    QByteArray got;
    ASSERT_TRUE(w.Picture(7, &got));
    w.Drain();
    const QString copy = dir.filePath("copia");
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const QString &name : Files(store))
        ASSERT_TRUE(QFile::copy(store + "/" + name, copy + "/" + name));
    ASSERT_TRUE(QDir().rename(store, store + "-antes"));
    ASSERT_TRUE(QFile::link(copy, store));
    EXPECT_FALSE(w.Picture(7, &got));
}
