#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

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

bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, WriteError *error)
{
    if (Refused(path, error))
        return false;
    QTemporaryFile f(QFileInfo(path).absolutePath() + QStringLiteral("/.write-XXXXXX"));
    f.setAutoRemove(true);
    if (!f.open() || f.write(bytes) != bytes.size() || !f.flush())
        return Failed(error, f.errorString());
    f.close();
    // The old file goes first: a rename over an existing file makes the
    // file system write the new one out to the disk at once (its guard
    // for files replaced by rename), the very wait these scratch files do
    // without. A reader still never sees half a file.
    const QByteArray target = QFile::encodeName(path);
    ::unlink(target.constData());
    if (std::rename(QFile::encodeName(f.fileName()).constData(), target.constData()) != 0)
        return Failed(error, QStringLiteral("The file could not be renamed to %1.").arg(path));
    f.setAutoRemove(false);
    if (error)
        *error = {};
    return true;
}

} // namespace rf
