#pragma once
// The scanner window's private folder ("qzmtwain-XXXXXX" in the temporary
// folder): made new and held open while the window lives; the scan file is
// written and read through the folder as opened, never through its name,
// and at the end what the folder holds is removed through it too (its name
// goes only while it still leads to it). It holds the lock the program's
// start-up sweep of dead instances' folders looks for.
#include <QByteArray>
#include <QString>

namespace qzmtwain {

class ScanFolder
{
public:
    ScanFolder() = default;
    ~ScanFolder();
    ScanFolder(const ScanFolder &) = delete;
    ScanFolder &operator=(const ScanFolder &) = delete;

    // Makes the folder; false when it could not be made or locked.
    bool Make();
    // The scan file's path (for showing; nothing is opened by it).
    QString ScanPath() const { return m_path; }
    // The scan file becomes `bytes`, whole or not at all.
    bool Write(const QByteArray &bytes);
    // The scan file's bytes; empty when there is none (or it is no regular
    // file of this user, or larger than a picture file may be).
    QByteArray Read() const;

private:
    int m_parent = -1;
    int m_fd = -1;
    int m_lock = -1;
    QByteArray m_name;
    QString m_path;
};

} // namespace qzmtwain
