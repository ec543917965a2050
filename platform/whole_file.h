#pragma once
// Files the program writes are written whole or not at all: the bytes go
// to a temporary file beside the target, which takes the target's place only
// when every byte is out. A failed write leaves an old file as it was.
//
// Only a regular file (or a symbolic link to one, which counts as the file
// it names) or a name not yet taken is written: a device, a FIFO, a socket,
// a folder or a link that leads nowhere is refused and left as it is.
#include <QByteArray>
#include <QString>

namespace rf {

// How a path stands as the target of a whole-file write.
enum class WriteTarget {
    New,         // nothing of that name (a new file is made)
    Regular,     // a regular file, or a link to one
    NotRegular,  // anything else: never written
};
WriteTarget CheckWriteTarget(const QString &path);

// Why a whole-file write failed. The writer says only what happened; the
// caller that tells the user words it (a refused target in the interface
// language, a failure of the system in the system's own words).
enum class WriteFailure {
    None,        // written
    NotRegular,  // the target is not a regular file (CheckWriteTarget): left as it is
    System,      // the system refused a step; `systemText` tells which
};
struct WriteError
{
    WriteFailure failure = WriteFailure::None;
    QString systemText;  // the system's reason, for WriteFailure::System
};

// Writes `size` bytes at `data` to `path`; false, with the reason in *error,
// when the file could not be written.
bool WriteWholeFile(const QString &path, const char *data, qint64 size, WriteError *error = nullptr);
inline bool WriteWholeFile(const QString &path, const QByteArray &bytes, WriteError *error = nullptr)
{
    return WriteWholeFile(path, bytes.constData(), bytes.size(), error);
}

// The same without flushing to the disk first: for scratch files in a
// private folder (undo snapshots) that need not survive a power cut, and
// are written far too often to wait for the disk each time. The bytes still
// go to a temporary file that takes the place of `path`, so a reader never
// sees half a file; the old file is removed just before (should that last
// step fail, the name is left free rather than holding the old bytes).
bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, WriteError *error = nullptr);

// Writes all `size` bytes at `data` to the open descriptor `fd`, going on
// after an interrupted or partial write; false when the system refuses one
// (errno then tells why).
bool WriteToDescriptor(int fd, const char *data, qint64 size);
inline bool WriteToDescriptor(int fd, const QByteArray &bytes)
{
    return WriteToDescriptor(fd, bytes.constData(), bytes.size());
}

} // namespace rf
