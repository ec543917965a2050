// The program's private temporary folder swapped for a link to a folder of
// the user's own while a window runs: before a held key, in the middle of
// one, and before the window ends. Nothing in that folder is written,
// changed or removed; the failed writes are told once, and Ctrl+Z undoes
// every level from memory.
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "docfile/undo.h"
#include "docfile/undo_writer.h"
#include "model/idioma.h"
#include "platform/paths.h"
#include "tests/app/form_fixture.h"
#include "tests/support/own_folder.h"
#include "tests/support/scoped_global.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

// The private folder moved aside and a link to `target` put at its name,
// until this goes: then the link goes and the folder gets its name back.
class SwappedForLink
{
public:
    explicit SwappedForLink(const QString &target)
        : m_name(rf::Paths::instanceTempFolder()), m_aside(m_name + QStringLiteral("-aparte"))
    {
        m_done = !m_name.isEmpty() && QDir().rename(m_name, m_aside) && QFile::link(target, m_name);
    }
    ~SwappedForLink()
    {
        if (QFileInfo(m_name).isSymLink())
            QFile::remove(m_name);
        QDir().rename(m_aside, m_name);
    }
    bool done() const { return m_done; }

private:
    QString m_name;
    QString m_aside;
    bool m_done = false;
};

class PrivateFolderWindow : public FormFixture
{
protected:
    void TearDown() override
    {
        form.reset();
        FormFixture::TearDown();
    }

    // One press of the right arrow as a held key sends it (after the first,
    // each press says it repeats).
    void HeldRight(bool repeat)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(form->cont(), &press);
        QCoreApplication::processEvents();
        lefts.push_back(form->doc().Box(0).Left);
    }
    void ReleaseRight()
    {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), false);
        QCoreApplication::sendEvent(form->cont(), &release);
        QCoreApplication::processEvents();
    }
    void CtrlZ()
    {
        const QKeyCombination k = form->MenuItem(QStringLiteral("mDeshacer"))->shortcut()[0];
        QTest::keyClick(form.get(), k.key(), k.keyboardModifiers());
        QCoreApplication::processEvents();
    }
    QStringList Texts() const
    {
        QStringList out;
        for (const auto &r : m_messages->log())
            out << r.text;
        return out;
    }

    std::unique_ptr<Form1> form;
    std::vector<float> lefts;
};

} // namespace

// The folder becomes a link before a held key starts, or after its fourth
// press; the window ends while the link stands.
TEST_F(PrivateFolderWindow, ALinkInPlaceOfTheProgramsFolderIsNeverWrittenThroughAndUndoGoesOnFromMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A disk of ample room wherever the folder is: the test does not hang
    // on the machine's own disk.
    const auto disk = rf::test::ScopedReplace(rf::UndoDiskSpace(), [](const QString &, qint64 *d, qint64 *f) {
        *d = 48LL << 30;
        *f = 40LL << 30;
        return true;
    });
    const QString diagram = dir.filePath(QStringLiteral("tres.qzm"));
    {
        rf::Document d;
        d.ResetDefault();
        d.AddBoxFromBox0();
        d.MutableBox(0).Caption = QStringLiteral("caja");
        d.MutableBox(0).Left = 600;
        d.MutableBox(1).Left = 4000;
        ASSERT_TRUE(rf::GuardarEsquema(d, diagram, false, {}));
    }
    struct Case
    {
        const char *what;
        int swapAfter;  // presses of the held key before the swap
    };
    for (const Case c : {Case{"before the held key", 0}, Case{"during the held key", 4}}) {
        SCOPED_TRACE(c.what);
        m_messages->clear();
        lefts.clear();
        form = Started(diagram);
        rf::UndoHistory &h = form->UndoLevels();
        form->doc().QuitarSele();
        form->doc().SetBoxValue(0, rf::BoxProp::BorderStyle, 1);
        lefts.push_back(form->doc().Box(0).Left);
        // Levels written in the folder before anything happens to it.
        for (int i = 0; i < 2; ++i) {
            HeldRight(false);
            ReleaseRight();
        }
        h.Store().Drain();
        ASSERT_TRUE(QFileInfo(h.LevelPath(form->doc().NivelUndo)).isFile());
        const QString own = dir.filePath(QStringLiteral("mia-%1").arg(c.swapAfter));
        rf::test::FillOwnFolder(own, QFileInfo(h.Folder()).fileName());
        const auto before = rf::test::FolderContents(own);

        std::unique_ptr<SwappedForLink> swapped;
        const auto swap = [&] {
            swapped = std::make_unique<SwappedForLink>(own);
            ASSERT_TRUE(swapped->done());
        };
        if (c.swapAfter == 0)
            swap();
        for (int i = 0; i < 9; ++i) {
            if (i == c.swapAfter && !swapped) {
                // The work of the presses before is done: the swap comes
                // between two presses, not in the middle of one's writing.
                h.Store().Drain();
                swap();
            }
            HeldRight(i > 0);
        }
        ReleaseRight();
        h.Store().Drain();
        EXPECT_EQ(rf::test::FolderContents(own), before);
        // The levels that could not be written are told once.
        ASSERT_TRUE(rf::test::WaitFor([&] { return !m_messages->log().isEmpty(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(m_messages->log().size(), 1) << Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_messages->log().first().text.startsWith(
            modIdioma::LeerMensaje(QStringLiteral("undofail")).section(QStringLiteral("%1"), 0, 0)));
        m_messages->clear();
        // Every level undoes from memory, back to the diagram as opened.
        const size_t last = lefts.size() - 1;
        for (size_t i = 1; i <= last; ++i) {
            CtrlZ();
            EXPECT_EQ(form->doc().Box(0).Left, lefts[last - i]) << "Ctrl+Z " << i;
        }
        EXPECT_TRUE(m_messages->log().isEmpty()) << Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rf::test::FolderContents(own), before);
        // The window ends while the link stands: its folder goes through
        // what the program opened, the user's folder stays as it was.
        form.reset();
        EXPECT_EQ(rf::test::FolderContents(own), before);
        swapped.reset();
        // With the folder back at its name, a new window keeps its levels there.
        form = Started(diagram);
        form->doc().QuitarSele();
        form->doc().SetBoxValue(0, rf::BoxProp::BorderStyle, 1);
        HeldRight(false);
        ReleaseRight();
        EXPECT_TRUE(QFileInfo(form->UndoLevels().LevelPath(form->doc().NivelUndo)).isFile());
        form.reset();
        EXPECT_EQ(rf::test::FolderContents(own), before);
        m_messages->clear();
    }
}
