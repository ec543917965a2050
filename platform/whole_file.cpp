#include "platform/whole_file.h"

#include <QSaveFile>

namespace rf {

bool WriteWholeFile(const QString &path, const char *data, qint64 size, QString *error)
{
    QSaveFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(data, size) == size && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

} // namespace rf
