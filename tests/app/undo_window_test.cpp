// The window's undo levels: a history of its own per window, levels
// recorded by the redraw, failures told after it, Ctrl+Z by real keys; a
// level that comes back as it was recorded whatever the diagram holds now,
// a small disk, what the store gives back checked, a FIFO in the store (in
// a child process, so that a hang fails instead of holding the suite),
// Ctrl+Z touching only the boxes the level changes, and every box after a
// Ctrl+Z as a full load of the level leaves it.
#include "app/box_control.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "docfile/document_file.h"
#include "docfile/undo.h"
#include "docfile/undo_writer.h"
#include "model/idioma.h"
#include "platform/user_settings.h"
#include "tests/app/form_fixture.h"
#include "tests/support/child_run.h"
#include "tests/support/pictures_drawn.h"
#include "tests/support/png_bytes.h"
#include "tests/support/race_detector.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"
#include "windows/language_chooser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using rf::test::kRaceDetector;

namespace {

class UndoWindow : public FormFixture
{
protected:
    void TearDown() override
    {
        second.reset();
        form.reset();
        FormFixture::TearDown();
    }

    // Box i alone selected.
    static void SelectOnly(Form1 &f, int i)
    {
        f.doc().QuitarSele();
        f.doc().SetBoxValue(i, rf::BoxProp::BorderStyle, 1);
    }
    static void AddBoxes(Form1 &f, int n)
    {
        for (int i = 0; i < n; ++i) {
            f.NuevoCuadro(99);
            const int b = f.doc().UBound();
            f.doc().SetBoxValue(b, rf::BoxProp::Left, 600 + 2000 * i);
            f.doc().SetBoxValue(b, rf::BoxProp::Top, 2400);
            f.doc().SetBoxValue(b, rf::BoxProp::Caption, QStringLiteral("caja %1").arg(b));
        }
        f.RedibujarTodo(nullptr, false, 0, false);
    }

    std::unique_ptr<Form1> form;
    std::unique_ptr<Form1> second;
};

// Ctrl+Z and an arrow key as the user types them.
void CtrlZ(Form1 &f)
{
    const QKeyCombination k = f.MenuItem(QStringLiteral("mDeshacer"))->shortcut()[0];
    QTest::keyClick(&f, k.key(), k.keyboardModifiers());
    QCoreApplication::processEvents();
}
void ArrowRight(Form1 &f)
{
    QTest::keyClick(f.cont(), Qt::Key_Right);
    QCoreApplication::processEvents();
}

// A photo's worth of bytes that do not pack: noise, as a PNG.
QByteArray NoisePicture(int width, int height, quint32 seed)
{
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return rf::test::PngBytes(img);
}

// A diagram of `boxes` boxes side by side, box i captioned "caja i"; those
// in `withPicture` show a picture.
QString SaveDiagram(const QTemporaryDir &dir, const QString &name, int boxes, const std::vector<int> &withPicture,
                    const QByteArray &picture = QByteArray())
{
    rf::Document d;
    d.ResetDefault();
    for (int i = 1; i < boxes; ++i)
        d.AddBoxFromBox0();
    for (int i = 0; i < boxes; ++i) {
        rf::BoxData &b = d.MutableBox(i);
        b.Left = float(240 + 2000 * i);
        b.Top = 600;
        b.Visible = true;
        b.Caption = QStringLiteral("caja %1").arg(i);
    }
    for (const int i : withPicture) {
        rf::BoxData &b = d.MutableBox(i);
        b.UsePicture = true;
        b.PicArray = picture.isEmpty() ? rf::test::PngBytes([i] {
            QImage img(24, 16, QImage::Format_RGB32);
            img.fill(QColor(40 * i % 255, 120, 200));
            return img;
        }())
                                       : picture;
        b.PictureName = QStringLiteral("foto%1.png").arg(i);
    }
    const QString path = dir.filePath(name);
    EXPECT_TRUE(rf::GuardarEsquema(d, path, false, {}));
    return path;
}

// What the window's messages said, one text each.
QStringList Texts(const rf::ScriptedMessages &messages)
{
    QStringList out;
    for (const auto &r : messages.log())
        out << r.text;
    return out;
}

// A disk of `disk` bytes with `free` free, wherever the undo folder is.
rf::test::ScopedRestore SmallDisk(qint64 disk, qint64 free)
{
    return rf::test::ScopedReplace(rf::UndoDiskSpace(), [disk, free](const QString &, qint64 *d, qint64 *f) {
        *d = disk;
        *f = free;
        return true;
    });
}

// The diagram as its document file holds it.
QByteArray Stored(const rf::Document &doc)
{
    return rf::DiagramFileBytes(doc, nullptr);
}

constexpr qint64 kMB = 1024 * 1024;

}  // namespace

// Each redraw's level file is there when the redraw returns; a second
// window keeps levels of its own, which neither window's new diagram
// touches in the other; when both are gone no store thread of theirs runs.
TEST_F(UndoWindow, EachWindowKeepsItsOwnLevels)
{
    form = Started();
    second = Started();
    rf::UndoHistory &a = form->UndoLevels();
    rf::UndoHistory &b = second->UndoLevels();
    ASSERT_NE(a.Folder(), b.Folder());
    for (int i = 0; i < 3; ++i) {
        const int level = form->doc().NivelUndo;
        form->RedibujarTodo(nullptr, false, 0, false);
        ASSERT_EQ(form->doc().NivelUndo, level + 1);
        EXPECT_TRUE(QFileInfo(a.LevelPath(level + 1)).isFile());
        second->RedibujarTodo(nullptr, false, 0, false);
    }
    const int levelsA = form->doc().NivelUndo;
    // A new diagram in the second window: its levels start again, the
    // first window's stay.
    second->NuevoEsquema();
    EXPECT_EQ(second->doc().NivelUndo, 1);
    for (int level = 1; level <= levelsA; ++level)
        EXPECT_TRUE(QFileInfo(a.LevelPath(level)).isFile()) << level;
    const QString folderB = b.Folder();
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(folderB));
    // The first window undoes as before.
    AddBoxes(*form, 1);
    ASSERT_EQ(form->doc().Count(), 2);
    form->Undo();
    EXPECT_EQ(form->doc().Count(), 1);
    form.reset();
}

// A Delete by key records two levels (its two redraws) and takes two
// Ctrl+Z, typed as a user types them, to undo.
TEST_F(UndoWindow, ADeleteByKeyTakesTwoCtrlZ)
{
    form = Started();
    form->show();
    AddBoxes(*form, 3);
    ASSERT_EQ(form->doc().Count(), 4);
    SelectOnly(*form, 2);
    const int before = form->doc().NivelUndo;
    QTest::keyClick(form->cont(), Qt::Key_Delete);
    ASSERT_EQ(form->doc().Count(), 3);
    EXPECT_EQ(form->doc().NivelUndo, before + 2);
    QAction *undo = form->MenuItem(QStringLiteral("mDeshacer"));
    ASSERT_TRUE(undo);
    const QKeyCombination k = undo->shortcut()[0];
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(form.get(), k.key(), k.keyboardModifiers());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(form->doc().NivelUndo, before);
    ASSERT_EQ(form->doc().Count(), 4);
    EXPECT_EQ(form->doc().Box(2).Caption, QStringLiteral("caja 2"));
    EXPECT_TRUE(m_messages->log().isEmpty());
}

// A level file that cannot be written: told once, after the redraw ended,
// in the window's language; editing goes on and later levels are kept.
TEST_F(UndoWindow, ALevelThatCannotBeWrittenIsToldOnceAfterTheRedraw)
{
    form = Started();
    rf::UndoHistory &h = form->UndoLevels();
    const int next = form->doc().NivelUndo + 1;
    for (int level = next; level < next + 3; ++level)
        ASSERT_TRUE(QDir().mkpath(h.LevelPath(level) + QStringLiteral("/dentro")));
    const QString told = modIdioma::LeerMensaje(QStringLiteral("undofail")).section(QStringLiteral("%1"), 0, 0);
    ASSERT_FALSE(told.isEmpty());
    for (int i = 0; i < 3; ++i) {
        form->RedibujarTodo(nullptr, false, 0, false);
        // Never from inside the redraw.
        EXPECT_TRUE(m_messages->log().isEmpty());
    }
    ASSERT_TRUE(rf::test::WaitFor([&] { return !m_messages->log().isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_TRUE(m_messages->log().first().text.startsWith(told));
    EXPECT_EQ(m_messages->log().first().title, modIdioma::LeerMensaje(QStringLiteral("c9")));
    AddBoxes(*form, 1);
    EXPECT_TRUE(QFileInfo(h.LevelPath(form->doc().NivelUndo)).isFile());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_messages->log().size(), 1);
    form.reset();
}

// Guards: once the event loop has ended, a redraw that makes the window's
// undo levels for the first time started a store thread that nothing
// stopped before the window went. Its history takes no store work.
TEST_F(UndoWindow, LevelsMadeAfterTheEventLoopEndedStartNoStoreWork)
{
    // Built, not yet shown: nothing has made its undo levels.
    form = std::make_unique<Form1>(m_services);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    form->Show();
    AddBoxes(*form, 2);
    rf::UndoHistory &h = form->UndoLevels();
    h.Store().Drain();
    EXPECT_FALSE(h.Store().Running());
    EXPECT_EQ(h.Store().StoredBytes(), 0);
    form.reset();
}

// A level's boxes come back as they were recorded, whatever the diagram
// holds now: box 0 without a picture at a level and with one now (its
// picture's bytes are no reference of the level). Each way with the level
// kept in memory (a few keys) and read from its file (more keys than the
// levels kept in memory).
TEST_F(UndoWindow, ALevelComesBackWhateverPictureBoxZeroHoldsNow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secondHasOne = SaveDiagram(dir, QStringLiteral("segunda.qzm"), 2, {1});
    const QString firstHasOne = SaveDiagram(dir, QStringLiteral("primera.qzm"), 2, {0});
    for (const int keys : {3, 14}) {
        SCOPED_TRACE(keys == 3 ? "from memory" : "from the level files");
        {
            SCOPED_TRACE("box 0 deleted, box 1 with its picture taking its place");
            form = Started(secondHasOne);
            ASSERT_EQ(form->doc().Count(), 2);
            const int before = form->doc().NivelUndo;
            SelectOnly(*form, 0);
            QTest::keyClick(form->cont(), Qt::Key_Delete);
            ASSERT_EQ(form->doc().Count(), 1);
            ASSERT_TRUE(form->doc().Box(0).UsePicture);
            SelectOnly(*form, 0);
            for (int i = 0; i < keys; ++i)
                ArrowRight(*form);
            if (keys > 3)
                EXPECT_GT(form->doc().NivelUndo - before, form->UndoLevels().LevelsInMemory());
            for (int i = 0; i < keys + 2; ++i)
                CtrlZ(*form);
            EXPECT_EQ(form->doc().NivelUndo, before);
            ASSERT_EQ(form->doc().Count(), 2);
            EXPECT_EQ(form->doc().Box(0).Caption, QStringLiteral("caja 0"));
            EXPECT_FALSE(form->doc().Box(0).UsePicture);
            EXPECT_EQ(form->doc().Box(1).Caption, QStringLiteral("caja 1"));
            EXPECT_TRUE(form->doc().Box(1).UsePicture);
            EXPECT_TRUE(Texts(*m_messages).isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
            form.reset();
            m_messages->clear();
        }
        {
            SCOPED_TRACE("undo back across the open of a diagram whose box 0 has a picture");
            form = Started();
            const int before = form->doc().NivelUndo;
            form->CargarEsquema(firstHasOne, 0);
            ASSERT_TRUE(form->doc().Box(0).UsePicture);
            SelectOnly(*form, 0);
            for (int i = 0; i < keys; ++i)
                ArrowRight(*form);
            for (int i = 0; i < keys + 1; ++i)
                CtrlZ(*form);
            EXPECT_EQ(form->doc().NivelUndo, before);
            EXPECT_EQ(form->doc().Count(), 1);
            EXPECT_FALSE(form->doc().Box(0).UsePicture);
            EXPECT_TRUE(Texts(*m_messages).isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
            form.reset();
            m_messages->clear();
        }
    }
    SCOPED_TRACE("CargarEsquema by name of the window's own level 1 after a picture diagram was opened");
    form = Started();
    const QByteArray empty = Stored(form->doc());
    form->CargarEsquema(firstHasOne, 0);
    ASSERT_TRUE(form->doc().Box(0).UsePicture);
    form->CargarEsquema(form->UndoLevels().LevelPath(1), 0);
    EXPECT_EQ(form->doc().Count(), 1);
    EXPECT_FALSE(form->doc().Box(0).UsePicture);
    EXPECT_EQ(Stored(form->doc()), empty);
    EXPECT_TRUE(Texts(*m_messages).isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
    form.reset();
}

// A disk with little room: the levels in memory undo one by one whatever
// the folder can hold (a two-box diagram on a 900 MB disk; a photo larger
// than the folder's share of a 20 MB disk, which no level can keep in a
// file, and no older level is dropped for it), and that only they can
// surely be undone is said once, after the redraw.
TEST_F(UndoWindow, OnASmallDiskTheLevelsInMemoryUndoAndThatIsToldOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *what;
        qint64 disk;
        qint64 free;
        QString document;
        int keys;
        int undos;
    };
    const std::vector<Case> cases = {
        {"two boxes on a 900 MB disk", 900 * kMB, 850 * kMB, SaveDiagram(dir, QStringLiteral("dos.qzm"), 2, {}), 20, 3},
        {"a photo larger than the share of a 20 MB disk", 20 * kMB, 19 * kMB,
         SaveDiagram(dir, QStringLiteral("album.qzm"), 4, {1}, NoisePicture(1100, 800, 7)), 20, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto disk = SmallDisk(c.disk, c.free);
        form = Started(c.document);
        rf::UndoHistory &h = form->UndoLevels();
        EXPECT_LE(h.Bound(), c.disk / 10);
        EXPECT_GT(h.Bound(), 0);
        SelectOnly(*form, 0);
        std::vector<float> lefts{form->doc().Box(0).Left};
        for (int i = 0; i < c.keys; ++i) {
            ArrowRight(*form);
            lefts.push_back(form->doc().Box(0).Left);
        }
        ASSERT_EQ(lefts.back(), lefts.front() + 45.0f * float(c.keys));
        ASSERT_TRUE(rf::test::WaitFor([&] { return !m_messages->log().isEmpty(); }));
        QCoreApplication::processEvents();
        const QString room =
            modIdioma::LeerMensaje(QStringLiteral("undoroom")).replace(QStringLiteral("%1"), QStringLiteral("11"));
        ASSERT_EQ(Texts(*m_messages), QStringList{room});
        m_messages->clear();
        // Each Ctrl+Z goes back one level while one is kept (at least the 11
        // changes of the 12 levels in memory); past the levels kept, there
        // is nothing more to undo.
        const int kept = std::min(c.undos, form->doc().NivelUndo - h.OldestLevel());
        EXPECT_GE(kept, std::min(c.undos, 11));
        for (int i = 1; i <= c.undos; ++i) {
            CtrlZ(*form);
            if (i <= kept) {
                EXPECT_EQ(form->doc().Box(0).Left, lefts[size_t(c.keys - i)]) << "Ctrl+Z " << i;
                EXPECT_TRUE(m_messages->log().isEmpty()) << "Ctrl+Z " << i;
            }
        }
        if (kept < c.undos)
            EXPECT_EQ(Texts(*m_messages).value(0), modIdioma::LeerMensaje(20));
        EXPECT_FALSE(Texts(*m_messages).contains(room));
        form.reset();
        m_messages->clear();
    }
}

namespace {

// Answers the language chooser of a first start with `language`, and
// counts the messages shown before it was answered.
void ChooseLanguage(QTimer &timer, const QString &language, const rf::ScriptedMessages &messages, int *before)
{
    QObject::connect(&timer, &QTimer::timeout, [&timer, language, &messages, before] {
        auto *lG = qobject_cast<rf::LanguageChooser *>(rf::Ventanas::Find(QStringLiteral("lG")));
        if (!lG || !lG->isVisible())
            return;
        timer.stop();
        *before = int(messages.log().size());
        const QList<QListWidgetItem *> found = lG->idiomas()->findItems(language, Qt::MatchExactly);
        if (!found.isEmpty())
            lG->idiomas()->setCurrentItem(found.first());
        lG->aceptar()->click();
    });
    timer.start(5);
}

}  // namespace

// At a first start with a document on the command line and a disk with
// little room, the user is told once, in the language chosen, after the
// windows of the first start; never over the language chooser.
TEST_F(UndoWindow, AtAFirstStartTheDiskIsToldOnceInTheChosenLanguageAfterItsWindows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = SaveDiagram(dir, QStringLiteral("fotos.qzm"), 3, {0, 2});
    const auto disk = SmallDisk(900 * kMB, 850 * kMB);
    for (const char *language : {"English", "español"}) {
        SCOPED_TRACE(language);
        rf::UserSettings::remove(QStringLiteral("Main"), QStringLiteral("FirstTime"));
        m_messages->clear();
        m_messages->answerMessage(rf::AnswerNo).answerMessage(rf::AnswerOk);
        QTimer chooser;
        int beforeChoice = -1;
        ChooseLanguage(chooser, QString::fromUtf8(language), *m_messages, &beforeChoice);
        form = std::make_unique<Form1>(m_services);
        form->setCommandLine(document);
        form->Show();
        ASSERT_EQ(modIdioma::IdiomaActual, QString::fromUtf8(language) + QStringLiteral(".ini"));
        EXPECT_EQ(beforeChoice, 0);
        ASSERT_EQ(form->doc().Count(), 3);
        SelectOnly(*form, 0);
        for (int i = 0; i < 20; ++i)
            ArrowRight(*form);
        ASSERT_TRUE(rf::test::WaitFor([&] { return m_messages->log().size() >= 3; }));
        for (int i = 0; i < 10; ++i)
            CtrlZ(*form);
        const QString room =
            modIdioma::LeerMensaje(QStringLiteral("undoroom")).replace(QStringLiteral("%1"), QStringLiteral("11"));
        const QStringList texts = Texts(*m_messages);
        ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(texts[0], modIdioma::LeerMensaje(21));
        EXPECT_EQ(texts[2], room);
        EXPECT_EQ(m_messages->log()[2].title, modIdioma::LeerMensaje(QStringLiteral("c9")));
        form.reset();
    }
}

// What the store gives back is what was stored: after a same-length change
// of its files, every Ctrl+Z shows a level that was on the screen or stops
// at the gap, saying so, with the diagram and the level left as they are.
// A level file replaced by another level's is no level either, at Ctrl+Z
// and opened by name.
TEST_F(UndoWindow, WhatTheStoreGivesBackIsCheckedAgainstWhatWasStored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = SaveDiagram(dir, QStringLiteral("tres.qzm"), 3, {2});
    for (const bool replaceLevel : {false, true}) {
        SCOPED_TRACE(replaceLevel ? "a level file replaced by another level's" : "the store's files changed");
        form = Started(document);
        rf::UndoHistory &h = form->UndoLevels();
        std::map<int, QByteArray> shown;
        shown[form->doc().NivelUndo] = Stored(form->doc());
        for (int i = 0; i < 20; ++i) {
            SelectOnly(*form, i % 3);
            ArrowRight(*form);
            shown[form->doc().NivelUndo] = Stored(form->doc());
        }
        h.Store().Drain();
        const int newest = form->doc().NivelUndo;
        const int replaced = newest - 14;
        if (replaceLevel) {
            ASSERT_TRUE(QFile::remove(h.LevelPath(replaced)));
            ASSERT_TRUE(QFile::copy(h.LevelPath(replaced - 3), h.LevelPath(replaced)));
        } else {
            const QDir store(h.Folder() + QStringLiteral("/store"));
            const QStringList packs = store.entryList({QStringLiteral("pack-*.bin")}, QDir::Files);
            ASSERT_FALSE(packs.isEmpty());
            for (const QString &name : packs) {
                QFile f(store.filePath(name));
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                ASSERT_TRUE(f.seek(0));
                ASSERT_EQ(f.write(bytes), bytes.size());
            }
        }
        m_messages->clear();
        bool gap = false;
        for (int i = 0; i < 20 && !gap; ++i) {
            const int level = form->doc().NivelUndo;
            const QByteArray before = Stored(form->doc());
            CtrlZ(*form);
            if (!m_messages->log().isEmpty()) {
                gap = true;
                EXPECT_EQ(Texts(*m_messages), QStringList{modIdioma::LeerMensaje(QStringLiteral("undogap"))});
                EXPECT_EQ(form->doc().NivelUndo, level);
                EXPECT_EQ(Stored(form->doc()), before);
                if (replaceLevel)
                    EXPECT_EQ(level - 1, replaced);
            } else {
                ASSERT_EQ(form->doc().NivelUndo, level - 1);
                EXPECT_EQ(Stored(form->doc()), shown[level - 1]) << "level " << level - 1;
            }
        }
        EXPECT_TRUE(gap);
        if (replaceLevel) {
            // Opened by name, it is no document either: the diagram stays.
            m_messages->clear();
            const QByteArray before = Stored(form->doc());
            form->CargarEsquema(h.LevelPath(replaced), 0);
            EXPECT_EQ(Stored(form->doc()), before);
            EXPECT_EQ(m_messages->log().size(), 1);
        }
        form.reset();
        m_messages->clear();
    }
}

namespace {

// Counts the boxes the document tells its observers were replaced, added
// or removed (the redraw that follows tells every box to repaint and sets
// values of its own; those are no part of putting a level back).
class BoxesTold final : public rf::DocumentObserver
{
public:
    void BoxReplaced(int index) override { ++told[index]; }
    void BoxAdded(int index) override { ++told[index]; }
    void BoxRemoved(int index) override { ++told[index]; }
    std::map<int, int> told;
};

}  // namespace

// Ctrl+Z puts back only what the level changes: the other boxes keep their
// faces, and no observer hears of them being replaced; what no record
// carries they take as a full load gives it (box 0's line colour, no mark,
// box 0's selection) without their faces being drawn again. From memory
// and from the level's file.
TEST_F(UndoWindow, CtrlZTouchesOnlyTheBoxesTheLevelChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = SaveDiagram(dir, QStringLiteral("seis.qzm"), 6, {4});
    for (const int keys : {1, 14}) {
        SCOPED_TRACE(keys == 1 ? "from memory" : "from the level's file");
        form = Started(document);
        rf::Document &doc = form->doc();
        doc.SetBoxValue(0, rf::BoxProp::LineColor, 0x0000FF);
        doc.SetBoxValue(4, rf::BoxProp::LineColor, 0x00FF00);
        doc.SetBoxValue(5, rf::BoxProp::Remarked, true);
        for (int i = 0; i < keys; ++i) {
            SelectOnly(*form, 2);
            ArrowRight(*form);
            SelectOnly(*form, 1);
            ArrowRight(*form);
        }
        SelectOnly(*form, 2);
        form->UndoLevels().Store().Drain();
        // Box 4's picture, read in the background, is on its face.
        ASSERT_TRUE(rf::test::WaitFor([&] { return rf::test::PicturesAndShadowsDrawn(doc); }));
        // Boxes 1 and 2 move over box 3's place: it is drawn again.
        std::map<int, qint64> faces;
        for (const int i : {0, 4, 5})
            faces[i] = form->cuadro(i)->SurfaceImage().cacheKey();
        BoxesTold observer;
        doc.AddObserver(&observer);
        const float left = doc.Box(2).Left;
        for (int i = 0; i < 2 * keys; ++i)
            CtrlZ(*form);
        doc.RemoveObserver(&observer);
        EXPECT_TRUE(Texts(*m_messages).isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(doc.Box(2).Left, left - 45.0f * float(keys));
        for (const auto &[index, count] : observer.told)
            EXPECT_TRUE(index == 1 || index == 2) << "box " << index << " told " << count << " times";
        for (const auto &[index, key] : faces)
            EXPECT_EQ(form->cuadro(index)->SurfaceImage().cacheKey(), key) << "box " << index << " drawn again";
        EXPECT_EQ(doc.Box(0).LineColor, 0x0000FF);
        EXPECT_EQ(doc.Box(4).LineColor, 0x0000FF);
        EXPECT_FALSE(doc.Box(5).Remarked);
        EXPECT_FALSE(form->cuadro(5)->rm().visible);
        EXPECT_EQ(doc.Box(2).BorderStyle, 0);
        EXPECT_FALSE(form->cuadro(2)->sel().visible);
        form.reset();
        m_messages->clear();
    }
}

namespace {

// What no box record carries, as text for a message.
std::string NotRecorded(const rf::BoxData &b)
{
    return QStringLiteral("selection %1, line colour %2, shadow %3 at %4, tag \"%5\", mark %6, LetUpdate %7, "
                          "picture bytes %8")
        .arg(b.BorderStyle)
        .arg(b.LineColor)
        .arg(b.Shadow)
        .arg(b.ShadowPosition)
        .arg(b.tag)
        .arg(b.Remarked)
        .arg(b.LetUpdate)
        .arg(b.PicArray.size())
        .toStdString();
}

}  // namespace

// A Ctrl+Z gives back what a full load of the level gives (the window's own
// loader on the same document, its box 0 as it stands): box 0 keeps what
// no record carries, every other box takes box 0's selection, line colour,
// shadow flags and own tag property, no mark and LetUpdate on, and no
// picture bytes its record does not use. Five boxes, a click on "caja 1",
// Delete, a click on "caja 4", Ctrl+Z until the five are back: no box is
// selected (the mark does not land on "caja 3") and the next Right arrow
// moves nothing. From memory, and from the level files (arrow keys on
// "caja 4" before the Ctrl+Z, more than the levels kept in memory).
TEST_F(UndoWindow, AfterADeleteCtrlZLeavesEveryBoxAsAFullLoadDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = SaveDiagram(dir, QStringLiteral("cinco.qzm"), 5, {2});
    for (const int keys : {0, 14}) {
        SCOPED_TRACE(keys == 0 ? "from memory" : "from the level files");
        form = Started(document);
        form->show();
        rf::Document &doc = form->doc();
        ASSERT_EQ(doc.Count(), 5);
        // What no record carries, as a plug-in sets it by name: box 0's own,
        // and other values on boxes 2 to 4 that a load would not give them.
        doc.SetBoxValue(0, rf::BoxProp::LineColor, 0x0000FF);
        doc.SetBoxValue(0, rf::BoxProp::Shadow, true);
        doc.SetBoxValue(0, rf::BoxProp::ShadowPosition, 3);
        doc.SetBoxValue(0, rf::BoxProp::tag, QStringLiteral("cero"));
        doc.SetBoxValue(2, rf::BoxProp::Remarked, true);
        doc.SetBoxValue(3, rf::BoxProp::Shadow, false);
        doc.SetBoxValue(2, rf::BoxProp::LineColor, 0x00FF00);
        doc.SetBoxValue(3, rf::BoxProp::LetUpdate, false);
        // Box 1 leaves its picture's bytes unused.
        doc.SetBoxValue(1, rf::BoxProp::PicArray, doc.Box(2).PicArray);
        const auto click = [&](int i) {
            QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(i)->pos() + QPoint(10, 10));
            QCoreApplication::processEvents();
        };
        click(1);
        ASSERT_EQ(doc.Box(1).BorderStyle, 1);
        QTest::keyClick(form->cont(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        ASSERT_EQ(doc.Count(), 4);
        ASSERT_EQ(doc.Box(3).Caption, QStringLiteral("caja 4"));
        click(3);
        ASSERT_EQ(doc.Box(3).BorderStyle, 1);
        for (int i = 0; i < keys; ++i)
            ArrowRight(*form);
        for (int i = 0; i < 2 * keys + 10 && doc.Count() != 5; ++i)
            CtrlZ(*form);
        ASSERT_EQ(doc.Count(), 5);
        EXPECT_TRUE(Texts(*m_messages).isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();

        // The same document through the loader, into the window's diagram
        // as it stands.
        const auto asLoaded = [&] {
            const QString saved = dir.filePath(QStringLiteral("deshecho.qzm"));
            QFile::remove(saved);
            form->GuardarEsquema(saved, false);
            rf::Document loaded;
            ASSERT_EQ(rf::LeerEsquema(saved, doc, &loaded), rf::LoadResult::Loaded);
            ASSERT_EQ(loaded.Count(), 5);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(doc.Box(i).Caption, QStringLiteral("caja %1").arg(i));
                EXPECT_EQ(NotRecorded(doc.Box(i)), NotRecorded(loaded.Box(i))) << "box " << i;
                EXPECT_TRUE(doc.Box(i) == loaded.Box(i)) << "box " << i;
                EXPECT_FALSE(form->cuadro(i)->sel().visible) << "box " << i;
                EXPECT_EQ(form->cuadro(i)->rm().visible, doc.Box(i).Remarked) << "box " << i;
            }
        };
        asLoaded();
        EXPECT_EQ(doc.Box(1).LineColor, 0x0000FF);
        EXPECT_TRUE(doc.Box(3).Shadow);
        EXPECT_EQ(doc.Box(0).tag, QStringLiteral("cero"));

        // Nothing is selected: the next Right arrow moves no box.
        std::vector<float> lefts;
        for (int i = 0; i < 5; ++i)
            lefts.push_back(doc.Box(i).Left);
        ArrowRight(*form);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(doc.Box(i).Left, lefts[size_t(i)]) << "box " << i;

        // Between two Ctrl+Z a box is moved, another selected, and a plug-in
        // marks a third and gives a fourth a line colour of its own: the
        // next Ctrl+Z gives those boxes what a full load gives them too.
        click(2);
        ArrowRight(*form);
        click(4);
        ASSERT_EQ(doc.Box(4).BorderStyle, 1);
        doc.SetBoxValue(3, rf::BoxProp::Remarked, true);
        doc.SetBoxValue(1, rf::BoxProp::LineColor, 0x00FF00);
        CtrlZ(*form);
        EXPECT_TRUE(Texts(*m_messages).isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
        asLoaded();
        EXPECT_EQ(doc.Box(4).BorderStyle, 0);
        EXPECT_FALSE(doc.Box(3).Remarked);
        EXPECT_EQ(doc.Box(1).LineColor, 0x0000FF);
        form.reset();
        m_messages->clear();
    }
}

namespace {

// Box i's selection outline and resize handle as a repaint shows them: the
// outline exactly when the box is selected, the handle when it is selected
// and has no caption or a shape other than the rectangle.
void ExpectDecorationsOfItsSelection(Form1 &f, int i)
{
    const rf::BoxData &b = f.doc().Box(i);
    const bool selected = b.BorderStyle == 1;
    EXPECT_EQ(f.cuadro(i)->sel().visible, selected) << "box " << i << ", BorderStyle " << b.BorderStyle;
    EXPECT_EQ(f.cuadro(i)->dragger(4).visible, selected && (b.Caption.isEmpty() || b.Shape > 0))
        << "box " << i << ", BorderStyle " << b.BorderStyle;
}

}  // namespace

// A diagram of one box: select all, "Eliminar cuadro" from the menu (the
// box stays and is no longer selected, message 33), Ctrl+Z: the box shows
// neither the selection outline nor its handle, as a fresh window shows it.
TEST_F(UndoWindow, AfterTheLastBoxWasKeptCtrlZShowsItUnselected)
{
    form = Started();
    form->show();
    rf::Document &doc = form->doc();
    ASSERT_EQ(doc.Count(), 1);
    doc.SetBoxValue(0, rf::BoxProp::Shape, 1);
    form->RedibujarTodo(nullptr, false, 0, false);
    form->MenuItem(QStringLiteral("mSeleccionarTodo"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(doc.Box(0).BorderStyle, 1);
    ExpectDecorationsOfItsSelection(*form, 0);
    form->MenuItem(QStringLiteral("mEliminarCuadro"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(Texts(*m_messages), QStringList{modIdioma::LeerMensaje(33)});
    EXPECT_EQ(doc.Box(0).BorderStyle, 0);
    ExpectDecorationsOfItsSelection(*form, 0);
    CtrlZ(*form);
    EXPECT_EQ(doc.Box(0).BorderStyle, 0);
    ExpectDecorationsOfItsSelection(*form, 0);
    EXPECT_FALSE(form->cuadro(0)->sel().visible);
    EXPECT_FALSE(form->cuadro(0)->dragger(4).visible);
}

// Five boxes: a click on box 3, one on box 0 and one more on box 0 (its
// release unmarks box 0, the magnet's box by default), Ctrl+Z: the level
// put back leaves every box selected (boxes 1 to 4 take box 0's selection,
// as a full load gives it), and every box shows the outline and the handle
// of its selection, box 0 too.
TEST_F(UndoWindow, AfterClicksOnBoxZeroCtrlZShowsEveryBoxsSelection)
{
    form = Started();
    form->show();
    rf::Document &doc = form->doc();
    AddBoxes(*form, 4);
    ASSERT_EQ(doc.Count(), 5);
    for (int i = 0; i < 5; ++i)
        doc.SetBoxValue(i, rf::BoxProp::Shape, 1);
    doc.SetBoxValue(0, rf::BoxProp::Left, 600);
    doc.SetBoxValue(0, rf::BoxProp::Top, 600);
    doc.QuitarSele();
    form->RedibujarTodo(nullptr, false, 0, false);
    QCoreApplication::processEvents();
    const auto click = [&](int i) {
        QTest::mouseClick(form->cont(), Qt::LeftButton, {}, form->cuadro(i)->pos() + QPoint(10, 10));
        QCoreApplication::processEvents();
    };
    click(3);
    click(0);
    click(0);
    ASSERT_EQ(doc.Box(0).BorderStyle, 1);
    for (int i = 0; i < 5; ++i)
        ExpectDecorationsOfItsSelection(*form, i);
    CtrlZ(*form);
    EXPECT_TRUE(Texts(*m_messages).isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(doc.Box(i).BorderStyle, 1) << "box " << i;
        ExpectDecorationsOfItsSelection(*form, i);
    }
}

// ---- a FIFO at a store file's name --------------------------------------

namespace {

class UndoInChild : public UndoWindow
{
};

}  // namespace

// A FIFO put at the name of every file of the store (by another program of
// the user's) holds nothing: Ctrl+Z past the levels in memory meets the gap
// at once, says so and leaves the diagram.
TEST_F(UndoInChild, AFifoAtAStoreFilesNameHoldsNothing)
{
    RF_CHILD_ONLY();
    form = Started();
    rf::UndoHistory &h = form->UndoLevels();
    SelectOnly(*form, 0);
    for (int i = 0; i < 16; ++i)
        ArrowRight(*form);
    h.Store().Drain();
    const QDir store(h.Folder() + QStringLiteral("/store"));
    const QStringList packs = store.entryList({QStringLiteral("pack-*.bin")}, QDir::Files);
    ASSERT_FALSE(packs.isEmpty());
    for (const QString &name : packs) {
        ASSERT_TRUE(QFile::remove(store.filePath(name)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(store.filePath(name)).constData(), 0600), 0);
    }
    m_messages->clear();
    bool gap = false;
    for (int i = 0; i < 16 && !gap; ++i) {
        const int level = form->doc().NivelUndo;
        const float left = form->doc().Box(0).Left;
        CtrlZ(*form);
        if (!m_messages->log().isEmpty()) {
            gap = true;
            EXPECT_EQ(Texts(*m_messages), QStringList{modIdioma::LeerMensaje(QStringLiteral("undogap"))});
            EXPECT_EQ(form->doc().NivelUndo, level);
            EXPECT_EQ(form->doc().Box(0).Left, left);
        } else {
            EXPECT_EQ(form->doc().Box(0).Left, left - 45.0f);
        }
    }
    EXPECT_TRUE(gap);
    form.reset();
}

TEST(UndoFifo, AFifoAtAStoreFilesNameHoldsNothing)
{
    if (kRaceDetector)
        GTEST_SKIP() << "the race detector cannot start the child process (it forks)";
    const rf::test::ChildRun run = rf::test::RunTestInChild(QStringLiteral("UndoInChild.AFifoAtAStoreFilesNameHoldsNothing"));
    EXPECT_TRUE(run.finished) << "still ran at the ceiling: it hangs";
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

namespace {

// The disk the undo folder is on: `disk` bytes, `free` free, as the system
// tells it, which it cannot while the folder is missing.
rf::test::ScopedRestore DiskWhileTheFolderIs(qint64 disk, qint64 free)
{
    return rf::test::ScopedReplace(rf::UndoDiskSpace(), [disk, free](const QString &folder, qint64 *d, qint64 *f) {
        if (!QFileInfo(folder).isDir())
            return false;
        *d = disk;
        *f = free;
        return true;
    });
}

}  // namespace

// What the window says of the disk is what holds: a 900 MB disk 1 % used is
// small, not almost full; a large disk almost full is told so; in each
// language, in its own words.
TEST_F(UndoWindow, TheDiskIsToldSmallOrAlmostFullAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = SaveDiagram(dir, QStringLiteral("dos.qzm"), 2, {});
    struct Case
    {
        const char *language;
        qint64 disk;
        qint64 free;
        const char *text;
    };
    // Spanish first: the window of the next test starts in English again.
    const std::vector<Case> cases = {
        {"español.ini", 900 * kMB, 891 * kMB,
         "El disco temporal es pequeño: solo se pueden deshacer con seguridad los últimos 11 cambios."},
        {"español.ini", 48 * 1024 * kMB, 300 * kMB,
         "El disco temporal está casi lleno: solo se pueden deshacer con seguridad los últimos 11 cambios. "
         "Libere espacio en él para poder deshacer más atrás."},
        {"English.ini", 900 * kMB, 891 * kMB,
         "The temporary disk is small: only the last 11 changes can surely be undone."},
        {"English.ini", 48 * 1024 * kMB, 300 * kMB,
         "The temporary disk is almost full: only the last 11 changes can surely be undone. Free some space on it "
         "to undo further back."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        SetIni("Main", "Language", QString::fromUtf8(c.language));
        const auto disk = SmallDisk(c.disk, c.free);
        form = Started(document);
        ASSERT_EQ(modIdioma::IdiomaActual, QString::fromUtf8(c.language));
        SelectOnly(*form, 0);
        for (int i = 0; i < 3; ++i)
            ArrowRight(*form);
        ASSERT_TRUE(rf::test::WaitFor([&] { return !m_messages->log().isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(Texts(*m_messages), QStringList{QString::fromUtf8(c.text)});
        form.reset();
        m_messages->clear();
    }
}

// The window's undo folder removed while it runs (a cleaner of the
// temporary folder): nothing is told of a full disk or a failed write, the
// folder is made again, and Ctrl+Z undoes every level kept in memory, then
// stops at the first level that only the removed folder held, saying so.
TEST_F(UndoWindow, TheFolderRemovedUnderARunningWindowStillUndoesFromMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto disk = DiskWhileTheFolderIs(48 * 1024 * kMB, 40 * 1024 * kMB);
    form = Started(SaveDiagram(dir, QStringLiteral("tres.qzm"), 3, {2}));
    rf::UndoHistory &h = form->UndoLevels();
    SelectOnly(*form, 0);
    std::vector<float> lefts{form->doc().Box(0).Left};
    const auto arrow = [&] {
        ArrowRight(*form);
        lefts.push_back(form->doc().Box(0).Left);
    };
    for (int i = 0; i < 16; ++i)
        arrow();
    h.Store().Drain();
    ASSERT_TRUE(QDir(h.Folder()).removeRecursively());
    for (int i = 0; i < 4; ++i)
        arrow();
    EXPECT_TRUE(QFileInfo(h.Folder()).isDir());
    EXPECT_TRUE(QFileInfo(h.LevelPath(form->doc().NivelUndo)).isFile());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_messages->log().isEmpty()) << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
    // The 11 changes of the levels in memory undo, one by one.
    const size_t last = lefts.size() - 1;
    for (size_t i = 1; i <= 11; ++i) {
        CtrlZ(*form);
        EXPECT_EQ(form->doc().Box(0).Left, lefts[last - i]) << "Ctrl+Z " << i;
        EXPECT_TRUE(m_messages->log().isEmpty()) << "Ctrl+Z " << i << ": "
                                                 << Texts(*m_messages).join(QLatin1Char('\n')).toStdString();
    }
    // Then the gap: the diagram stays.
    const float at = form->doc().Box(0).Left;
    CtrlZ(*form);
    EXPECT_EQ(form->doc().Box(0).Left, at);
    EXPECT_EQ(Texts(*m_messages), QStringList{modIdioma::LeerMensaje(QStringLiteral("undogap"))});
    form.reset();
}

// Links planted in the window's undo folder (hard links at the next
// levels' names, its store replaced by a link to another folder): the
// files they name keep their bytes and nothing is made beside them; the
// write refused is told once, and Ctrl+Z undoes the levels kept in memory.
TEST_F(UndoWindow, PlantedLinksInTheUndoFolderWriteNothingOutside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto disk = SmallDisk(48 * 1024 * kMB, 40 * 1024 * kMB);
    const QString outside = dir.filePath(QStringLiteral("fuera"));
    ASSERT_TRUE(QDir().mkpath(outside));
    std::map<QString, QByteArray> kept;
    for (int i = 0; i < 4; ++i) {
        const QString path = outside + QStringLiteral("/nota%1.txt").arg(i);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        kept[path] = QByteArray("the user's own note ") + QByteArray::number(i);
        f.write(kept[path]);
    }
    form = Started(SaveDiagram(dir, QStringLiteral("tres.qzm"), 3, {2}));
    rf::UndoHistory &h = form->UndoLevels();
    SelectOnly(*form, 0);
    std::vector<float> lefts{form->doc().Box(0).Left};
    for (int i = 0; i < 3; ++i) {
        ArrowRight(*form);
        lefts.push_back(form->doc().Box(0).Left);
    }
    h.Store().Drain();
    const int next = form->doc().NivelUndo + 1;
    for (int level = next; level < next + 30; ++level) {
        const QString target = std::next(kept.begin(), level % 4)->first;
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(h.LevelPath(level)).constData()), 0);
    }
    const QString store = h.Folder() + QStringLiteral("/store");
    ASSERT_TRUE(QDir().rename(store, store + QStringLiteral("-antes")));
    ASSERT_TRUE(QFile::link(outside, store));
    for (int i = 0; i < 8; ++i) {
        ArrowRight(*form);
        lefts.push_back(form->doc().Box(0).Left);
    }
    h.Store().Drain();
    ASSERT_TRUE(rf::test::WaitFor([&] { return !m_messages->log().isEmpty(); }));
    QCoreApplication::processEvents();
    const QString told = modIdioma::LeerMensaje(QStringLiteral("undofail")).section(QStringLiteral("%1"), 0, 0);
    ASSERT_EQ(m_messages->log().size(), 1);
    EXPECT_TRUE(m_messages->log().first().text.startsWith(told));
    m_messages->clear();
    for (const auto &[path, bytes] : kept) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << path.toStdString();
    }
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(kept.size()));
    const size_t last = lefts.size() - 1;
    for (size_t i = 1; i <= 8; ++i) {
        CtrlZ(*form);
        EXPECT_EQ(form->doc().Box(0).Left, lefts[last - i]) << "Ctrl+Z " << i;
    }
    EXPECT_TRUE(m_messages->log().isEmpty());
    form.reset();
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(kept.size()));
}
