// The submenu "Reabrir" of the main window as a user meets it: four items
// always, blank and inert while empty; only documents opened through the
// open window enter it (a save does not); an entry with a preview shows its
// 120 x 90 picture, and the submenu is never narrower than its items.
#include "form_fixture.h"

#include "app/ventanas.h"
#include "controls/picture_list_box.h"
#include "docfile/recent_files.h"
#include "windows/open_dialog.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

namespace {

class Reopen : public StartedFormFixture
{
protected:
    rf::Document &doc() { return form->doc(); }
    QMenu *Reabrir() const
    {
        QAction *a = form->MenuItem(QStringLiteral("mReabrir"));
        return a ? a->menu() : nullptr;
    }
    QList<QAction *> Items() const
    {
        QList<QAction *> items;
        for (int i = 0; i < 4; ++i)
            items << form->MenuItem(QStringLiteral("mRa(%1)").arg(i));
        return items;
    }
    // Every item of the submenu is shown and fits inside the submenu.
    void ExpectFourItemsThatFit()
    {
        QMenu *menu = Reabrir();
        ASSERT_NE(menu, nullptr);
        menu->ensurePolished();
        menu->adjustSize();
        int visible = 0;
        for (QAction *a : menu->actions()) {
            if (!a->isVisible())
                continue;
            ++visible;
            const QRect r = menu->actionGeometry(a);
            EXPECT_LE(r.right(), menu->width() - 1) << a->objectName().toStdString();
            EXPECT_GT(r.height(), 0) << a->objectName().toStdString();
        }
        EXPECT_EQ(visible, 4);
    }
    // Opens the document through the open window, as "Abrir" does.
    void OpenThroughTheOpenWindow(const QString &folder, const QString &name)
    {
        doc().UltimaRuta = folder;
        form->MenuItem(QStringLiteral("mAbrir"))->trigger();
        auto *op = qobject_cast<rf::OpenDialog *>(rf::Ventanas::Find(QStringLiteral("op")));
        ASSERT_NE(op, nullptr);
        int index = -1;
        for (int i = 0; i <= op->files()->ListCount(); ++i)
            if (op->files()->list(i) == name)
                index = i;
        ASSERT_GE(index, 0);
        op->files()->setSelected(index);
        EXPECT_TRUE(op->image1_Click());
    }
};

} // namespace

TEST_F(Reopen, OnlyDocumentsOpenedThroughTheOpenWindowEnterAndEachShowsItsPreview)
{
    // A new installation: four blank items that open nothing.
    const QList<QAction *> items = Items();
    for (QAction *a : items) {
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isVisible());
        EXPECT_TRUE(a->text().isEmpty());
        EXPECT_TRUE(a->icon().isNull());
        a->trigger();
    }
    EXPECT_TRUE(doc().NombreActual.isEmpty());
    EXPECT_TRUE(m_messages->log().isEmpty());
    ExpectFourItemsThatFit();

    // Saving does not enter the document.
    QTemporaryDir docs;
    const QString path = QDir::cleanPath(docs.filePath(QStringLiteral("lección.qzm")));
    form->GuardarEsquema(path, true);
    ASSERT_TRUE(QFileInfo::exists(path));
    for (const rf::RecentFileEntry &e : rf::LeerRecientes())
        EXPECT_TRUE(e.path.isEmpty());
    for (QAction *a : items)
        EXPECT_TRUE(a->text().isEmpty() && a->icon().isNull());

    // Opening it through the open window does: without a preview picture
    // the item reads the file name, the other items stay blank.
    OpenThroughTheOpenWindow(docs.path(), QStringLiteral("lección.qzm"));
    EXPECT_EQ(rf::LeerRecientes().value(0).path, path);
    EXPECT_EQ(items[0]->property("Tag").toString(), path);
    EXPECT_EQ(items[0]->text(), QStringLiteral("lección.qzm"));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(items[i]->text().isEmpty() && items[i]->icon().isNull());
    ExpectFourItemsThatFit();

    // With a preview picture (made by name, as a plug-in may), the entry
    // opened next shows it at 120 x 90 and the submenu is as wide as it.
    form->GenerarMiniatura(path, false);
    ASSERT_TRUE(QFileInfo::exists(form->GenerarMiniatura(path, true)));
    OpenThroughTheOpenWindow(docs.path(), QStringLiteral("lección.qzm"));
    EXPECT_TRUE(items[0]->text().isEmpty());
    ASSERT_FALSE(items[0]->icon().isNull());
    EXPECT_EQ(items[0]->icon().pixmap(QSize(200, 200)).size(), QSize(120, 90));
    EXPECT_EQ(items[1]->text(), QStringLiteral("lección.qzm"));
    ExpectFourItemsThatFit();
    Reabrir()->adjustSize();
    EXPECT_GE(Reabrir()->actionGeometry(items[0]).height(), 90);
    EXPECT_GE(Reabrir()->width(), 120);

    // Saving again, opening from the item itself and from the command line
    // change nothing in the list; the item opens its document.
    form->NuevoEsquema();
    form->GuardarEsquema(QDir::cleanPath(docs.filePath(QStringLiteral("otra.qzm"))), true);
    items[0]->trigger();
    EXPECT_EQ(doc().NombreActual, path);
    form->CargarEsquema(QDir::cleanPath(docs.filePath(QStringLiteral("otra.qzm"))), 0);
    const QList<rf::RecentFileEntry> after = rf::LeerRecientes();
    EXPECT_EQ(after.value(0).path, path);
    EXPECT_EQ(after.value(1).path, path);
    for (int i = 2; i < after.size(); ++i)
        EXPECT_TRUE(after[i].path.isEmpty()) << i;
    EXPECT_TRUE(m_messages->log().isEmpty()) << m_messages->log().value(0).text.toStdString();
}
