// The window's undo levels: a history of its own per window, levels
// recorded by the redraw, failures told after it, Ctrl+Z by real keys.
#include "app/page_widget.h"
#include "docfile/undo.h"
#include "docfile/undo_writer.h"
#include "model/idioma.h"
#include "tests/app/form_fixture.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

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
