#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

namespace rf {

bool WriteWholeFile(const QString &path, const char *data, qint64 size, QString *error)
{
    QSaveFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(data, size) == size && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, QString *error)
{
    QTemporaryFile f(QFileInfo(path).absolutePath() + QStringLiteral("/.write-XXXXXX"));
    f.setAutoRemove(true);
    if (!f.open() || f.write(bytes) != bytes.size() || !f.flush()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.close();
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("The file could not be renamed to %1.").arg(path);
        return false;
    }
    f.setAutoRemove(false);
    return true;
}

} // namespace rf
