#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace rf {

namespace {

struct RefusalState
{
    std::mutex lock;
    RefusalText text;
};

// Made on first use, so a provider set while other files' statics are
// being made is kept.
RefusalState &Refusal()
{
    static RefusalState s;
    return s;
}

bool Refused(const QString &path, QString *error)
{
    if (CheckWriteTarget(path) != WriteTarget::NotRegular)
        return false;
    if (error)
        *error = NotRegularFileText();
    return true;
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

RefusalText SetNotRegularFileText(RefusalText reason)
{
    RefusalState &s = Refusal();
    std::lock_guard<std::mutex> guard(s.lock);
    std::swap(s.text, reason);
    return reason;
}

QString NotRegularFileText()
{
    RefusalText reason;
    {
        RefusalState &s = Refusal();
        std::lock_guard<std::mutex> guard(s.lock);
        reason = s.text;
    }
    QString text = reason ? reason() : QString();
    if (text.isEmpty())
        text = QStringLiteral("It is not a regular file; it was left as it is.");
    return text;
}

bool WriteWholeFile(const QString &path, const char *data, qint64 size, QString *error)
{
    if (Refused(path, error))
        return false;
    QSaveFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(data, size) == size && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, QString *error)
{
    if (Refused(path, error))
        return false;
    QTemporaryFile f(QFileInfo(path).absolutePath() + QStringLiteral("/.write-XXXXXX"));
    f.setAutoRemove(true);
    if (!f.open() || f.write(bytes) != bytes.size() || !f.flush()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.close();
    // The old file goes first: a rename over an existing file makes the
    // file system write the new one out to the disk at once (its guard
    // for files replaced by rename), the very wait these scratch files do
    // without. A reader still never sees half a file.
    const QByteArray target = QFile::encodeName(path);
    ::unlink(target.constData());
    if (std::rename(QFile::encodeName(f.fileName()).constData(), target.constData()) != 0) {
        if (error)
            *error = QStringLiteral("The file could not be renamed to %1.").arg(path);
        return false;
    }
    f.setAutoRemove(false);
    return true;
}

} // namespace rf
