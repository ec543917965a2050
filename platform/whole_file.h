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

} // namespace rf
