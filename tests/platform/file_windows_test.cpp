// The file windows: the type of each entry in the toolkit's language (the
// program installs the toolkit's translation of its own language), and
// columns as wide as their texts.
#include "platform/file_windows.h"

#include "tests/support/wait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The toolkit's Spanish, installed for the scope as the program does for
// its Spanish language file.
class SpanishToolkit
{
public:
    SpanishToolkit()
    {
        loaded = translator.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (loaded)
            QCoreApplication::installTranslator(&translator);
    }
    ~SpanishToolkit()
    {
        if (loaded)
            QCoreApplication::removeTranslator(&translator);
    }
    QTranslator translator;
    bool loaded = false;
};

struct Folder
{
    QTemporaryDir dir;
    Folder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("imágenes"));
        QFile f(dir.filePath(QStringLiteral("árbol.gif")));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(13 * 1024 + 400, 'x'));
        QFile n(dir.filePath(QStringLiteral("LEEME")));
        if (n.open(QIODevice::WriteOnly))
            n.write("sin extensión");
    }
    QFileInfo Info(const char *name) const { return QFileInfo(dir.filePath(QString::fromUtf8(name))); }
};

} // namespace

TEST(FileWindows, TypesAreNamedInTheToolkitsLanguage)
{
    Folder folder;
    EXPECT_EQ(rf::FileTypeName(folder.Info("imágenes")), QStringLiteral("Folder"));
    EXPECT_EQ(rf::FileTypeName(folder.Info("árbol.gif")), QStringLiteral("GIF File"));
    EXPECT_FALSE(rf::FileTypeName(folder.Info("LEEME")).isEmpty());

    SpanishToolkit es;
    if (!es.loaded)
        GTEST_SKIP() << "the toolkit's Spanish translation is not installed";
    EXPECT_EQ(rf::FileTypeName(folder.Info("imágenes")), QStringLiteral("Carpeta"));
    EXPECT_EQ(rf::FileTypeName(folder.Info("árbol.gif")), QStringLiteral("Archivo GIF"));
}

// The detail view of a narrow window: the size, type and date columns show
// their whole texts, headings included; the name takes what is left.
TEST(FileWindows, ColumnsOfTheDetailViewFitTheirTexts)
{
    Folder folder;
    SpanishToolkit es;
    QFileDialog dialog(nullptr, QStringLiteral("t"), folder.dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    rf::PrepararVentanaArchivos(&dialog);
    dialog.resize(420, 300);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    auto *model = qobject_cast<QFileSystemModel *>(view->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex root = view->rootIndex();
    ASSERT_TRUE(rf::test::WaitFor([&] {
        return model->rowCount(root) == 3 && !model->index(0, 2, root).data().toString().isEmpty();
    }));
    QHeaderView *header = view->header();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        ASSERT_TRUE(rf::test::WaitFor([&] { return header->sectionSize(column) >= header->sectionSizeHint(column); }))
            << heading.toStdString();
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex cell = model->index(row, column, root);
            EXPECT_GE(header->sectionSize(column), view->sizeHintForIndex(cell).width()) << heading.toStdString();
        }
    }
    // The folder's type is the window's own word, in the toolkit's language.
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex name = model->index(row, 0, root);
        if (model->isDir(name)) {
            EXPECT_EQ(model->index(row, 2, root).data().toString(), rf::FileTypeName(model->fileInfo(name)));
        }
    }
}

// The places on the left show their whole names.
TEST(FileWindows, PlacesAreAsWideAsTheirNames)
{
    Folder folder;
    QFileDialog dialog(nullptr, QStringLiteral("t"), folder.dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    rf::PrepararVentanaArchivos(&dialog);
    dialog.resize(420, 300);
    dialog.show();
    auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    ASSERT_GT(places->model()->rowCount(), 0);
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
}

namespace {

// The room a combo box gives its text, and whether `text` fits in it.
bool FitsIn(QComboBox &box, const QString &text)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    return box.fontMetrics().horizontalAdvance(text) <= field.width();
}

}  // namespace

// The "Files of type" box shows each of its lines whole: a list of types
// with one line far too wide for it (every picture type at once) names the
// types alone, the chosen one still chosen and still choosing the files;
// short lines keep their patterns.
TEST(FileWindows, EveryLineOfTheFilesOfTypeBoxShowsWhole)
{
    Folder folder;
    QStringList pictures{QStringLiteral("Supported picture files (*.bmp *.jpg *.jpeg *.gif *.rle *.dib *.ico *.cur *.wmf "
                                        "*.emf *.qzm *.png *.iff *.pcx *.pcd *.pgm *.ppm *.ras *.psd *.tif *.tiff *.tga "
                                        "*.mng *.jng *.pbm *.xbm *.xpm *.dds *.cut *.lbm)"),
                         QStringLiteral("GIF - Graphics Interchange Format (*.gif)"),
                         QStringLiteral("WMF - Windows Metafile vector pictures (*.wmf)")};
    struct Case
    {
        QStringList filters;
        int chosen;
        QStringList shown;
    } cases[] = {
        {pictures, 1,
         {QStringLiteral("Supported picture files"), QStringLiteral("GIF - Graphics Interchange Format"),
          QStringLiteral("WMF - Windows Metafile vector pictures")}},
        {{QStringLiteral("PDF (*.pdf)")}, 0, {QStringLiteral("PDF (*.pdf)")}},
        {{QStringLiteral("All Files (*)")}, 0, {QStringLiteral("All Files (*)")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filters.first().toStdString());
        QFileDialog dialog(nullptr, QStringLiteral("t"), folder.dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setNameFilters(c.filters);
        dialog.selectNameFilter(c.filters[c.chosen]);
        rf::PrepararVentanaArchivos(&dialog);
        dialog.resize(560, 400);
        dialog.show();
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) {
            shown << types->itemText(i);
            EXPECT_TRUE(FitsIn(*types, types->itemText(i))) << types->itemText(i).toStdString();
        }
        EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), c.shown.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(types->currentIndex(), c.chosen);
        // The chosen type's patterns choose the files.
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        auto *model = qobject_cast<QFileSystemModel *>(view->model());
        ASSERT_NE(model, nullptr);
        const QString chosen = c.filters[c.chosen];
        const QString patterns = chosen.mid(chosen.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
        EXPECT_EQ(model->nameFilters(), patterns.split(QLatin1Char(' ')));
    }
    // The first line in full would not have fitted: the case is real.
    QFileDialog wide(nullptr, QStringLiteral("t"), folder.dir.path());
    wide.setOption(QFileDialog::DontUseNativeDialog, true);
    wide.setNameFilters(pictures);
    wide.resize(560, 400);
    wide.show();
    auto *types = wide.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_FALSE(FitsIn(*types, pictures.first()));
}
