#include "docfile/undo_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <mutex>

namespace rf {

namespace {

constexpr char kMark[8] = {'\0', 'r', 'f', 'u', 'n', 'd', 'o', '\0'};

void PutU64(char *at, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

quint64 GetU64(const char *at)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v |= quint64(quint8(at[i])) << (8 * i);
    return v;
}

struct Registry
{
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const LevelPictureSource>> folders;
};

Registry &Folders()
{
    static Registry registry;
    return registry;
}

QString FolderKey(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

}  // namespace

LevelPictureSource::~LevelPictureSource() = default;

QByteArray LevelPictureRef(quint64 id, qint64 size)
{
    QByteArray out(kLevelPictureRefSize, Qt::Uninitialized);
    std::memcpy(out.data(), kMark, sizeof kMark);
    PutU64(out.data() + 8, id);
    PutU64(out.data() + 16, quint64(size));
    return out;
}

bool ParseLevelPictureRef(const QByteArray &bytes, quint64 *id, qint64 *size)
{
    if (bytes.size() != kLevelPictureRefSize || std::memcmp(bytes.constData(), kMark, sizeof kMark) != 0)
        return false;
    *id = GetU64(bytes.constData() + 8);
    *size = qint64(GetU64(bytes.constData() + 16));
    return *size > 0;
}

void RegisterLevelFolder(const QString &folder, std::shared_ptr<const LevelPictureSource> source)
{
    Registry &r = Folders();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.folders.insert(FolderKey(folder), std::move(source));
}

void UnregisterLevelFolder(const QString &folder)
{
    Registry &r = Folders();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.folders.remove(FolderKey(folder));
}

bool ResolveLevelPictures(const QString &path, Document &doc, QString *error)
{
    std::shared_ptr<const LevelPictureSource> source;
    {
        Registry &r = Folders();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.folders.isEmpty())
            return true;
        source = r.folders.value(FolderKey(QFileInfo(path).absolutePath()));
    }
    if (!source)
        return true;
    for (int i = 0; i <= doc.UBound(); ++i) {
        const QByteArray &held = doc.Box(i).PicArray;
        if (held.isEmpty())
            continue;
        quint64 id = 0;
        qint64 size = 0;
        if (!ParseLevelPictureRef(held, &id, &size)) {
            if (error)
                *error = QStringLiteral("Box %1 of the undo level holds no reference to its picture.").arg(i);
            return false;
        }
        QByteArray bytes;
        if (!source->Picture(id, size, &bytes, error))
            return false;
        doc.MutableBox(i).PicArray = bytes;
    }
    return true;
}

}  // namespace rf
