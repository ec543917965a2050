#include "docfile/undo.h"

#include "model/modmisc.h"
#include "model/idioma.h"
#include "platform/paths.h"
#include "tests/docfile/docfile_test_util.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <utility>
#include <vector>

using namespace rf;
using namespace rf::test;

namespace {

QStringList SnapshotFiles()
{
    return QDir(UndoFolder()).entryList({"qzm_undo_*.qzm"}, QDir::Files, QDir::Name);
}

// The file of a level once its snapshot is written (they are written on a
// thread of their own).
QString Written(int level)
{
    EXPECT_TRUE(WaitForUndoSnapshot(level)) << "level " << level;
    return UndoSnapshotPath(level);
}

class UndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.ResetDefault();
        doc.MutableBox(0).FontName = kFont;
        BorrarUndo(doc);
    }
    void TearDown() override { BorrarUndo(doc); }

    // One edit: box 0's caption, then the redraw's snapshot.
    void Edit(const QString &caption)
    {
        doc.MutableBox(0).Caption = caption;
        ASSERT_TRUE(CrearUndo(doc));
    }

    Document doc;
};

}  // namespace

TEST_F(UndoTest, SnapshotsLiveInTheInstanceFolderAndEveryCallAddsALevel)
{
    EXPECT_TRUE(UndoFolder().startsWith(Paths::instanceTempFolder()));
    Edit("uno");
    EXPECT_EQ(doc.NivelUndo, 1);
    Written(1);
    EXPECT_EQ(SnapshotFiles(), QStringList{"qzm_undo_1.qzm"});
    // The same diagram again adds a level each time, with the same bytes.
    ASSERT_TRUE(CrearUndo(doc));
    ASSERT_TRUE(CrearUndo(doc));
    EXPECT_EQ(doc.NivelUndo, 3);
    EXPECT_EQ(FileBytes(Written(2)), FileBytes(Written(1)));
    EXPECT_EQ(FileBytes(Written(3)), FileBytes(Written(1)));
    Edit("dos");
    EXPECT_EQ(doc.NivelUndo, 4);
    // A snapshot is a document without thumbnail.
    const QString path = Written(4);
    EXPECT_TRUE(IsBinary(path));
    PropertyBag bag;
    ASSERT_TRUE(ReadDiagramContainer(FileBytes(path), &bag));
    EXPECT_TRUE(PropertyBag::IsEmptyObject(bag.ReadProperty("thumb")));
}

// An unchanged level is the previous level's bytes without writing the
// document again; any change since then (a box, a link, a document setting,
// the page) is written in full, and writing a level never alters another.
TEST_F(UndoTest, UnchangedLevelsShareBytesAndChangesAreSeen)
{
    const auto written = [](Document &d) { return DiagramFileBytes(d, nullptr); };
    Edit("base");
    struct Step {
        const char *what;
        std::function<void(Document &)> change;
    };
    const std::vector<Step> steps = {
        {"box through MutableBox", [](Document &d) { d.MutableBox(0).Left += 15; }},
        {"box through SetBoxValue", [](Document &d) { d.SetBoxValue(0, BoxProp::Caption, QStringLiteral("x")); }},
        {"setting", [](Document &d) { d.DoSh = !d.DoSh; }},
        {"link", [](Document &d) { d.Ligar(0, 0); }},
        {"page", [](Document &d) { d.SetContSize(d.ContWidth() + 15, d.ContHeight()); }},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.what);
        // Setting a value a box already has is no change.
        doc.SetBoxValue(0, BoxProp::BackStyle, doc.BoxValue(0, BoxProp::BackStyle));
        ASSERT_TRUE(CrearUndo(doc));
        const int same = doc.NivelUndo;
        EXPECT_EQ(FileBytes(Written(same)), FileBytes(Written(same - 1)));
        st.change(doc);
        ASSERT_TRUE(CrearUndo(doc));
        EXPECT_EQ(FileBytes(Written(doc.NivelUndo)), written(doc));
        EXPECT_NE(FileBytes(Written(doc.NivelUndo)), FileBytes(Written(same)));
    }
    // Back to a level whose file has a second name above it, then a new
    // level written over that name: the level below keeps its bytes.
    const int top = doc.NivelUndo;
    ASSERT_TRUE(CrearUndo(doc));  // top + 1 shares top's bytes
    const QByteArray kept = FileBytes(Written(top));
    doc.NivelUndo = top;
    doc.MutableBox(0).Caption = QStringLiteral("otra");
    ASSERT_TRUE(CrearUndo(doc));
    EXPECT_EQ(FileBytes(Written(top)), kept);
    EXPECT_EQ(FileBytes(Written(top + 1)), written(doc));
}

TEST_F(UndoTest, UndoStepsBackToLevelOne)
{
    FakeWindow win(doc);
    for (const char *c : {"n1", "n2", "n3", "n4"})
        Edit(QString::fromLatin1(c));
    ASSERT_EQ(doc.NivelUndo, 4);
    doc.NombreActual = QStringLiteral("/docs/abierto.qzm");
    Messages msgs;
    for (const char *want : {"n3", "n2", "n1"}) {
        ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
        EXPECT_EQ(doc.Box(0).Caption, QString::fromLatin1(want));
        EXPECT_EQ(msgs.count(), 0);
    }
    EXPECT_EQ(doc.NivelUndo, 1);
    // The fourth shows message 20 and loads level 1 again.
    doc.MutableBox(0).Caption = "changed";
    ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
    EXPECT_EQ(doc.Box(0).Caption, "n1");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(20));
    EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje("c9"));
    EXPECT_EQ(msgs.lastStyle(), MsgExclamation);
    // Undo loads record no snapshot and keep the document's path.
    for (int n : win.numOpts)
        EXPECT_EQ(n, 99);
    EXPECT_EQ(doc.NivelUndo, 1);
    EXPECT_EQ(doc.NombreActual, "/docs/abierto.qzm");
}

TEST_F(UndoTest, AnEditAfterUndoOverwritesTheLevelAbove)
{
    FakeWindow win(doc);
    for (const char *c : {"a", "b", "c", "d"})
        Edit(QString::fromLatin1(c));
    ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
    ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
    ASSERT_EQ(doc.NivelUndo, 2);
    // Right after an undo a redraw still adds a level, over the old level 3,
    // holding the diagram of level 2; the edit then writes over level 4.
    ASSERT_TRUE(CrearUndo(doc));
    EXPECT_EQ(doc.NivelUndo, 3);
    Edit("e");
    EXPECT_EQ(doc.NivelUndo, 4);
    for (const auto &[level, caption] : std::vector<std::pair<int, const char *>>{{3, "b"}, {4, "e"}}) {
        Document check;
        FakeWindow w2(check);
        w2.recordUndo = false;
        ASSERT_EQ(CargarEsquema(check, Written(level), 99, w2.Load()), LoadResult::Loaded);
        EXPECT_EQ(check.Box(0).Caption, caption) << "level " << level;
    }
}

TEST_F(UndoTest, NothingRecordedMeansNothingToLoad)
{
    FakeWindow win(doc);
    Messages msgs;
    EXPECT_NE(Undo(doc, win.Load()), LoadResult::Loaded);
    EXPECT_EQ(msgs.count(), 1);  // message 20 only, no failed-load message
    EXPECT_EQ(win.redraws, 0);
}

TEST_F(UndoTest, BorrarUndoRemovesOnlyThisInstancesSnapshots)
{
    Edit("x");
    Edit("y");
    const QString foreign = Paths::systemTempFolder() + "/qzm_undo_1.qzm";
    const bool foreignExisted = QFile::exists(foreign);
    if (!foreignExisted)
        WriteBytes(foreign, "another program's snapshot");
    BorrarUndo(doc);
    EXPECT_EQ(doc.NivelUndo, 0);
    EXPECT_TRUE(SnapshotFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(foreign));
    if (!foreignExisted)
        QFile::remove(foreign);
    // A new diagram starts again at level 1.
    Edit("z");
    EXPECT_EQ(doc.NivelUndo, 1);
}

TEST_F(UndoTest, SnapshotsStoreTheSettingsFromBeforeAFlattening)
{
    doc.FondoTipo = 1;
    {
        ScopedFlattenSettings guard(doc);
        doc.FondoTipo = 99;  // printing without background
        ASSERT_TRUE(CrearUndo(doc));
    }
    Document check;
    FakeWindow w(check);
    w.recordUndo = false;
    ASSERT_EQ(CargarEsquema(check, Written(doc.NivelUndo), 99, w.Load()), LoadResult::Loaded);
    EXPECT_EQ(check.FondoTipo, 1.0);
    EXPECT_EQ(doc.FondoTipo, 1.0);
}

TEST_F(UndoTest, BackupCopyIsWrittenWithThumbnailAndRecovered)
{
    EXPECT_EQ(BackupPath(), Paths::dataFolder() + "/CopiaSeguridad.qzm");
    MakeRichDocument(doc, 3);
    FakeWindow win(doc);
    Messages msgs;
    ASSERT_TRUE(CopiaSeguridadTick(doc, win.Thumb()));
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_FALSE(GetThumbnailBits(BackupPath()).isEmpty());

    Document fresh;
    fresh.ResetDefault();
    FakeWindow w2(fresh);
    ASSERT_EQ(ObtenerCopiaSeguridad(fresh, BackupPath(), w2.Load()), LoadResult::Loaded);
    EXPECT_EQ(fresh.Count(), 3);
    EXPECT_EQ(fresh.NivelUndo, 1);  // the load's redraw recorded a snapshot
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(9));
    EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje("c8"));
    EXPECT_EQ(msgs.lastStyle(), MsgExclamation);
    QFile::remove(BackupPath());
}

TEST_F(UndoTest, MissingBackupSaysWhyAndKeepsTheDiagram)
{
    Document open;
    MakeRichDocument(open, 2);
    FakeWindow win(open);
    Messages msgs;
    const QString path = Paths::dataFolder() + "/no-such-backup.qzm";
    EXPECT_EQ(ObtenerCopiaSeguridad(open, path, win.Load()), LoadResult::CannotOpen);
    EXPECT_EQ(open.Count(), 2);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("f1").replace("%1", path));
}

TEST_F(UndoTest, FailedBackupIsReportedOnce)
{
    // A folder standing where the copy goes makes every write fail.
    QFile::remove(BackupPath());
    ASSERT_TRUE(QDir().mkpath(BackupPath()));
    FakeWindow win(doc);
    Messages msgs;
    EXPECT_FALSE(CopiaSeguridadTick(doc, win.Thumb()));
    EXPECT_FALSE(CopiaSeguridadTick(doc, win.Thumb()));
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith(modIdioma::LeerMensaje("f3").replace("%1", BackupPath())));
    ASSERT_TRUE(QDir(BackupPath()).removeRecursively());
    EXPECT_TRUE(CopiaSeguridadTick(doc, win.Thumb()));
    ASSERT_TRUE(QFile::remove(BackupPath()));
    ASSERT_TRUE(QDir().mkpath(BackupPath()));
    EXPECT_FALSE(CopiaSeguridadTick(doc, win.Thumb()));
    EXPECT_EQ(msgs.count(), 2);  // reported again after a success
    QDir(BackupPath()).removeRecursively();
}

TEST_F(UndoTest, RecoveryWantsAnUncleanEndAndTheSetting)
{
    struct Case
    {
        const char *running;
        const char *setting;
        bool want;
    };
    for (const Case &c : {Case{"1", "1", true}, Case{"0", "1", false}, Case{"1", "0", false},
                          Case{"1", "", false}}) {
        modMisc::SaveMainSetting("Running", QString::fromLatin1(c.running));
        SS("misc", "recoveraftercrash", QString::fromLatin1(c.setting));
        EXPECT_EQ(RecuperacionPendiente(), c.want) << c.running << " " << c.setting;
    }
    modMisc::SaveMainSetting("Running", "0");
    SS("misc", "recoveraftercrash", QString());
}

// Guards: instances starting together each claimed a dated name that
// exists() had found free and then rename()d onto it, so one copy replaced
// another. Copies kept aside at the same moment by several claimers each get
// a name of their own, none written over.
TEST_F(UndoTest, CopiesKeptAsideTogetherNeverReplaceEachOther)
{
    const QDir data(rf::Paths::dataFolder());
    ASSERT_TRUE(data.mkpath(QStringLiteral(".")));
    for (const QString &old : rf::KeptBackups())
        QFile::remove(old);
    constexpr int kCopies = 24;
    QStringList sources;
    for (int i = 0; i < kCopies; ++i) {
        sources << data.filePath(QStringLiteral("origen-%1.qzm").arg(i));
        QFile f(sources.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("copia " + QByteArray::number(i));
    }
    // The dated names of this second and the next are taken already, by a
    // copy of an earlier start.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString earlier = data.filePath(QStringLiteral("CopiaSeguridad-") + stamp + QStringLiteral(".qzm"));
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    std::vector<std::thread> claimers;
    QStringList kept[kCopies];
    std::atomic<bool> go{false};
    for (int i = 0; i < kCopies; ++i)
        claimers.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            kept[i] << rf::KeepBackupAside(sources[i]);
        });
    go = true;
    for (std::thread &t : claimers)
        t.join();
    QSet<QString> names;
    for (int i = 0; i < kCopies; ++i) {
        ASSERT_EQ(kept[i].size(), 1);
        const QString to = kept[i].first();
        ASSERT_FALSE(to.isEmpty()) << i;
        EXPECT_NE(to, earlier);
        names.insert(to);
        QFile f(to);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "copia " + QByteArray::number(i));
        EXPECT_FALSE(QFileInfo::exists(sources[i]));
    }
    EXPECT_EQ(names.size(), kCopies);
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));
}

// ---- snapshots written on a thread of their own ----

namespace {

// A diagram of `boxes` boxes, each holding picture bytes of its own
// (`pictureBytes` long; stored as they are, never decoded here).
void MakePictureDocument(Document &doc, int boxes, int pictureBytes)
{
    MakeRichDocument(doc, boxes);
    for (int i = 0; i < boxes; ++i) {
        BoxData &b = doc.MutableBox(i);
        b.UsePicture = true;
        b.PicArray = QByteArray(pictureBytes, char('a' + i % 26));
        b.PicArray[0] = char(i);
        b.PictureName = QStringLiteral("foto%1.jpg").arg(i);
    }
}

// What a snapshot of the document holds: the document file the window's
// own writer makes of it.
QByteArray Stored(const Document &doc)
{
    return DiagramFileBytes(doc, nullptr);
}

// A level's file that cannot be written: a folder holding a file stands at
// its name.
void BlockLevel(int level)
{
    const QString at = UndoSnapshotPath(level);
    QFile::remove(at);
    ASSERT_TRUE(QDir().mkpath(at));
    WriteBytes(at + "/dentro", "x");
}

void UnblockLevel(int level)
{
    QDir(UndoSnapshotPath(level)).removeRecursively();
}

}  // namespace

// Guards: the snapshot is written after CrearUndo returns, so it must be
// made from what the diagram was then, not from what it became since (a
// picture's bytes changed in place, a box gone, a setting, the background
// file replaced), and hold the same bytes the window's writer gives.
TEST_F(UndoTest, ASnapshotHoldsTheDiagramAsItWasWhenRecorded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString background = dir.filePath("fondo.png");
    WriteBytes(background, PngBytes(Qt::green));
    MakePictureDocument(doc, 6, 64 * 1024);
    doc.ImgFondoRuta = background;
    struct Change {
        const char *what;
        std::function<void(Document &)> change;
    };
    const std::vector<Change> changes = {
        {"caption", [](Document &d) { d.MutableBox(0).Caption = QStringLiteral("después"); }},
        {"picture bytes changed in place", [](Document &d) { d.MutableBox(1).PicArray[5] = 'Z'; }},
        {"picture replaced", [](Document &d) { d.MutableBox(3).PicArray = PngBytes(Qt::blue); }},
        {"box removed", [](Document &d) { d.RemoveBox(2); }},
        {"link added", [](Document &d) { d.Ligar(0, 1); }},
        {"setting", [](Document &d) { d.TipoLinea = 3; }},
        {"background file replaced",
         [&](Document &) { WriteBytes(background, PngBytes(Qt::yellow, QSize(30, 20))); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        const QByteArray want = Stored(doc);
        ASSERT_TRUE(CrearUndo(doc));
        const int level = doc.NivelUndo;
        c.change(doc);
        EXPECT_EQ(FileBytes(Written(level)), want);
        EXPECT_NE(Stored(doc), want);
    }
}

// Guards: Undo read a level whose file was still being written (or not
// begun). Right after edits of a large diagram, Undo restores exactly the
// level below.
TEST_F(UndoTest, UndoRightAfterEditsOfALargeDiagramRestoresThatLevel)
{
    MakePictureDocument(doc, 40, 192 * 1024);  // 7.5 MB of pictures
    FakeWindow win(doc);
    ASSERT_TRUE(CrearUndo(doc));
    doc.MutableBox(0).Caption = QStringLiteral("uno");
    doc.MutableBox(7).PicArray[9] = '1';
    const QByteArray level2 = Stored(doc);
    ASSERT_TRUE(CrearUndo(doc));
    doc.MutableBox(0).Caption = QStringLiteral("dos");
    doc.MutableBox(8).PicArray = QByteArray(300 * 1024, 'q');
    ASSERT_TRUE(CrearUndo(doc));
    EXPECT_EQ(doc.NivelUndo, 3);  // the level rose at once
    ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
    EXPECT_EQ(doc.NivelUndo, 2);
    EXPECT_EQ(doc.Box(0).Caption, "uno");
    EXPECT_EQ(Stored(doc), level2);
}

// Many edits in a row, some of them leaving the diagram as it was (a level
// that is a second name for the one below), then Undo after Undo: each
// level comes back in order, as it was recorded.
TEST_F(UndoTest, QuickEditsThenUndosRestoreEveryLevelInOrder)
{
    MakePictureDocument(doc, 20, 16 * 1024);
    FakeWindow win(doc);
    std::vector<QByteArray> levels(1);  // levels[n]: what level n holds
    for (int i = 0; i < 30; ++i) {
        if (i % 4 != 3) {
            doc.MutableBox(i % 20).Caption = QStringLiteral("edición %1").arg(i);
            doc.MutableBox((i + 5) % 20).PicArray[1] = char('A' + i);
        }
        levels.push_back(Stored(doc));
        ASSERT_TRUE(CrearUndo(doc));
        ASSERT_EQ(doc.NivelUndo, i + 1);
    }
    Messages msgs;
    for (int want = 29; want >= 1; --want) {
        ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
        ASSERT_EQ(doc.NivelUndo, want);
        ASSERT_EQ(Stored(doc), levels[size_t(want)]) << "level " << want;
    }
    EXPECT_EQ(msgs.count(), 0);
}

// Guards: with snapshots of a large diagram still queued, an undo has its
// level written first, drops the levels above it, and the edits after it
// record those numbers again; an older snapshot must never land on a name
// after a newer one was recorded for it, nor serve as the file of a level
// recorded unchanged after it. Whatever the writer's timing, each level's
// name ends up holding that level's latest snapshot, or (a level dropped
// and not recorded again) holds no file and is known as failed.
TEST_F(UndoTest, EveryLevelNameHoldsItsLatestSnapshotOrIsKnownAsFailed)
{
    MakePictureDocument(doc, 30, 256 * 1024);  // 7.5 MB of pictures
    FakeWindow win(doc);
    // What each level was last recorded as (copies: their files are made
    // once all is recorded, so that recording outruns the writer).
    std::map<int, Document> latest;
    int edits = 0;
    const auto record = [&](bool change) {
        if (change) {
            ++edits;
            doc.MutableBox(edits % 30).Caption = QStringLiteral("edición %1").arg(edits);
            doc.MutableBox((edits + 7) % 30).PicArray[3] = char(edits);
        }
        latest[doc.NivelUndo + 1] = doc;
        ASSERT_TRUE(CrearUndo(doc));
    };
    const auto undo = [&] {
        ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
        ASSERT_EQ(Stored(doc), Stored(latest[doc.NivelUndo])) << "level " << doc.NivelUndo;
    };
    for (int i = 0; i < 12; ++i)
        record(true);
    for (int level = 1; level <= 12; ++level)
        ASSERT_TRUE(WaitForUndoSnapshot(level));
    for (int u = 0; u < 4; ++u)
        undo();
    // Level 11 is level 10 unchanged, and level 10's older file is there
    // while its new snapshot waits behind level 9's.
    for (bool change : {true, true, false, true})
        record(change);
    undo();
    // Rounds of quick edits and fewer undos, then more undos than edits, so
    // that levels above the newest one stay behind from earlier rounds.
    for (const auto &[again, undos] : std::vector<std::pair<int, int>>{{5, 2}, {3, 4}, {2, 3}}) {
        for (int e = 0; e < again; ++e)
            record(e != 1);
        for (int u = 0; u < undos; ++u)
            undo();
    }
    const int top = latest.rbegin()->first;
    for (int level = 1; level <= top; ++level) {
        QString why;
        if (WaitForUndoSnapshot(level, &why)) {
            EXPECT_EQ(FileBytes(UndoSnapshotPath(level)), Stored(latest[level])) << "level " << level;
        } else {
            EXPECT_GT(level, doc.NivelUndo);
            EXPECT_FALSE(why.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(UndoSnapshotPath(level))) << "level " << level;
        }
    }
    while (doc.NivelUndo > 1)
        undo();
}

// Guards: every undo read all the pictures' bytes anew (a second copy of
// each, and the page's copies of them, known by buffer, missed). The boxes
// loaded take the diagram's own bytes where they are equal: the box of the
// same index, or another box holding them; bytes that changed since are
// read back from the snapshot.
TEST_F(UndoTest, UndoSharesThePictureBytesTheDiagramStillHolds)
{
    MakePictureDocument(doc, 6, 64 * 1024);
    FakeWindow win(doc);
    ASSERT_TRUE(CrearUndo(doc));
    const QByteArray level1 = Stored(doc);
    const QByteArray changedPicture = doc.Box(3).PicArray;
    doc.MutableBox(0).Caption = QStringLiteral("después");
    std::swap(doc.MutableBox(1).PicArray, doc.MutableBox(2).PicArray);
    doc.MutableBox(3).PicArray[7] = '!';
    doc.MutableBox(5).UsePicture = false;
    doc.MutableBox(5).PicArray.clear();
    ASSERT_TRUE(CrearUndo(doc));
    const Document before = doc;
    ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
    ASSERT_EQ(Stored(doc), level1);
    struct Shared {
        int box;
        int from;  // the box of `before` whose bytes it holds; -1: none
    };
    for (const Shared &c : std::vector<Shared>{{0, 0}, {1, 2}, {2, 1}, {3, -1}, {4, 4}, {5, -1}}) {
        const QByteArray &pic = doc.Box(c.box).PicArray;
        if (c.from >= 0) {
            EXPECT_TRUE(pic.isSharedWith(before.Box(c.from).PicArray)) << "box " << c.box;
            continue;
        }
        for (int j = 0; j <= before.UBound(); ++j)
            EXPECT_FALSE(!pic.isEmpty() && pic.isSharedWith(before.Box(j).PicArray)) << "box " << c.box;
    }
    EXPECT_EQ(doc.Box(3).PicArray, changedPicture);
}

// A level whose file cannot be written is never loaded: Undo passes over
// it to the level below (the previous round's level 2, left when Undo went
// below it, is not what it holds). A level that could not be made (more
// boxes than a document holds) counts as failed the same way.
TEST_F(UndoTest, ALevelThatCouldNotBeWrittenIsPassedOver)
{
    FakeWindow win(doc);
    struct Failure {
        const char *what;
        std::function<void(Document &)> provoke;  // before level 2 is recorded
        std::function<void(Document &)> undo;     // after
    };
    const std::vector<Failure> failures = {
        {"a folder where the file goes", [](Document &) { BlockLevel(2); }, [](Document &) { UnblockLevel(2); }},
        {"more boxes than a document holds",
         [](Document &d) {
             while (d.UBound() <= std::numeric_limits<qint16>::max())
                 d.AddBoxFromBox0();
         },
         [](Document &d) { d.RemoveAllButBox0(); }},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        BorrarUndo(doc);
        for (const char *c : {"a", "b", "c"})
            Edit(QString::fromLatin1(c));
        // Written before the undos (those drop the levels above them not
        // yet written), so that level 2 holds this round's bytes.
        ASSERT_TRUE(WaitForUndoSnapshot(2));
        ASSERT_TRUE(WaitForUndoSnapshot(3));
        ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
        ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);
        ASSERT_EQ(doc.NivelUndo, 1);
        ASSERT_TRUE(QFileInfo::exists(UndoSnapshotPath(2)));
        f.provoke(doc);
        ASSERT_TRUE(CrearUndo(doc));
        EXPECT_EQ(doc.NivelUndo, 2);
        QString why;
        EXPECT_FALSE(WaitForUndoSnapshot(2, &why));
        EXPECT_FALSE(why.isEmpty());
        f.undo(doc);
        doc.MutableBox(0).Caption = QStringLiteral("d");
        ASSERT_TRUE(CrearUndo(doc));  // level 3
        ASSERT_TRUE(CrearUndo(doc));  // level 4, unchanged
        EXPECT_EQ(FileBytes(Written(4)), Stored(doc));
        Messages msgs;
        ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);  // 3
        EXPECT_EQ(doc.Box(0).Caption, "d");
        ASSERT_EQ(Undo(doc, win.Load()), LoadResult::Loaded);  // 2 failed: 1
        EXPECT_EQ(doc.NivelUndo, 1);
        EXPECT_EQ(doc.Box(0).Caption, "a");
        EXPECT_EQ(msgs.count(), 0);
    }
}

// The level after a failed one, the diagram unchanged, does not name the
// failed level's file but is written in full. With no level written at or
// below the one asked for, Undo says it cannot open the snapshot and keeps
// the diagram.
TEST_F(UndoTest, WithNoLevelWrittenUndoSaysSoAndKeepsTheDiagram)
{
    FakeWindow win(doc);
    BlockLevel(1);
    Edit("uno");
    EXPECT_FALSE(WaitForUndoSnapshot(1));
    ASSERT_TRUE(CrearUndo(doc));
    EXPECT_EQ(FileBytes(Written(2)), Stored(doc));
    doc.NivelUndo = 1;
    doc.MutableBox(0).Caption = QStringLiteral("sigue");
    Messages msgs;
    EXPECT_EQ(Undo(doc, win.Load()), LoadResult::CannotOpen);
    EXPECT_EQ(doc.Box(0).Caption, "sigue");
    EXPECT_EQ(win.redraws, 0);
    ASSERT_EQ(msgs.count(), 2);  // message 20, then the load's own
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("f1").replace("%1", UndoSnapshotPath(1)));
    UnblockLevel(1);
}

// Guards: a snapshot still queued or being written when the snapshots are
// deleted (a new diagram, the end of the program) wrote its file into the
// folder afterwards. Nothing is left in the folder but its lock, and a new
// level 1 is written as usual.
TEST_F(UndoTest, BorrarUndoLeavesNothingWritingIntoTheFolder)
{
    MakePictureDocument(doc, 40, 128 * 1024);
    for (int i = 0; i < 12; ++i) {
        doc.MutableBox(i).Caption = QString::number(i);
        ASSERT_TRUE(CrearUndo(doc));
    }
    BorrarUndo(doc);
    EXPECT_EQ(doc.NivelUndo, 0);
    EXPECT_EQ(QDir(UndoFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"instance.lock"});
    Edit("nuevo");
    EXPECT_EQ(doc.NivelUndo, 1);
    EXPECT_EQ(FileBytes(Written(1)), Stored(doc));
}

// Guards: the program ending while snapshots are still queued crashed or
// left a thread writing into the removed folder. This test ends with
// writes pending; its process must end cleanly (also under the sanitizers).
TEST(UndoAtExit, TheProgramEndsWithSnapshotsStillQueued)
{
    Document doc;
    MakePictureDocument(doc, 40, 128 * 1024);
    for (int i = 0; i < 10; ++i) {
        doc.MutableBox(i).Caption = QString::number(i);
        ASSERT_TRUE(CrearUndo(doc));
    }
}
