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

#include <functional>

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
    // For WriteFailure::NotRegular: the target is a link that leads nowhere
    // (IsDanglingLink), not a device, a pipe or a folder.
    bool danglingLink = false;
};

// Writes `size` bytes at `data` to `path`; false, with the reason in *error,
// when the file could not be written.
bool WriteWholeFile(const QString &path, const char *data, qint64 size, WriteError *error = nullptr);
inline bool WriteWholeFile(const QString &path, const QByteArray &bytes, WriteError *error = nullptr)
{
    return WriteWholeFile(path, bytes.constData(), bytes.size(), error);
}

// The same for a file the program names itself beside another (a picture
// beside a web page): a symbolic link standing at `path` is never written
// through, the link itself gives way to the new regular file (the caller
// has asked the user first). A device, a FIFO, a socket or a folder is
// refused as WriteWholeFile refuses it.
bool WriteWholeFileInPlaceOfLink(const QString &path, const QByteArray &bytes, WriteError *error = nullptr);

// Whether `path` itself is a symbolic link (not followed).
bool IsSymbolicLink(const QString &path);
// Whether `path` is a symbolic link that leads nowhere: what it names does
// not exist (or the links go round in a loop).
bool IsDanglingLink(const QString &path);

// Makes a new empty regular file of a name of its own (".write-" and
// random letters) in the folder of `path`, with the permissions a new file
// of the user gets; returns its open descriptor and its name in *name, or
// -1 with errno set. For a writer that puts a file in the place of `path`
// by renaming this one.
int NewFileBeside(const QString &path, QByteArray *name);

// The same without flushing to the disk first: for scratch files in a
// private folder (undo snapshots) that need not survive a power cut, and
// are written far too often to wait for the disk each time. The bytes still
// go to a temporary file that takes the place of `path`, so a reader never
// sees half a file; the old file is removed just before (should that last
// step fail, the name is left free rather than holding the old bytes).
bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, WriteError *error = nullptr);
// The same for a file written piece by piece: `fill` writes every byte to
// the open temporary file it is given (WriteToDescriptor) and returns false
// when it could not, errno then telling why (0: a failure of the caller's
// own, which it words itself). The temporary file is then removed and a
// file at `path` left as it was.
bool WriteWholeFileUnsynced(const QString &path, const std::function<bool(int fd)> &fill,
                            WriteError *error = nullptr);

// Removes the temporary files a whole-file write of `path` left beside the
// file when its process ended in the middle (killed, or the machine went
// down): regular files of this user named exactly as the writer names them,
// the file's name, a dot and six letters ("plan.qzm.NOrDsv"). Nothing is
// removed while a write of any running instance is under way in that folder
// (each write holds the folder, shared, until its file has taken the
// target's place), nor a file someone holds locked; nothing else is ever
// touched. WriteWholeFile does it before each write; the program does it at
// start for the files it keeps. Returns the number removed.
int RemoveLeftoverTemporaries(const QString &path);

// Gives the file at `from` the name `to` only when no file has that name:
// nothing is ever replaced, even when another process takes the name at the
// same moment (one rename that cannot replace; where the file system has
// none, a second name made with link() and the first removed). 0 when
// moved; EEXIST when `to` is taken; another error number otherwise.
int RenameNoReplace(const QString &from, const QString &to);

// Writes all `size` bytes at `data` to the open descriptor `fd`, going on
// after an interrupted or partial write; false when the system refuses one
// (errno then tells why).
bool WriteToDescriptor(int fd, const char *data, qint64 size);
inline bool WriteToDescriptor(int fd, const QByteArray &bytes)
{
    return WriteToDescriptor(fd, bytes.constData(), bytes.size());
}

} // namespace rf
