// The save window `sv`: Tipo and extension, names from the list, the
// overwrite question, the writers it dispatches to, and that an old file is
// never lost before a new one is complete.
#include "windows/save_dialog.h"

#include "model/idioma.h"
#include "tests/docfile/docfile_test_util.h"
#include "tests/support/flatten_hooks.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace rf {
namespace {

using test::FakeWindow;
using test::FileBytes;
using test::Messages;
using test::WriteBytes;

struct SaveFixture : ::testing::Test
{
    QTemporaryDir folder;
    Document doc;
    FakeWindow win{doc};
    // The window's flattening host outlives the dialogs it serves.
    FlattenHooks flatten = win.Flatten();
    // The help topics asked for.
    struct Help : rf::SaveHost
    {
        QStringList topics;
        void Ayuda(const QString &Tema, bool) override { topics << Tema; }
    } help;
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        doc.ResetDefault();
        doc.MutableBox(0).Caption = QStringLiteral("raíz");
        doc.UltimaRuta = folder.path();
    }
    QString In(const QString &name) const { return folder.filePath(name); }
    // A dialog with the writers the program has now.
    std::unique_ptr<SaveDialog> Dialog(int tipo)
    {
        auto sv = std::make_unique<SaveDialog>(doc, help);
        sv->SetWriter(0, DocumentWriter(doc, win.Thumb()));
        sv->SetWriter(2, BitmapWriter(doc, flatten));
        sv->setTipo(tipo);
        sv->show();
        return sv;
    }
};

// Guards: the help button did nothing unless its owner had set a handler.
TEST_F(SaveFixture, HelpButtonAsksTheOwnerForItsTopic)
{
    SaveDialog sv(doc, help);
    sv.hp1_Click();
    EXPECT_EQ(help.topics, QStringList{QStringLiteral("sv1")});
}

TEST_F(SaveFixture, TipoChoosesTheExtension)
{
    SaveDialog sv(doc, help);
    EXPECT_EQ(sv.objectName(), QStringLiteral("sv"));
    EXPECT_EQ(sv.ext()->text(), QStringLiteral(".qzm"));
    const struct
    {
        int tipo;
        const char *ext;
    } table[] = {{0, ".qzm"}, {1, ".html"}, {2, ".bmp"}, {3, ".gif"}, {5, ".jpg"}, {6, ".pdf"}};
    for (const auto &row : table) {
        sv.setTipo(row.tipo);
        EXPECT_EQ(sv.Tipo(), row.tipo);
        EXPECT_EQ(sv.GetExt(), QString::fromLatin1(row.ext));
        EXPECT_EQ(sv.GetExt(99), QString::fromLatin1(row.ext));  // the argument is not used
        EXPECT_EQ(sv.ext()->text(), QString::fromLatin1(row.ext));
    }
    // Values outside the table leave the label; their extension is ".".
    for (int other : {4, 7, -1}) {
        sv.setTipo(6);
        sv.setTipo(other);
        EXPECT_EQ(sv.GetExt(), QStringLiteral("."));
        EXPECT_EQ(sv.ext()->text(), QStringLiteral(".pdf"));
    }
}

TEST_F(SaveFixture, FolderListAndNamesTakenFromIt)
{
    WriteBytes(In(QStringLiteral("informe.html")), "x");
    WriteBytes(In(QStringLiteral("b.qzm")), "x");
    WriteBytes(In(QStringLiteral("a.b.qzm")), "x");
    WriteBytes(In(QStringLiteral("ab")), "x");
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    SaveDialog sv(doc, help);
    ASSERT_EQ(sv.Dir1()->path(), QDir::cleanPath(folder.path()));
    QStringList listed;
    for (int i = 0; i < sv.File1()->count(); ++i)
        listed << sv.File1()->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"a.b.qzm", "ab", "b.qzm", "informe.html"}));

    // A clicked name is cut at its last dot, whatever the length of the
    // extension. (Removing the last four characters, as for a three-letter
    // extension, would give "informe." and then "informe..html".)
    const struct
    {
        const char *clicked;
        const char *name;
    } names[] = {{"informe.html", "informe"}, {"a.b.qzm", "a.b"}, {"ab", "ab"},   {"x.y", "x"},
                 {"foto.jpeg", "foto"},       {"plan.qzm", "plan"}, {".perfil", ".perfil"}};
    for (const auto &n : names) {
        sv.File1_Click(QString::fromLatin1(n.clicked));
        EXPECT_EQ(sv.Text1()->text(), QString::fromLatin1(n.name)) << n.clicked;
    }
    // Clicked in the list for a web page, the name saves as the same file.
    sv.setTipo(1);
    const QList<QListWidgetItem *> informe = sv.File1()->findItems(QStringLiteral("informe.html"), Qt::MatchExactly);
    ASSERT_EQ(informe.size(), 1);
    emit sv.File1()->itemClicked(informe.first());
    EXPECT_EQ(sv.Text1()->text(), QStringLiteral("informe"));
    EXPECT_EQ(sv.TargetPath(), In(QStringLiteral("informe.html")));
    sv.setTipo(0);

    EXPECT_EQ(AddSeparator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(AddSeparator(QStringLiteral("/docs")), QStringLiteral("/docs/"));
    sv.Dir1()->setPath(QStringLiteral("/"));
    sv.Text1()->setText(QStringLiteral("plan"));
    EXPECT_EQ(sv.TargetPath(), QStringLiteral("/plan.qzm"));
    // A name typed as an absolute path is taken as it is, whatever folder
    // the tree shows.
    sv.Dir1()->setPath(folder.path());
    const QString typed = In(QStringLiteral("sub")) + QStringLiteral("/otro");
    sv.Text1()->setText(typed);
    EXPECT_EQ(sv.TargetPath(), typed + QStringLiteral(".qzm"));
    sv.Text1()->setText(QStringLiteral("sub/otro"));
    EXPECT_EQ(sv.TargetPath(), In(QStringLiteral("sub/otro.qzm")));
}

TEST_F(SaveFixture, TheFolderTreeOpensAtTheCurrentFolder)
{
    QDir(folder.path()).mkpath(QStringLiteral("a/b"));
    SaveDialog sv(doc, help);
    const QString deep = In(QStringLiteral("a/b"));
    ASSERT_TRUE(sv.Dir1()->setPath(deep));
    auto *model = qobject_cast<QFileSystemModel *>(sv.Dir1()->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex at = model->index(deep);
    ASSERT_TRUE(at.isValid());
    EXPECT_EQ(sv.Dir1()->currentIndex(), at);
    // Every folder above it is open, so the current one shows in the tree.
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent())
        EXPECT_TRUE(sv.Dir1()->isExpanded(p)) << model->filePath(p).toStdString();
}

// Guards: the tree selected the folder but stayed scrolled at "/" while the
// model read the folders in the background.
TEST_F(SaveFixture, TheFolderTreeScrollsTheCurrentFolderIntoView)
{
    QDir(folder.path()).mkpath(QStringLiteral("a/b/c/d"));
    FolderView tree;
    tree.resize(200, 90);
    const QString deep = In(QStringLiteral("a/b/c/d"));
    ASSERT_TRUE(tree.setPath(deep));
    tree.show();
    const auto inView = [&] {
        const QModelIndex at = tree.currentIndex();
        return at.isValid() && tree.viewport()->rect().contains(tree.visualRect(at));
    };
    EXPECT_TRUE(rf::test::WaitFor(inView));
    EXPECT_GT(tree.verticalScrollBar()->value(), 0);
}

TEST_F(SaveFixture, SavesTheDocumentWithItsThumbnail)
{
    Messages msgs;
    auto sv = Dialog(0);
    sv->Text1()->setText(QStringLiteral("plan"));
    EXPECT_TRUE(sv->image1_Click());
    EXPECT_EQ(sv->result(), QDialog::Accepted);
    EXPECT_FALSE(sv->isVisible());
    EXPECT_EQ(msgs.count(), 0);
    const QString path = In(QStringLiteral("plan.qzm"));
    EXPECT_TRUE(IsBinary(path));
    EXPECT_FALSE(GetStdThumbnail(path).isNull());
    Document back;
    back.ResetDefault();
    ASSERT_EQ(LeerEsquema(path, back, &back), LoadResult::Loaded);
    EXPECT_EQ(back.Box(0).Caption, QStringLiteral("raíz"));
    EXPECT_EQ(doc.UltimaRuta, QDir::cleanPath(folder.path()));
    // Saving changes neither the current document name nor anything else.
    EXPECT_TRUE(doc.NombreActual.isEmpty());
}

TEST_F(SaveFixture, OverwriteQuestionNoKeepsFileAndDialog)
{
    const QString path = In(QStringLiteral("plan.qzm"));
    WriteBytes(path, "old contents");
    Messages msgs;
    msgs.script->answerMessage(AnswerNo);
    auto sv = Dialog(0);
    doc.UltimaRuta.clear();
    sv->Text1()->setText(QStringLiteral("plan"));
    EXPECT_FALSE(sv->image1_Click());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(6) + QStringLiteral(" \"plan\" ") + modIdioma::LeerMensaje(35));
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("already exists")));
    EXPECT_EQ(msgs.lastTitle(), modIdioma::LeerMensaje(QStringLiteral("c11")));
    EXPECT_EQ(msgs.lastStyle(), MsgYesNo | MsgExclamation);
    EXPECT_EQ(FileBytes(path), QByteArray("old contents"));
    EXPECT_TRUE(sv->isVisible());
    EXPECT_EQ(sv->Text1()->text(), QStringLiteral("plan"));
    // The folder is remembered even after No.
    EXPECT_EQ(doc.UltimaRuta, QDir::cleanPath(folder.path()));
}

TEST_F(SaveFixture, OverwriteYesReplacesTheFile)
{
    const QString path = In(QStringLiteral("plan.qzm"));
    WriteBytes(path, "old contents");
    Messages msgs;
    msgs.script->answerMessage(AnswerYes);
    auto sv = Dialog(0);
    sv->File1_DblClick(QStringLiteral("plan.qzm"));  // the click step, then the save step
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(sv->result(), QDialog::Accepted);
    EXPECT_TRUE(IsBinary(path));
}

TEST_F(SaveFixture, YesThenCancelledOptionsWindowLeavesTheOldFile)
{
    const QString path = In(QStringLiteral("dibujo.gif"));
    WriteBytes(path, "GIF89a old");
    Messages msgs;
    msgs.script->answerMessage(AnswerYes);
    auto sv = Dialog(3);
    QString handed;
    // The GIF options window, cancelled by the user.
    sv->SetWriter(3, [&](const QString &p, QWidget *) {
        handed = p;
        return SaveOutcome::Cancelled;
    });
    sv->Text1()->setText(QStringLiteral("dibujo"));
    EXPECT_TRUE(sv->image1_Click());
    EXPECT_EQ(handed, path);
    EXPECT_EQ(FileBytes(path), QByteArray("GIF89a old"));
    EXPECT_FALSE(sv->isVisible());
}

TEST_F(SaveFixture, FailedWriteAfterYesKeepsTheOldAndTheDialog)
{
    // "plan.qzm" is a folder: the question comes, but nothing can replace it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("plan.qzm")));
    WriteBytes(In(QStringLiteral("plan.qzm/inside.txt")), "kept");
    Messages msgs;
    msgs.script->answerMessage(AnswerYes);
    auto sv = Dialog(0);
    sv->Text1()->setText(QStringLiteral("plan"));
    EXPECT_FALSE(sv->image1_Click());
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_EQ(msgs.lastStyle(), MsgCritical);
    EXPECT_TRUE(msgs.lastText().contains(In(QStringLiteral("plan.qzm"))));
    EXPECT_EQ(FileBytes(In(QStringLiteral("plan.qzm/inside.txt"))), QByteArray("kept"));
    EXPECT_TRUE(sv->isVisible());
}

TEST_F(SaveFixture, EmptyNameIsRefused)
{
    for (const char *name : {"", "   "}) {
        Messages msgs;
        auto sv = Dialog(0);
        sv->Text1()->setText(QString::fromLatin1(name));
        EXPECT_FALSE(sv->image1_Click());
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(QStringLiteral("svnoname")));
        EXPECT_FALSE(msgs.lastText().isEmpty());
        EXPECT_TRUE(sv->isVisible());
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SaveFixture, KindsWithoutWriterAreReportedAsNotAvailable)
{
    for (int tipo : {1, 3, 5, 6}) {
        Messages msgs;
        auto sv = Dialog(tipo);
        sv->Text1()->setText(QStringLiteral("web"));
        EXPECT_TRUE(sv->image1_Click());
        ASSERT_EQ(msgs.count(), 1) << tipo;
        EXPECT_EQ(msgs.lastText(), modIdioma::LeerMensaje(QStringLiteral("svnotavailable")));
        EXPECT_FALSE(msgs.lastText().isEmpty());
        EXPECT_FALSE(sv->isVisible());
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SaveFixture, SavesTheFlattenedPageAsBmp)
{
    doc.SetContSize(3000, 1500);
    Messages msgs;
    auto sv = Dialog(2);
    sv->Text1()->setText(QStringLiteral("página"));
    EXPECT_TRUE(sv->image1_Click());
    EXPECT_EQ(msgs.count(), 0);
    QImageReader reader(In(QStringLiteral("página.bmp")));
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(img.size(), QSize(200, 100));
}

}  // namespace
}  // namespace rf
