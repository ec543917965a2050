#include "platform/file_windows.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>

namespace rf {

namespace {

// The file list asks for the types on a thread of its own: the names come
// from the translators alone, which may be read from any thread.
class TypeNames final : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override { return FileTypeName(info); }
};

TypeNames &Provider()
{
    static TypeNames provider;
    return provider;
}

} // namespace

QString FileTypeName(const QFileInfo &info)
{
    // The toolkit names a folder in a context its translations lack, and a
    // file by the desktop's type list, which does not follow the program's
    // language; the file window's own words do.
    if (info.isDir())
        return QCoreApplication::translate("QFileDialog", "Folder");
    const QString suffix = info.suffix();
    if (!suffix.isEmpty())
        return QCoreApplication::translate("QFileDialog", "%1 File").arg(suffix.toUpper());
    return QFileIconProvider().type(info);
}

void PrepararVentanaArchivos(QFileDialog *dialog)
{
    // A window drawn by the desktop has neither; these then change nothing.
    if (!dialog)
        return;
    dialog->setIconProvider(&Provider());
    // The places on the left are as wide as their names.
    if (auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"))) {
        const int need = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 4;
        if (places->minimumWidth() < need)
            places->setMinimumWidth(need);
    }
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        // The name takes the room left; size, type and date are as wide as
        // their longest text, the heading included.
        header->setStretchLastSection(false);
        for (int i = 1; i < header->count(); ++i)
            header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

} // namespace rf
