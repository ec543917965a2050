/*
 * Keeps a process-wide table from folder to picture source, and uses it to turn the fixed-size
 * references in level files back into the bytes they stand for. A path whose folder has no entry
 * passes through with its data untouched and counts as success. Box records are resolved first, in
 * the property bag, because the picture references handled afterwards in the document come out of
 * those records. A source is looked up under the mutex but used after it is released; the shared
 * pointer keeps it alive if its folder is unregistered meanwhile.
 */
#include "docfile/undo_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <mutex>

namespace rf {

namespace {

constexpr char kMark[8] = {'\0', 'r', 'f', 'u', 'n', 'd', 'o', '\0'};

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

// The key is made from the path's text, so "/tmp/a/../b/" and "/tmp/b" meet in one entry, while a
// symbolic link and its target stay two.
QString FolderKey(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

}  // namespace

LevelPictureSource::~LevelPictureSource() = default;

// Fetches one id at a time, in order, for sources that do not override it. On failure *out keeps
// its full length, with the items not reached left empty.
bool LevelPictureSource::Records(const std::vector<quint64> &ids, std::vector<QByteArray> *out, QString *error) const
{
    out->assign(ids.size(), QByteArray());
    for (size_t i = 0; i < ids.size(); ++i)
        if (!Picture(ids[i], 0, &(*out)[i], error))
            return false;
    return true;
}

QByteArray LevelPictureRef(quint64 id, qint64 size)
{
    QByteArray out(kLevelPictureRefSize, Qt::Uninitialized);
    PutLevelPictureRef(out.data(), id, size);
    return out;
}

// The caller provides at least 24 bytes: the mark, then id and size, both little-endian whatever
// the machine. Id 5 with size 300 puts 05 at byte 8 and 2C 01 at bytes 16 and 17.
void PutLevelPictureRef(char *out, quint64 id, qint64 size)
{
    std::memcpy(out, kMark, sizeof kMark);
    qToLittleEndian<quint64>(id, out + 8);
    qToLittleEndian<quint64>(quint64(size), out + 16);
}

bool ParseLevelPictureRef(const QByteArray &bytes, quint64 *id, qint64 *size)
{
    // The length is compared first, so the mark and both numbers are read only from a buffer of
    // the full size.
    if (bytes.size() != kLevelPictureRefSize || std::memcmp(bytes.constData(), kMark, sizeof kMark) != 0)
        return false;
    *id = qFromLittleEndian<quint64>(bytes.constData() + 8);
    const quint64 length = qFromLittleEndian<quint64>(bytes.constData() + 16);
    // A larger value would turn negative in the signed size.
    if (length > quint64(std::numeric_limits<qint64>::max()))
        return false;
    *size = qint64(length);
    return true;
}

void RegisterLevelFolder(const QString &folder, std::shared_ptr<const LevelPictureSource> source)
{
    Registry &r = Folders();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Registering a folder again replaces its source.
    r.folders.insert(FolderKey(folder), std::move(source));
}

void UnregisterLevelFolder(const QString &folder)
{
    Registry &r = Folders();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.folders.remove(FolderKey(folder));
}

namespace {

// The source of the level files in `path`'s folder; null for none.
std::shared_ptr<const LevelPictureSource> SourceFor(const QString &path)
{
    Registry &r = Folders();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.folders.isEmpty())
        return nullptr;
    // Only the file's immediate folder is looked up, so a file in a subfolder of a registered one
    // gets null.
    return r.folders.value(FolderKey(QFileInfo(path).absolutePath()));
}

// The item a reference names.
bool Resolve(const LevelPictureSource &source, const QByteArray &ref, QByteArray *out, QString *error)
{
    quint64 id = 0;
    qint64 size = 0;
    if (!ParseLevelPictureRef(ref, &id, &size)) {
        if (error)
            *error = QStringLiteral("The undo level holds something else than a reference to its store.");
        return false;
    }
    return source.Picture(id, size, out, error);
}

// Accepts "box" followed by digits alone: "box12" passes, "box" and "box1a" do not.
bool IsBoxKey(const QString &name)
{
    if (!name.startsWith(QLatin1String("box")) || name.size() == 3)
        return false;
    for (qsizetype i = 3; i < name.size(); ++i)
        if (!name.at(i).isDigit())
            return false;
    return true;
}

}  // namespace

bool CheckLevelFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const std::shared_ptr<const LevelPictureSource> source = SourceFor(path);
    return !source || source->LevelFile(path, bytes, error);
}

bool ResolveLevelRecords(const QString &path, PropertyBag &bag, QString *error)
{
    const std::shared_ptr<const LevelPictureSource> source = SourceFor(path);
    if (!source)
        return true;
    // Every reference first: the records are read back together (many
    // share an item of the store).
    QStringList names;
    std::vector<quint64> ids;
    for (const QString &name : bag.Names()) {
        if (!IsBoxKey(name))
            continue;
        quint64 id = 0;
        qint64 size = 0;
        if (!ParseLevelPictureRef(bag.ReadProperty(name).toByteArray(), &id, &size)) {
            if (error)
                *error = QStringLiteral("The undo level holds something else than a reference to its store.");
            return false;
        }
        names.append(name);
        ids.push_back(id);
    }
    std::vector<QByteArray> records;
    if (!source->Records(ids, &records, error))
        return false;
    // Record i belongs to name i. The bag is written only once every record has been had, so a
    // failure leaves it as it was.
    for (qsizetype i = 0; i < names.size(); ++i)
        bag.WriteProperty(names.at(i), QVariant(records[size_t(i)]));
    return true;
}

// Works box by box: a failure at box 3 leaves boxes 0 to 2 already resolved.
bool ResolveLevelPictures(const QString &path, Document &doc, QString *error)
{
    const std::shared_ptr<const LevelPictureSource> source = SourceFor(path);
    if (!source)
        return true;
    for (int i = 0; i <= doc.UBound(); ++i) {
        // Only a box that uses a picture had its reference read from its
        // record; any other keeps the bytes the document held before.
        const BoxData &box = doc.Box(i);
        if (!box.UsePicture || box.PicArray.isEmpty())
            continue;
        QByteArray bytes;
        if (!Resolve(*source, box.PicArray, &bytes, error))
            return false;
        doc.MutableBox(i).PicArray = bytes;
    }
    return true;
}

}  // namespace rf
