#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rf {

namespace {

bool Refused(const QString &path, WriteError *error)
{
    if (CheckWriteTarget(path) != WriteTarget::NotRegular)
        return false;
    if (error)
        *error = {WriteFailure::NotRegular, QString()};
    return true;
}

// The system's own words for an error number.
QString SystemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool Failed(WriteError *error, const QString &systemText)
{
    if (error)
        *error = {WriteFailure::System, systemText};
    return false;
}

} // namespace

WriteTarget CheckWriteTarget(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // stat follows links: a link to a regular file is that file.
    if (::stat(native.constData(), &st) == 0)
        return S_ISREG(st.st_mode) ? WriteTarget::Regular : WriteTarget::NotRegular;
    // The name exists but leads nowhere (a dangling or looping link): what
    // it would make is not the user's choice.
    if (::lstat(native.constData(), &st) == 0)
        return WriteTarget::NotRegular;
    // Missing, or the folder cannot be searched: the write itself tells.
    return WriteTarget::New;
}

bool WriteWholeFile(const QString &path, const char *data, qint64 size, WriteError *error)
{
    if (Refused(path, error))
        return false;
    QSaveFile f(path);
    if (!(f.open(QIODevice::WriteOnly) && f.write(data, size) == size && f.commit()))
        return Failed(error, f.errorString());
    if (error)
        *error = {};
    return true;
}

bool WriteToDescriptor(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, WriteError *error)
{
    if (Refused(path, error))
        return false;
    // The temporary file beside the target is named and made in one step
    // (mode 0600, as a temporary file is).
    QByteArray temp = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.write-XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(error, SystemText(errno));
    const bool written = WriteToDescriptor(fd, bytes);
    // The first failure is the one told: the write's, else the close's.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int why = written ? errno : writeError;
        ::unlink(temp.constData());
        return Failed(error, SystemText(why));
    }
    // The old file goes first: a rename over an existing file makes the
    // file system write the new one out to the disk at once (its guard
    // for files replaced by rename), the very wait these scratch files do
    // without. A reader still never sees half a file.
    const QByteArray target = QFile::encodeName(path);
    ::unlink(target.constData());
    if (std::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return Failed(error, QStringLiteral("The file could not be renamed to %1.").arg(path));
    }
    if (error)
        *error = {};
    return true;
}

} // namespace rf
