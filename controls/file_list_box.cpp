/*
 * Fills the list from one folder; each setter stores its value and reads the folder anew through
 * Refresh.
 */
#include "controls/file_list_box.h"

#include <QDir>

FileListBox::FileListBox(QWidget *parent) : rf::ItemList(parent) {}

void FileListBox::setPath(const QString &path)
{
    m_path = path;
    Refresh();
}

void FileListBox::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    Refresh();
}

void FileListBox::setFolder(const QString &path, const QString &pattern)
{
    m_path = path;
    m_pattern = pattern;
    Refresh();
}

void FileListBox::Refresh()
{
    // Emptied first, so an empty path or a folder that does not exist leaves an empty list, not
    // the old names.
    clear();
    if (m_path.isEmpty())
        return;
    QDir dir(m_path);
    if (!dir.exists())
        return;
    QStringList filters;
    for (const QString &p : m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString one = p.trimmed();
        // "*.*" is every file, also one without a dot.
        filters << (one == QLatin1String("*.*") ? QStringLiteral("*") : one);
    }
    // An empty pattern, or one of semicolons only, lists every file.
    if (filters.isEmpty())
        filters << QStringLiteral("*");
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(dir.entryList());
}
