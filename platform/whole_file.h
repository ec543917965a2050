#pragma once
// Files the program writes are written whole or not at all: the bytes go
// to a temporary file beside the target, which takes the target's place only
// when every byte is out. A failed write leaves an old file as it was.
#include <QByteArray>
#include <QString>

namespace rf {

// Writes `size` bytes at `data` to `path`; false with the system's reason in
// *error when the file could not be written.
bool WriteWholeFile(const QString &path, const char *data, qint64 size, QString *error = nullptr);
inline bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    return WriteWholeFile(path, bytes.constData(), bytes.size(), error);
}

// The same without flushing to the disk first: for scratch files in a
// private folder (undo snapshots) that need not survive a power cut, and
// are written far too often to wait for the disk each time. The bytes still
// go to a temporary file that is renamed over `path`, so a reader never
// sees half a file.
bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace rf
