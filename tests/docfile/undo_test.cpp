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
    EXPECT_EQ(SnapshotFiles(), QStringList{"qzm_undo_1.qzm"});
    // The same diagram again adds a level each time, with the same bytes.
    ASSERT_TRUE(CrearUndo(doc));
    ASSERT_TRUE(CrearUndo(doc));
    EXPECT_EQ(doc.NivelUndo, 3);
    EXPECT_EQ(FileBytes(UndoSnapshotPath(2)), FileBytes(UndoSnapshotPath(1)));
    EXPECT_EQ(FileBytes(UndoSnapshotPath(3)), FileBytes(UndoSnapshotPath(1)));
    Edit("dos");
    EXPECT_EQ(doc.NivelUndo, 4);
    // A snapshot is a document without thumbnail.
    const QString path = UndoSnapshotPath(4);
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
        EXPECT_EQ(FileBytes(UndoSnapshotPath(same)), FileBytes(UndoSnapshotPath(same - 1)));
        st.change(doc);
        ASSERT_TRUE(CrearUndo(doc));
        EXPECT_EQ(FileBytes(UndoSnapshotPath(doc.NivelUndo)), written(doc));
        EXPECT_NE(FileBytes(UndoSnapshotPath(doc.NivelUndo)), FileBytes(UndoSnapshotPath(same)));
    }
    // Back to a level whose file has a second name above it, then a new
    // level written over that name: the level below keeps its bytes.
    const int top = doc.NivelUndo;
    ASSERT_TRUE(CrearUndo(doc));  // top + 1 shares top's bytes
    const QByteArray kept = FileBytes(UndoSnapshotPath(top));
    doc.NivelUndo = top;
    doc.MutableBox(0).Caption = QStringLiteral("otra");
    ASSERT_TRUE(CrearUndo(doc));
    EXPECT_EQ(FileBytes(UndoSnapshotPath(top)), kept);
    EXPECT_EQ(FileBytes(UndoSnapshotPath(top + 1)), written(doc));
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
        ASSERT_EQ(CargarEsquema(check, UndoSnapshotPath(level), 99, w2.Load()), LoadResult::Loaded);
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
    ASSERT_EQ(CargarEsquema(check, UndoSnapshotPath(doc.NivelUndo), 99, w.Load()), LoadResult::Loaded);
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
