#pragma once
// The box records and pictures of undo levels, held once.
//
// A level file is a document file whose "box" entries hold, instead of a
// box record, a reference to a record of the window's store, and whose
// records hold, instead of their pictures' bytes, a reference to a picture
// of that store: a fixed 24-byte text (8 bytes of mark, the item's number
// and its length, both 64-bit little-endian; a box record's length is 0,
// since the record is made after the level file, and the store checks what
// it gives back against the item's hash and length either way). Only a
// file inside a folder an undo history has registered is read that way,
// and only once the history has said that the file is the one it wrote; in
// any other document such bytes are a record or a picture like any other.
#include "model/document.h"
#include "docfile/property_bag.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace rf {

inline constexpr qsizetype kLevelPictureRefSize = 24;

// The reference to item `id` (a record or a picture) of `size` bytes (0:
// of the length the store holds); the same written at `out`
// (kLevelPictureRefSize bytes).
QByteArray LevelPictureRef(quint64 id, qint64 size);
void PutLevelPictureRef(char *out, quint64 id, qint64 size);
// The number and length a reference names; false for any other bytes.
bool ParseLevelPictureRef(const QByteArray &bytes, quint64 *id, qint64 *size);

// Where the records and pictures of a folder's level files are found.
class LevelPictureSource
{
public:
    virtual ~LevelPictureSource();
    // The bytes of item `id` (`size` of them; 0: any length), waiting for
    // them to reach the store if need be; false with the reason when it
    // holds no such item. Called on any thread.
    virtual bool Picture(quint64 id, qint64 size, QByteArray *out, QString *error) const = 0;
    // The box records `ids` names, in that order, into *out; false with the
    // reason when one cannot be had. By default each through Picture.
    virtual bool Records(const std::vector<quint64> &ids, std::vector<QByteArray> *out, QString *error) const;
    // Whether `bytes`, read from the level file `path` of the folder, are
    // those of a level kept there (a file changed or put there by another
    // hand is none); false with the reason otherwise.
    virtual bool LevelFile(const QString &path, const QByteArray &bytes, QString *error) const = 0;
};

// Registers `source` for the level files in `folder` (replacing one there
// before), until UnregisterLevelFolder.
void RegisterLevelFolder(const QString &folder, std::shared_ptr<const LevelPictureSource> source);
void UnregisterLevelFolder(const QString &folder);

// Before a document file at `path` is read: when `path` is in a registered
// folder, whether `bytes` are a level file kept there. True for any other
// file; false with the reason otherwise (the file is then not read).
bool CheckLevelFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// After the container of a document file at `path` was read: when `path`
// is a level file of a registered folder, puts every box record in place
// of its reference. True for any other file (nothing done) and when every
// record was found; false with the reason otherwise.
bool ResolveLevelRecords(const QString &path, PropertyBag &bag, QString *error = nullptr);

// After a document file at `path` was read into `doc`: when `path` is a
// level file of a registered folder, puts the picture of every box that
// uses one in place of its reference (a box without a picture in use
// carries none in its record: it keeps the bytes it had, as any load
// leaves them). True for any other file (nothing done) and when every
// picture was found; false with the reason otherwise (`doc` then part
// done), also for a box that uses a picture its record does not refer to.
bool ResolveLevelPictures(const QString &path, Document &doc, QString *error = nullptr);

}  // namespace rf
