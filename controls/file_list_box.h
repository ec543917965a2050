#pragma once
// A file list box: the names (without folder) of the files of one folder
// that match a pattern, sorted by name. It starts with no folder and an
// empty list; setting `Path` or `Pattern` reads the folder again. `ListCount`
// and `List(i)` are the list's own (the list box members of the control
// face).
#include "controls/item_list.h"

#include <QString>

class FileListBox : public rf::ItemList
{
    Q_OBJECT
    Q_PROPERTY(QString Path READ Path WRITE setPath)
    Q_PROPERTY(QString Pattern READ Pattern WRITE setPattern)

public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString Path() const { return m_path; }
    void setPath(const QString &path);
    // One or more patterns separated by ";" ("*.dll", "*.bmp;*.gif");
    // letter case does not matter. "*.*" (the start) lists every file.
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);

    // Reads the folder again.
    Q_INVOKABLE void Refresh();
    // Folder and pattern at once: the folder is read one time.
    void setFolder(const QString &path, const QString &pattern);

private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
};
