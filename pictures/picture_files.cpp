#include "pictures/picture_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace rf::pictures {

namespace {

constexpr int kKeptFiles = 4;

QHash<QString, Picture> &KeptFiles()
{
    static QHash<QString, Picture> kept;
    return kept;
}

} // namespace

QString FileIdentity(const QString &rawPath)
{
    const QString path = rawPath.trimmed();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    const SizeFilter filter = SizeFilter::Current();
    // The time of the last change of the file's entry as well: a file
    // replaced within the same millisecond by one of the same size still
    // counts as another.
    return QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch())
        .arg(filter.on ? 1 : 0)
        .arg(filter.limitMb);
}

std::optional<Picture> KeptFile(const QString &identity)
{
    const auto kept = KeptFiles().constFind(identity);
    if (kept == KeptFiles().constEnd())
        return std::nullopt;
    return *kept;
}

void KeepFile(const QString &identity, const Picture &picture)
{
    QHash<QString, Picture> &kept = KeptFiles();
    if (!kept.contains(identity) && kept.size() >= kKeptFiles)
        kept.clear();
    kept.insert(identity, picture);
}

void ClearKeptFiles()
{
    KeptFiles().clear();
}

} // namespace rf::pictures
