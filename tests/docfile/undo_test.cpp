#include "docfile/undo.h"

#include "docfile/box_record.h"
#include "docfile/undo_parts.h"
#include "docfile/undo_pictures.h"
#include "docfile/undo_writer.h"
#include "model/modmisc.h"
#include "model/idioma.h"
#include "platform/paths.h"
#include "tests/docfile/docfile_test_util.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace rf;
using namespace rf::test;

namespace {

QStringList LevelFiles(const UndoHistory &undo)
{
    return QDir(undo.Folder()).entryList({"qzm_undo_*.qzm"}, QDir::Files, QDir::Name);
}

// The files of the store (each level's new records in one, each picture in
// one of its own).
int StoreFiles(const UndoHistory &undo)
{
    return int(QDir(undo.Folder() + "/store").entryList(QDir::Files).size());
}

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

// What the document file of the diagram holds (GuardarEsquema without
// thumbnail): what a level must give back.
QByteArray Stored(const Document &doc)
{
    return DiagramFileBytes(doc, nullptr);
}

// The messages an undo history tells, as the window shows them.
struct Notices
{
    explicit Notices(UndoHistory &undo)
    {
        undo.SetNotices([this](const QString &text) { texts << text; }, [this] { return busy; });
    }
    // Lets every message waiting for the event loop through.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QStringList texts;
    bool busy = false;
};

class UndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.ResetDefault();
        doc.MutableBox(0).FontName = kFont;
    }

    UndoHistory &undo() { return win->undo(); }

    // One edit: box 0's caption, then the redraw's level.
    void Edit(const QString &caption)
    {
        doc.MutableBox(0).Caption = caption;
        ASSERT_TRUE(undo().Crear(doc));
    }

    Document doc;
    std::unique_ptr<FakeWindow> win = std::make_unique<FakeWindow>(doc);
};

LoadResult Undo(Document &doc, FakeWindow &win)
{
    return win.undo().Undo(doc, win.Load());
}

}  // namespace

// The level file is there when the redraw returns, in the window's own
// folder; it refers to its pictures, which the store holds once.
TEST_F(UndoTest, LevelsLiveInTheWindowsFolderAndEveryCallAddsALevel)
{
    EXPECT_TRUE(undo().Folder().startsWith(Paths::instanceTempFolder() + "/"));
    MakePictureDocument(doc, 6, 64 * 1024);
    Edit("uno");
    EXPECT_EQ(doc.NivelUndo, 1);
    EXPECT_TRUE(QFileInfo(undo().LevelPath(1)).isFile());
    EXPECT_EQ(LevelFiles(undo()), QStringList{"qzm_undo_1.qzm"});
    // The same diagram again adds a level each time.
    ASSERT_TRUE(undo().Crear(doc));
    ASSERT_TRUE(undo().Crear(doc));
    EXPECT_EQ(doc.NivelUndo, 3);
    for (int level = 1; level <= 3; ++level)
        EXPECT_TRUE(QFileInfo(undo().LevelPath(level)).isFile()) << level;
    // A level is a document file without thumbnail, far smaller than its
    // pictures, byte for byte what its container gives (its entries are
    // written straight).
    const QString path = undo().LevelPath(3);
    EXPECT_TRUE(IsBinary(path));
    EXPECT_LT(QFileInfo(path).size(), 32 * 1024);
    PropertyBag bag;
    ASSERT_TRUE(ReadDiagramContainer(FileBytes(path), &bag));
    EXPECT_TRUE(PropertyBag::IsEmptyObject(bag.ReadProperty("thumb")));
    EXPECT_EQ(FrameDiagram(bag), FileBytes(path));
    EXPECT_TRUE(UndoLevelEntriesWrittenStraight());
    ASSERT_TRUE(undo().WaitForLevel(3));
    // The pictures once, beside the box records.
    EXPECT_GE(undo().Store().StoredBytes(), 6 * 64 * 1024);
    EXPECT_LT(undo().Store().StoredBytes(), 7 * 64 * 1024);
    EXPECT_EQ(StoreFiles(undo()), 6 + 1);  // a file for each picture, one for the records

    // A second window has a folder of its own: its levels take other
    // names, and a new diagram there leaves this window's levels alone.
    Document other;
    FakeWindow second(other);
    EXPECT_NE(second.undo().Folder(), undo().Folder());
    ASSERT_TRUE(second.undo().Crear(other));
    EXPECT_NE(second.undo().LevelPath(1), undo().LevelPath(1));
    second.undo().Borrar(other);
    EXPECT_EQ(LevelFiles(undo()).size(), 3);
    EXPECT_EQ(StoreFiles(undo()), 6 + 1);
    // A window that goes takes its folder with it, the other's stays.
    QString gone;
    {
        Document third;
        FakeWindow w3(third);
        MakePictureDocument(third, 2, 1000);
        ASSERT_TRUE(w3.undo().Crear(third));
        gone = w3.undo().Folder();
        EXPECT_TRUE(QFileInfo(gone).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo(undo().LevelPath(3)).isFile());
}

// A level gives back exactly the diagram that was shown: the same bytes
// GuardarEsquema writes without thumbnail. Each case is tried with the
// levels read back from their files and with the newest kept in memory;
// each level is also opened by name (CargarEsquema) in another window.
TEST_F(UndoTest, ALevelRestoresWhatGuardarEsquemaWrote)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *what;
        std::function<void(Document &, FakeWindow &)> step;  // each step makes one level
        int steps;
    };
    Document opened;
    MakePictureDocument(opened, 3, 32 * 1024);
    opened.MutableBox(1).PicArray[3] = 'q';
    const QString openedPath = dir.filePath("otro.qzm");
    ASSERT_TRUE(GuardarEsquema(opened, openedPath, false, {}));
    int n = 0;
    const std::vector<Case> cases = {
        {"a picture held by many levels",
         [&](Document &d, FakeWindow &w) {
             d.MutableBox(0).Caption = QString::number(++n);
             ASSERT_TRUE(w.undo().Crear(d));
         },
         6},
        {"a picture replaced by other bytes of the same length",
         [&](Document &d, FakeWindow &w) {
             d.MutableBox(2).PicArray[10] = char('0' + (++n % 10));
             ASSERT_TRUE(w.undo().Crear(d));
         },
         4},
        {"a picture removed",
         [&](Document &d, FakeWindow &w) {
             const int box = 1 + (n++ % 4);
             d.MutableBox(box).UsePicture = false;
             d.MutableBox(box).PicArray.clear();
             ASSERT_TRUE(w.undo().Crear(d));
         },
         3},
        {"box 0 without a picture in use at a level, with one now",
         [&](Document &d, FakeWindow &w) {
             BoxData &b = d.MutableBox(0);
             if (n++ % 2 == 0) {
                 // As a deletion leaves it: the bytes stay, unused.
                 b.UsePicture = false;
             } else {
                 b.UsePicture = true;
                 b.PicArray = QByteArray(20 * 1024, char('k' + n));
             }
             ASSERT_TRUE(w.undo().Crear(d));
         },
         4},
        // A box that only moved is stored as the record it moved from and
        // its new place: those steps back are bounded, so more levels of
        // moves than that take a record whole again.
        {"every box moved, level after level, now and then one changed too",
         [&](Document &d, FakeWindow &w) {
             ++n;
             for (int i = 0; i < d.Count(); ++i) {
                 BoxData &b = d.MutableBox(i);
                 if (n % 3 == 0)
                     b.Top = float(b.Top + 45);
                 else
                     b.Left = float(b.Left + 45);
             }
             if (n % 7 == 0)
                 d.MutableBox(n % d.Count()).Caption = QStringLiteral("moved %1").arg(n);
             ASSERT_TRUE(w.undo().Crear(d));
         },
         2 * kUndoMoveSteps + 5},
        {"boxes moved there and back, their pictures taken off and put back",
         [&](Document &d, FakeWindow &w) {
             ++n;
             BoxData &b = d.MutableBox(1 + n % 3);
             b.Left = float(b.Left + ((n / 3) % 2 == 0 ? 45 : -45));
             if (n % 5 == 0)
                 d.MutableBox(2).UsePicture = !d.Box(2).UsePicture;
             ASSERT_TRUE(w.undo().Crear(d));
         },
         kUndoMoveSteps + 8},
        {"a document opened over another",
         [&](Document &d, FakeWindow &w) {
             if (n++ == 1)
                 ASSERT_EQ(CargarEsquema(d, openedPath, 0, w.Load()), LoadResult::Loaded);
             else {
                 d.MutableBox(0).Left += 15;
                 ASSERT_TRUE(w.undo().Crear(d));
             }
         },
         3},
    };
    for (const bool inMemory : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (inMemory ? ", in memory" : ", from the files"));
            Document d;
            d.ResetDefault();
            d.MutableBox(0).FontName = kFont;
            MakePictureDocument(d, 5, 16 * 1024);
            UndoOptions o;
            o.memoryLevels = inMemory ? 12 : 0;
            FakeWindow w(d, o);
            n = 0;
            std::map<int, QByteArray> shown;
            ASSERT_TRUE(w.undo().Crear(d));
            shown[d.NivelUndo] = Stored(d);
            for (int i = 0; i < c.steps; ++i) {
                c.step(d, w);
                shown[d.NivelUndo] = Stored(d);
            }
            EXPECT_EQ(w.undo().LevelsInMemory(), inMemory ? std::min(int(shown.size()), o.memoryLevels) : 0);
            for (const auto &[level, bytes] : shown) {
                Document check;
                FakeWindow w2(check);
                w2.recordUndo = false;
                ASSERT_EQ(CargarEsquema(check, w.undo().LevelPath(level), 99, w2.Load()), LoadResult::Loaded);
                EXPECT_EQ(Stored(check), bytes) << "level " << level << " by name";
            }
            while (d.NivelUndo > 1) {
                ASSERT_EQ(Undo(d, w), LoadResult::Loaded);
                EXPECT_EQ(Stored(d), shown[d.NivelUndo]) << "level " << d.NivelUndo;
            }
        }
    }
}

// The pictures are stored once however many levels hold them: levels of a
// diagram whose captions change write a small file each, and the folder
// holds the pictures' bytes about once.
TEST_F(UndoTest, PicturesAreStoredOnceForEveryLevel)
{
    MakePictureDocument(doc, 8, 128 * 1024);  // 1 MB of pictures
    Edit("0");
    for (int i = 1; i <= 40; ++i)
        Edit(QString::number(i));
    ASSERT_TRUE(undo().WaitForLevel(doc.NivelUndo));
    EXPECT_GE(undo().Store().StoredBytes(), 8 * 128 * 1024);
    EXPECT_LT(undo().Store().StoredBytes(), 8 * 128 * 1024 + 41 * 4 * 1024);
    qint64 onDisk = 0;
    const QDir folder(undo().Folder());
    for (const QFileInfo &f : folder.entryInfoList(QDir::Files))
        onDisk += f.size();
    for (const QFileInfo &f : QDir(undo().Folder() + "/store").entryInfoList(QDir::Files))
        onDisk += f.size();
    EXPECT_LT(onDisk, 8 * 128 * 1024 + 41 * 32 * 1024);
    EXPECT_GE(undo().UsedBytes(), 8 * 128 * 1024);
    // A picture dropped by every level leaves the store once no level
    // holds it.
    for (int i = 0; i < 8; ++i)
        doc.MutableBox(i).PicArray = QByteArray(3000, char('A' + i));
    undo().Borrar(doc);
    Edit("nuevo");
    ASSERT_TRUE(undo().WaitForLevel(1));
    EXPECT_GE(undo().Store().StoredBytes(), 8 * 3000);
    EXPECT_LT(undo().Store().StoredBytes(), 64 * 1024);
    EXPECT_EQ(StoreFiles(undo()), 1);
    EXPECT_LT(undo().UsedBytes(), 64 * 1024);
}

// The folder's share of its disk: a tenth of the disk and a quarter of
// what is free (its own bytes counted as free); a small disk gets a small
// share, never nothing while anything is free.
TEST(UndoBound, ASmallDiskGetsASmallShare)
{
    constexpr qint64 MB = 1024 * 1024;
    struct Case
    {
        qint64 disk, free, used, bound;
    };
    for (const Case &c : std::vector<Case>{
             {900 * MB, 850 * MB, 0, 90 * MB},
             {900 * MB, 100 * MB, 0, 25 * MB},
             {900 * MB, 100 * MB, 40 * MB, 35 * MB},
             {20 * MB, 19 * MB, 0, 2 * MB},
             {1000 * 1024 * MB, 500 * 1024 * MB, 0, 100 * 1024 * MB},
             {1000 * 1024 * MB, 2 * 1024 * MB, 0, 512 * MB},
             {20 * MB, 0, 0, 0},
             {0, 0, 0, 0},
         }) {
        EXPECT_EQ(UndoFolderBound(c.disk, c.free, c.used), c.bound) << c.disk << " " << c.free << " " << c.used;
    }
}

// The undo store makes each record itself: the same bytes as the box
// record's container gives.
TEST(UndoRecords, ARecordWrittenStraightIsTheContainersRecord)
{
    EXPECT_TRUE(BoxRecordsWrittenStraight());
    std::vector<BoxData> boxes = {BoxData(), BoxData::DesignBox0()};
    for (int i = 0; i < 4; ++i)
        boxes.push_back(RichBox(i));
    boxes.back().Caption = QString(3000, QChar(0x4E2D));
    boxes.back().Storage.clear();
    for (const BoxData &box : boxes) {
        const QByteArray picture = LevelPictureRef(42, box.PicArray.size());
        BoxData with = box;
        if (with.UsePicture)
            with.PicArray = picture;
        EXPECT_EQ(BoxRecordWithPicture(box, picture), CopyProp(with, false)) << box.Caption.left(20).toStdString();
    }
}

TEST_F(UndoTest, UndoStepsBackToLevelOne)
{
    for (const char *c : {"n1", "n2", "n3", "n4"})
        Edit(QString::fromLatin1(c));
    ASSERT_EQ(doc.NivelUndo, 4);
    doc.NombreActual = QStringLiteral("/docs/abierto.qzm");
    Messages msgs;
    for (const char *want : {"n3", "n2", "n1"}) {
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        EXPECT_EQ(doc.Box(0).Caption, QString::fromLatin1(want));
        EXPECT_EQ(msgs.count(), 0);
    }
    EXPECT_EQ(doc.NivelUndo, 1);
    // The fourth shows message 20 and loads level 1 again.
    doc.MutableBox(0).Caption = "changed";
    ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
    EXPECT_EQ(doc.Box(0).Caption, "n1");
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(20));
    EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje("c9"));
    EXPECT_EQ(msgs.lastStyle(), MsgExclamation);
    // Undo loads record no level and keep the document's path.
    for (int n : win->numOpts)
        EXPECT_EQ(n, 99);
    EXPECT_EQ(doc.NivelUndo, 1);
    EXPECT_EQ(doc.NombreActual, "/docs/abierto.qzm");
}

TEST_F(UndoTest, AnEditAfterUndoOverwritesTheLevelAbove)
{
    for (const char *c : {"a", "b", "c", "d"})
        Edit(QString::fromLatin1(c));
    ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
    ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
    ASSERT_EQ(doc.NivelUndo, 2);
    // Right after an undo a redraw still adds a level, over the old level 3,
    // holding the diagram of level 2; the edit then writes over level 4.
    ASSERT_TRUE(undo().Crear(doc));
    EXPECT_EQ(doc.NivelUndo, 3);
    Edit("e");
    EXPECT_EQ(doc.NivelUndo, 4);
    for (const auto &[level, caption] : std::vector<std::pair<int, const char *>>{{3, "b"}, {4, "e"}}) {
        Document check;
        FakeWindow w2(check);
        w2.recordUndo = false;
        ASSERT_EQ(CargarEsquema(check, undo().LevelPath(level), 99, w2.Load()), LoadResult::Loaded);
        EXPECT_EQ(check.Box(0).Caption, caption) << "level " << level;
    }
    ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
    EXPECT_EQ(doc.Box(0).Caption, "b");
}

TEST_F(UndoTest, NothingRecordedMeansNothingToLoad)
{
    Messages msgs;
    EXPECT_NE(Undo(doc, *win), LoadResult::Loaded);
    EXPECT_EQ(msgs.count(), 1);  // message 20 only, no failed-load message
    EXPECT_EQ(win->redraws, 0);
}

TEST_F(UndoTest, BorrarUndoRemovesOnlyThisWindowsLevels)
{
    Edit("x");
    Edit("y");
    const QString foreign = Paths::instanceTempFolder() + "/qzm_undo_1.qzm";
    WriteBytes(foreign, "another window's level");
    undo().Borrar(doc);
    EXPECT_EQ(doc.NivelUndo, 0);
    EXPECT_TRUE(LevelFiles(undo()).isEmpty());
    EXPECT_TRUE(QFile::exists(foreign));
    QFile::remove(foreign);
    // A new diagram starts again at level 1.
    Edit("z");
    EXPECT_EQ(doc.NivelUndo, 1);
}

TEST_F(UndoTest, LevelsStoreTheSettingsFromBeforeAFlattening)
{
    doc.FondoTipo = 1;
    {
        ScopedFlattenSettings guard(doc);
        doc.FondoTipo = 99;  // printing without background
        ASSERT_TRUE(undo().Crear(doc));
    }
    Document check;
    FakeWindow w(check);
    w.recordUndo = false;
    ASSERT_EQ(CargarEsquema(check, undo().LevelPath(doc.NivelUndo), 99, w.Load()), LoadResult::Loaded);
    EXPECT_EQ(check.FondoTipo, 1.0);
    EXPECT_EQ(doc.FondoTipo, 1.0);
}

// Beyond the bound the oldest levels go; Undo at the oldest level kept
// does what it does at level 1. A level that alone passes the bound is told
// and kept only in memory.
TEST_F(UndoTest, TheBoundDropsTheOldestLevels)
{
    UndoOptions o;
    o.boundBytes = 1024 * 1024;
    o.memoryLevels = 2;
    win = std::make_unique<FakeWindow>(doc, o);
    Notices notices(undo());
    MakePictureDocument(doc, 2, 1000);
    // Each level brings a new 100 KB picture: about ten fit.
    std::map<int, QByteArray> shown;
    for (int i = 0; i < 30; ++i) {
        doc.MutableBox(1).PicArray = QByteArray(100 * 1024, char('a' + i));
        ASSERT_TRUE(undo().Crear(doc)) << i;
        shown[doc.NivelUndo] = Stored(doc);
        // The box records a level lets go of may wait in the file they
        // share with others until the next level: a few KB over at most.
        undo().Store().Drain();
        EXPECT_LE(undo().UsedBytes(), o.boundBytes + 16 * 1024);
    }
    ASSERT_TRUE(undo().WaitForLevel(30));
    const int oldest = undo().OldestLevel();
    EXPECT_GT(oldest, 15);
    EXPECT_LT(oldest, 25);
    EXPECT_LE(undo().Store().StoredBytes(), o.boundBytes);
    EXPECT_LE(StoreFiles(undo()), 2 * (30 - oldest + 1) + 1);
    EXPECT_FALSE(QFile::exists(undo().LevelPath(oldest - 1)));
    // Back to the oldest level kept, from the files beyond the two in memory.
    Messages msgs;
    while (doc.NivelUndo > oldest) {
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        EXPECT_EQ(Stored(doc), shown[doc.NivelUndo]);
    }
    EXPECT_EQ(msgs.count(), 0);
    doc.MutableBox(0).Caption = "cambiado";
    ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
    EXPECT_EQ(doc.NivelUndo, oldest);
    EXPECT_EQ(Stored(doc), shown[oldest]);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(20));

    // A picture larger than the bound: the level is kept in memory only,
    // nothing older goes for it, and that the folder has too little room is
    // told once, after the redraw.
    notices.Settle();
    ASSERT_TRUE(notices.texts.isEmpty());
    const int oldestBefore = undo().OldestLevel();
    doc.MutableBox(1).PicArray = QByteArray(2 * 1024 * 1024, 'x');
    EXPECT_FALSE(undo().Crear(doc));
    const int big = doc.NivelUndo;
    undo().Store().Drain();
    EXPECT_LE(undo().UsedBytes(), o.boundBytes + 16 * 1024);
    EXPECT_FALSE(QFile::exists(undo().LevelPath(big)));
    EXPECT_EQ(undo().OldestLevel(), oldestBefore);
    EXPECT_TRUE(QFile::exists(undo().LevelPath(big - 1)));
    EXPECT_TRUE(notices.texts.isEmpty());
    notices.Settle();
    ASSERT_EQ(notices.texts.size(), 1);
    EXPECT_EQ(notices.texts[0], modIdioma::LeerMensaje("undoroom").replace("%1", "1"));
    // The next level, without that picture, fits again.
    doc.MutableBox(1).PicArray = QByteArray(1000, 's');
    ASSERT_TRUE(undo().Crear(doc));
    ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
    EXPECT_EQ(doc.NivelUndo, big);
    EXPECT_EQ(doc.Box(1).PicArray.size(), 2 * 1024 * 1024);
}

// A folder where nothing can be written: the user is told once, after the
// redraw (and not while one is under way); editing goes on; Undo stops at
// the first level that was not kept, leaving the diagram and the level.
TEST_F(UndoTest, AFolderWhereWritesFailIsToldOnceAndUndoStopsAtTheGap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *what;
        std::function<void(const QString &folder)> block;
    };
    const std::vector<Case> cases = {
        {"a file where the folder goes", [](const QString &f) { WriteBytes(f, "x"); }},
        {"a folder at every level's name",
         [](const QString &f) {
             for (int level = 1; level <= 8; ++level)
                 QDir().mkpath(f + QStringLiteral("/qzm_undo_%1.qzm/dentro").arg(level));
         }},
        {"a file where the store goes", [](const QString &f) {
             QDir().mkpath(f);
             WriteBytes(f + "/store", "x");
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString::number(++round));
        c.block(folder);
        Document d;
        d.ResetDefault();
        d.MutableBox(0).FontName = kFont;
        MakePictureDocument(d, 3, 4096);
        UndoOptions o;
        o.folder = folder;
        o.memoryLevels = 2;
        FakeWindow w(d, o);
        Notices notices(w.undo());
        notices.busy = true;  // a redraw under way: nothing is shown yet
        for (int i = 1; i <= 6; ++i) {
            d.MutableBox(0).Caption = QString::number(i);
            w.undo().Crear(d);
            notices.Settle();
        }
        EXPECT_EQ(d.NivelUndo, 6);
        EXPECT_TRUE(notices.texts.isEmpty());
        notices.busy = false;
        ASSERT_TRUE(WaitFor([&] { return !notices.texts.isEmpty(); }));
        notices.Settle();
        EXPECT_EQ(notices.texts.size(), 1);
        // The two newest levels come back from memory; then the gap.
        Messages msgs;
        ASSERT_EQ(Undo(d, w), LoadResult::Loaded);
        EXPECT_EQ(d.Box(0).Caption, "5");
        const QByteArray atGap = Stored(d);
        EXPECT_EQ(Undo(d, w), LoadResult::CannotOpen);
        EXPECT_EQ(d.NivelUndo, 5);
        EXPECT_EQ(Stored(d), atGap);
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("undogap"));
        // Editing goes on; the same document is not told twice.
        d.MutableBox(0).Caption = "más";
        w.undo().Crear(d);
        notices.Settle();
        EXPECT_EQ(notices.texts.size(), 1);
    }
}

// A level written when a window's thread could be elsewhere (a level of an
// unchanged diagram, an undo right after edits of a large diagram) gives
// back that level exactly.
TEST_F(UndoTest, UndoRightAfterEditsOfALargeDiagramRestoresThatLevel)
{
    UndoOptions o;
    o.memoryLevels = 0;
    win = std::make_unique<FakeWindow>(doc, o);
    MakePictureDocument(doc, 40, 192 * 1024);  // 7.5 MB of pictures
    std::map<int, QByteArray> shown;
    for (int i = 0; i < 5; ++i) {
        doc.MutableBox(i).PicArray = QByteArray(192 * 1024, char('A' + i));
        ASSERT_TRUE(undo().Crear(doc));
        shown[doc.NivelUndo] = Stored(doc);
        ASSERT_TRUE(undo().Crear(doc));  // unchanged
        shown[doc.NivelUndo] = Stored(doc);
    }
    while (doc.NivelUndo > 1) {
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        ASSERT_EQ(Stored(doc), shown[doc.NivelUndo]) << doc.NivelUndo;
    }
}

// Each level file is made from the last one where only some of its entries
// differ: on a diagram whose file spans several of the store's blocks,
// every level's file is still what its container gives, opens as the
// diagram that was shown, and undoes from the file through boxes moved,
// added, removed and relinked, settings and page changed (their entries
// as long as before, or not).
TEST_F(UndoTest, LevelFilesMadeFromTheLastOneAreTheirDiagramsFiles)
{
    UndoOptions o;
    o.memoryLevels = 0;
    win = std::make_unique<FakeWindow>(doc, o);
    MakeRichDocument(doc, 2000);
    // Laid out within the page.
    doc.SetContSize(12000, 9000);
    for (int i = 0; i < doc.Count(); ++i) {
        doc.MutableBox(i).Left = float(i % 50) * 200;
        doc.MutableBox(i).Top = float(i / 50) * 200;
    }
    std::map<int, QByteArray> shown;
    const auto level = [&] {
        ASSERT_TRUE(undo().Crear(doc));
        shown[doc.NivelUndo] = Stored(doc);
    };
    level();
    ASSERT_GT(QFileInfo(undo().LevelPath(1)).size(), 2 * UndoStoreWriter::kFileBlock);
    const std::vector<std::function<void()>> steps = {
        [&] { doc.MutableBox(1900).Left += 30; },                     // a record in the last block
        [&] { doc.MutableBox(3).Caption = QStringLiteral("tres"); },  // one in the first
        [&] {},                                                       // nothing
        [&] {
            // Boxes added at the end, the last block growing and a new one.
            for (int i = 0; i < 700; ++i)
                doc.MutableBox(doc.AddBoxFromBox0()).Caption = QString::number(i);
        },
        [&] { doc.RemoveBoxesFrom(2400); },  // the file cut short, the links as they were
        [&] { doc.MutableBox(2399).Top += 15; },
        [&] { ASSERT_EQ(doc.RemoveBox(700), RemoveResult::Removed); },  // every later box moves down
        [&] { ASSERT_TRUE(doc.Ligar(5, 900)); },
        [&] { doc.TipoLinea = 3; },
        [&] { doc.SetContSize(13000, 9500); },
        [&] { doc.SetContSize(13045, 9500); },  // as a box moved past the edge grows it
        [&] { doc.AnchoPapel = QStringLiteral("1275 (A4, 21 cm)"); },  // a setting of another length
        [&] {
            doc.MutableBox(0).Top += 15;
            doc.MutableBox(2398).Top += 15;
        },
    };
    for (const auto &step : steps) {
        step();
        level();
    }
    for (const auto &[l, bytes] : shown) {
        SCOPED_TRACE("level " + std::to_string(l));
        const QByteArray file = FileBytes(undo().LevelPath(l));
        PropertyBag bag;
        ASSERT_TRUE(ReadDiagramContainer(file, &bag));
        EXPECT_EQ(FrameDiagram(bag), file);
        Document check;
        FakeWindow w2(check);
        w2.recordUndo = false;
        ASSERT_EQ(CargarEsquema(check, undo().LevelPath(l), 99, w2.Load()), LoadResult::Loaded);
        EXPECT_EQ(Stored(check), bytes);
    }
    while (doc.NivelUndo > 1) {
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        ASSERT_EQ(Stored(doc), shown[doc.NivelUndo]) << doc.NivelUndo;
    }
}

TEST_F(UndoTest, UndoSharesThePictureBytesTheDiagramStillHolds)
{
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "from the file");
        UndoOptions o;
        o.memoryLevels = inMemory ? 12 : 0;
        win = std::make_unique<FakeWindow>(doc, o);
        MakePictureDocument(doc, 6, 64 * 1024);
        ASSERT_TRUE(undo().Crear(doc));
        const QByteArray level1 = Stored(doc);
        const QByteArray changedPicture = doc.Box(3).PicArray;
        doc.MutableBox(0).Caption = QStringLiteral("después");
        std::swap(doc.MutableBox(1).PicArray, doc.MutableBox(2).PicArray);
        doc.MutableBox(3).PicArray[7] = '!';
        doc.MutableBox(5).UsePicture = false;
        doc.MutableBox(5).PicArray.clear();
        ASSERT_TRUE(undo().Crear(doc));
        const Document before = doc;
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        ASSERT_EQ(Stored(doc), level1);
        struct Shared {
            int box;
            int from;  // the box of `before` whose bytes it holds; -1: none
        };
        for (const Shared &c : std::vector<Shared>{{0, 0}, {1, 2}, {2, 1}, {4, 4}}) {
            const QByteArray &pic = doc.Box(c.box).PicArray;
            EXPECT_TRUE(pic.isSharedWith(before.Box(c.from).PicArray)) << "box " << c.box;
        }
        EXPECT_EQ(doc.Box(3).PicArray, changedPicture);
    }
}

// Guards: the program ending with pictures still queued crashed or left a
// thread writing into the removed folder. The window goes with writes
// pending; nothing of its store runs afterwards.
TEST(UndoAtExit, AWindowEndsWithPicturesStillQueued)
{
    Document doc;
    MakePictureDocument(doc, 40, 128 * 1024);
    QString folder;
    {
        UndoHistory undo;
        folder = undo.Folder();
        for (int i = 0; i < 10; ++i) {
            doc.MutableBox(i).PicArray = QByteArray(128 * 1024, char('0' + i));
            ASSERT_TRUE(undo.Crear(doc));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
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

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A disk of `disk` bytes with `free` free, wherever the undo folder is.
rf::test::ScopedRestore DiskOf(qint64 disk, qint64 free)
{
    return rf::test::ScopedReplace(UndoDiskSpace(), [disk, free](const QString &, qint64 *d, qint64 *f) {
        *d = disk;
        *f = free;
        return true;
    });
}

// Files outside the undo folder that a planted link names: what they
// hold, to be found unchanged.
struct Victims
{
    explicit Victims(const QString &folder, int count) : folder(folder)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("/keep%1.txt").arg(i);
            WriteBytes(path, QByteArray("not the undo store's ") + QByteArray::number(i));
            bytes[path] = FileBytes(path);
        }
    }
    // Every file as it was, and nothing new beside them.
    void ExpectKept() const
    {
        for (const auto &[path, was] : bytes)
            EXPECT_EQ(FileBytes(path), was) << path.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  qsizetype(bytes.size()));
    }
    QString folder;
    std::map<QString, QByteArray> bytes;
};

}  // namespace

// The message that says only the levels in memory can surely be undone
// says why: a small disk (its tenth bounds the folder) or one almost full
// (what is free bounds it); a large disk with room says nothing.
TEST_F(UndoTest, TheRoomMessageSaysWhetherTheDiskIsSmallOrAlmostFull)
{
    struct Case
    {
        const char *what;
        qint64 disk, free;
        const char *key;  // null: nothing told
    };
    const std::vector<Case> cases = {
        {"a 900 MB disk 1 % used", 900 * kMiB, 891 * kMiB, "undoroom"},
        {"a 20 MB disk", 20 * kMiB, 19 * kMiB, "undoroom"},
        {"a 48 GB disk with 300 MB free", 48 * 1024 * kMiB, 300 * kMiB, "undofull"},
        {"a 900 MB disk with 20 MB free", 900 * kMiB, 20 * kMiB, "undofull"},
        {"a 48 GB disk with 40 GB free", 48 * 1024 * kMiB, 40 * 1024 * kMiB, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto disk = DiskOf(c.disk, c.free);
        Document d;
        d.ResetDefault();
        d.MutableBox(0).FontName = kFont;
        MakePictureDocument(d, 2, 1000);
        FakeWindow w(d);
        Notices notices(w.undo());
        for (int i = 0; i < 3; ++i) {
            d.MutableBox(0).Caption = QString::number(i);
            w.undo().Crear(d);
        }
        notices.Settle();
        if (!c.key) {
            EXPECT_TRUE(notices.texts.isEmpty());
            continue;
        }
        ASSERT_EQ(notices.texts.size(), 1);
        EXPECT_EQ(notices.texts[0], modIdioma::LeerMensaje(QString::fromLatin1(c.key)).replace("%1", "11"));
    }
    // The two are different texts, each saying its own.
    EXPECT_NE(modIdioma::LeerMensaje("undoroom"), modIdioma::LeerMensaje("undofull"));
}

// The window's folder removed while it runs (a cleaner of the temporary
// folder, maybe with the instance's folder around it): the next level
// makes it again and is kept there; the levels in memory undo; those kept
// only in the files that went are a gap, told as one at Ctrl+Z and never
// as a full disk.
TEST_F(UndoTest, AFolderRemovedWhileRunningIsMadeAgainAndMemoryStillUndoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool withAbove : {false, true}) {
        SCOPED_TRACE(withAbove ? "the folder above it too" : "the undo folder");
        const auto disk = DiskOf(48 * 1024 * kMiB, 40 * 1024 * kMiB);
        const QString above = dir.filePath(withAbove ? "instancia" : "");
        Document d;
        d.ResetDefault();
        d.MutableBox(0).FontName = kFont;
        MakePictureDocument(d, 3, 20 * 1024);
        UndoOptions o;
        o.folder = above + "/undo-1";
        o.memoryLevels = 2;
        FakeWindow w(d, o);
        Notices notices(w.undo());
        std::map<int, QByteArray> shown;
        const auto edit = [&](int i) {
            d.MutableBox(0).Caption = QString::number(i);
            d.MutableBox(1).PicArray = QByteArray(20 * 1024, char('a' + i));
            // Box 2 only moves: its records name the one it moved from,
            // which the folder that went took with it.
            d.MutableBox(2).Left = float(d.Box(2).Left + 45);
            EXPECT_TRUE(w.undo().Crear(d)) << i;
            shown[d.NivelUndo] = Stored(d);
        };
        for (int i = 1; i <= 6; ++i)
            edit(i);
        w.undo().Store().Drain();
        ASSERT_TRUE(QDir(withAbove ? above : o.folder).removeRecursively());
        for (int i = 7; i <= 12; ++i)
            edit(i);
        ASSERT_TRUE(QFileInfo(o.folder).isDir());
        ASSERT_TRUE(w.undo().WaitForLevel(12));
        notices.Settle();
        EXPECT_TRUE(notices.texts.isEmpty()) << notices.texts.join("\n").toStdString();
        // 11 and 10 from memory, 9 to 7 from the files made after.
        Messages msgs;
        while (d.NivelUndo > 7) {
            ASSERT_EQ(Undo(d, w), LoadResult::Loaded) << d.NivelUndo;
            EXPECT_EQ(Stored(d), shown[d.NivelUndo]) << d.NivelUndo;
        }
        EXPECT_EQ(msgs.count(), 0);
        // Level 6 was only in the folder that went.
        EXPECT_EQ(Undo(d, w), LoadResult::CannotOpen);
        EXPECT_EQ(d.NivelUndo, 7);
        EXPECT_EQ(Stored(d), shown[7]);
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("undogap"));
        notices.Settle();
        EXPECT_TRUE(notices.texts.isEmpty());
    }
}

// Boxes moved after a Ctrl+Z start from the level put back (read from its
// file): every level then gives back what was shown, from the files.
TEST_F(UndoTest, MovesAfterAnUndoFromTheFilesGiveBackEveryLevel)
{
    UndoOptions o;
    o.memoryLevels = 0;
    MakePictureDocument(doc, 70, 2 * 1024);  // two chunks
    win = std::make_unique<FakeWindow>(doc, o);
    std::map<int, QByteArray> shown;
    const auto move = [&](int n) {
        for (int i = 0; i < doc.Count(); i += 1 + n % 2)
            doc.MutableBox(i).Left = float(doc.Box(i).Left + 45);
        ASSERT_TRUE(undo().Crear(doc));
        shown[doc.NivelUndo] = Stored(doc);
    };
    for (int n = 0; n < 6; ++n)
        move(n);
    for (int level = 5; level >= 3; --level) {
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        EXPECT_EQ(Stored(doc), shown[level]);
    }
    for (int n = 0; n < kUndoMoveSteps + 3; ++n)
        move(n);
    while (doc.NivelUndo > 1) {
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        EXPECT_EQ(Stored(doc), shown[doc.NivelUndo]) << doc.NivelUndo;
    }
}

// Version items read back are checked and their steps bounded: items that
// are cut short, name places twice or out of the chunk, or moves that never
// reach a whole record (a loop) are refused with a reason, never followed
// further; a good chain gives the record with the newest place.
TEST(UndoVersionItems, DamagedItemsAndEndlessMovesAreRefused)
{
    BoxData box;
    box.FontName = kFont;
    box.Caption = QStringLiteral("uno");
    box.Left = 100;
    box.Top = 200;
    const QByteArray record = BoxRecordWithPicture(box, QByteArray());
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian<quint32>(v, b.data());
        return b;
    };
    const auto le64 = [](quint64 v) {
        QByteArray b(8, '\0');
        qToLittleEndian<quint64>(v, b.data());
        return b;
    };
    const auto lef = [](float v) {
        QByteArray b(4, '\0');
        qToLittleEndian<float>(v, b.data());
        return b;
    };
    const auto whole = [&](int place, const QByteArray &r) { return QByteArray(1, char(place)) + '\0' + le32(quint32(r.size())) + r; };
    const auto moved = [&](int place, quint64 from, float left, float top) {
        return QByteArray(1, char(place)) + '\1' + le64(from) + lef(left) + lef(top);
    };
    const auto item = [&](int count, const QByteArray &entries) { return QByteArray("rfv1") + le32(quint32(count)) + entries; };
    struct Case {
        const char *what;
        std::map<quint64, QByteArray> items;  // by version
        quint64 ask;
        bool ok;
    };
    std::map<quint64, QByteArray> chain;
    chain[1] = item(1, whole(3, record));
    for (quint64 v = 2; v <= quint64(kUndoMoveSteps) + 2; ++v)
        chain[v] = item(1, moved(3, UndoRecordId(v - 1, 3), float(100 + 45 * v), 200));
    const std::vector<Case> cases = {
        {"a whole record", {{1, item(1, whole(3, record))}}, UndoRecordId(1, 3), true},
        {"moves as many as allowed", [&] { auto c = chain; c.erase(quint64(kUndoMoveSteps) + 2); return c; }(),
         UndoRecordId(quint64(kUndoMoveSteps) + 1, 3), true},
        {"one move more than allowed", chain, UndoRecordId(quint64(kUndoMoveSteps) + 2, 3), false},
        {"a move onto itself", {{1, item(1, moved(3, UndoRecordId(1, 3), 1, 2))}}, UndoRecordId(1, 3), false},
        {"a place the item lacks", {{1, item(1, whole(3, record))}}, UndoRecordId(1, 4), false},
        {"cut short", {{1, item(1, whole(3, record)).chopped(1)}}, UndoRecordId(1, 3), false},
        {"a length past the end", {{1, QByteArray("rfv1") + le32(1) + QByteArray(1, char(3)) + '\0' + le32(1u << 30)}},
         UndoRecordId(1, 3), false},
        {"a place twice", {{1, item(2, whole(3, record) + whole(3, record))}}, UndoRecordId(1, 3), false},
        {"a place out of the chunk", {{1, item(1, whole(64, record))}}, UndoRecordId(1, 0), false},
        {"more places than a chunk", {{1, item(65, whole(3, record))}}, UndoRecordId(1, 3), false},
        {"another kind", {{1, QByteArray("rfv1") + le32(1) + QByteArray(1, char(3)) + '\2'}}, UndoRecordId(1, 3), false},
        {"no version item", {{1, QByteArray("xxxx") + le32(0)}}, UndoRecordId(1, 3), false},
        {"a move to a picture", {{1, item(1, moved(3, kUndoPictureBit | 5, 1, 2))}}, UndoRecordId(1, 3), false},
        {"a missing item", {}, UndoRecordId(1, 3), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = [&](quint64 id, QByteArray *out, QString *error) {
            const auto it = c.items.find(id & ~kUndoVersionBit);
            if ((id & kUndoVersionBit) == 0 || it == c.items.end()) {
                *error = QStringLiteral("no such item");
                return false;
            }
            *out = it->second;
            return true;
        };
        std::vector<QByteArray> out;
        QString why;
        EXPECT_EQ(ReadUndoRecords(source, {c.ask}, &out, &why), c.ok);
        EXPECT_EQ(why.isEmpty(), c.ok) << why.toStdString();
        if (!c.ok)
            continue;
        // The record the newest move gives: the box at that place.
        BoxData want = box;
        if (c.ask != UndoRecordId(1, 3))
            want.Left = float(100 + 45 * UndoVersionOf(c.ask));
        BoxData got;
        ASSERT_TRUE(ApplyBoxProp(got, QVariant(out.front()), false, true, {}));
        EXPECT_TRUE(SameRecordFields(got, want));
        EXPECT_EQ(out.front(), BoxRecordWithPicture(want, QByteArray()));
    }
}

// Right after the folder went, before any new level: Ctrl+Z still undoes
// the levels in memory, then stops at the gap, saying so.
TEST_F(UndoTest, UndoRightAfterTheFolderWentUndoesFromMemory)
{
    UndoOptions o;
    o.memoryLevels = 4;
    win = std::make_unique<FakeWindow>(doc, o);
    std::map<int, QByteArray> shown;
    for (int i = 1; i <= 8; ++i) {
        Edit(QString::number(i));
        shown[doc.NivelUndo] = Stored(doc);
    }
    undo().Store().Drain();
    ASSERT_TRUE(QDir(undo().Folder()).removeRecursively());
    Messages msgs;
    for (int level = 7; level >= 5; --level) {
        ASSERT_EQ(Undo(doc, *win), LoadResult::Loaded);
        EXPECT_EQ(Stored(doc), shown[level]);
    }
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_EQ(Undo(doc, *win), LoadResult::CannotOpen);
    EXPECT_EQ(doc.NivelUndo, 5);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("undogap"));
    // Editing goes on, in the folder made again.
    Edit("otra vez");
    EXPECT_TRUE(QFileInfo(undo().LevelPath(doc.NivelUndo)).isFile());
}

// Links planted where the store writes (hard links and symbolic links at
// the next levels' and packs' names, the window's folder or its store
// replaced by a link to another folder): no file outside is written or
// made; the levels that could not be kept are told once as not written,
// and Ctrl+Z undoes from memory and stops at them as at a gap.
TEST_F(UndoTest, PlantedLinksNeverMakeTheStoreWriteOutside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *what;
        std::function<void(const QString &folder, const Victims &v, int next)> plant;
    };
    const auto victim = [](const Victims &v, int i) { return std::next(v.bytes.begin(), i % int(v.bytes.size()))->first; };
    const std::vector<Case> cases = {
        {"hard links at the next levels' names",
         [&](const QString &f, const Victims &v, int next) {
             for (int level = next; level < next + 12; ++level)
                 ASSERT_EQ(::link(QFile::encodeName(victim(v, level)).constData(),
                                  QFile::encodeName(f + QStringLiteral("/qzm_undo_%1.qzm").arg(level)).constData()),
                           0);
         }},
        {"symbolic links at the next levels' names",
         [&](const QString &f, const Victims &v, int next) {
             for (int level = next; level < next + 12; ++level)
                 ASSERT_TRUE(QFile::link(victim(v, level), f + QStringLiteral("/qzm_undo_%1.qzm").arg(level)));
         }},
        {"hard links at the next packs' names",
         [&](const QString &f, const Victims &v, int) {
             for (int pack = 1; pack < 200; ++pack)
                 ::link(QFile::encodeName(victim(v, pack)).constData(),
                        QFile::encodeName(f + QStringLiteral("/store/pack-%1.bin").arg(pack)).constData());
         }},
        {"the folder replaced by a link",
         [](const QString &f, const Victims &v, int) {
             ASSERT_TRUE(QDir().rename(f, f + "-old"));
             ASSERT_TRUE(QFile::link(v.folder, f));
         }},
        {"the store replaced by a link",
         [](const QString &f, const Victims &v, int) {
             ASSERT_TRUE(QDir().rename(f + "/store", f + "/store-old"));
             ASSERT_TRUE(QFile::link(v.folder, f + "/store"));
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        const Victims victims(dir.filePath(QStringLiteral("fuera%1").arg(round)), 5);
        Document d;
        d.ResetDefault();
        d.MutableBox(0).FontName = kFont;
        MakePictureDocument(d, 3, 20 * 1024);
        UndoOptions o;
        o.folder = dir.filePath(QStringLiteral("undo-%1").arg(round));
        o.memoryLevels = 3;
        FakeWindow w(d, o);
        Notices notices(w.undo());
        std::map<int, QByteArray> shown;
        const auto edit = [&](int i) {
            d.MutableBox(0).Caption = QString::number(i);
            d.MutableBox(1 + i % 2).PicArray = QByteArray(20 * 1024, char('a' + i));
            w.undo().Crear(d);
            shown[d.NivelUndo] = Stored(d);
        };
        for (int i = 1; i <= 4; ++i)
            edit(i);
        w.undo().Store().Drain();
        c.plant(o.folder, victims, d.NivelUndo + 1);
        for (int i = 5; i <= 12; ++i)
            edit(i);
        w.undo().Store().Drain();
        victims.ExpectKept();
        notices.Settle();
        ASSERT_TRUE(WaitFor([&] { return !notices.texts.isEmpty(); }));
        EXPECT_EQ(notices.texts.size(), 1);
        EXPECT_TRUE(notices.texts.value(0).startsWith(
            modIdioma::LeerMensaje("undofail").section("%1", 0, 0)));
        // The levels in memory undo; then the first level not kept is a gap.
        Messages msgs;
        for (int level = 11; level >= 10; --level) {
            ASSERT_EQ(Undo(d, w), LoadResult::Loaded);
            EXPECT_EQ(Stored(d), shown[level]);
        }
        EXPECT_EQ(msgs.count(), 0);
        const int at = d.NivelUndo;
        EXPECT_EQ(Undo(d, w), LoadResult::CannotOpen);
        EXPECT_EQ(d.NivelUndo, at);
        EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje("undogap"));
        victims.ExpectKept();
    }
    // Whatever the windows removed at their end, nothing outside went.
}
