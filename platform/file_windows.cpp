#include "platform/file_windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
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

// The width a combo box needs to show `text` whole.
int WidthFor(const QComboBox &box, const QString &text)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    option.currentText = text;
    const QSize content(box.fontMetrics().horizontalAdvance(text), box.fontMetrics().height());
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, &box).width();
}

// Whether the box shows every one of its lines whole.
bool ShowsEveryLineWhole(const QComboBox &box)
{
    for (int i = 0; i < box.count(); ++i)
        if (WidthFor(box, box.itemText(i)) > box.width())
            return false;
    return true;
}

// The "Files of type" box of a file window shows each line whole. A type
// whose patterns make its line wider than the box (all the picture types
// at once, some thirty patterns) would be cut off in it: the types are then
// shown by their names alone, the patterns still choosing the files. Looked
// at as the window shows, once its layout has given the box its width.
class WholeTypeLines final : public QObject
{
public:
    explicit WholeTypeLines(QFileDialog *dialog) : QObject(dialog)
    {
        setObjectName(QStringLiteral("WholeTypeLines"));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                Fit(*dialog);
        return false;
    }

private:
    static void Fit(QFileDialog &dialog)
    {
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (!types || dialog.testOption(QFileDialog::HideNameFilterDetails) || ShowsEveryLineWhole(*types))
            return;
        // Setting the option fills the box anew, from its first type.
        const QString chosen = dialog.selectedNameFilter();
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.selectNameFilter(chosen);
    }
};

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
    if (!dialog->findChild<QObject *>(QStringLiteral("WholeTypeLines"), Qt::FindDirectChildrenOnly))
        dialog->installEventFilter(new WholeTypeLines(dialog));
}

} // namespace rf
