#pragma once
// What the files of the undo history share among themselves (not for
// callers: undo.h is the history's header): how a level and the diagram
// it was taken from are held, box by box in chunks, and the store's items.
// undo_history.cpp records levels, bounds them and tells the user; undo_level.cpp
// takes the diagram box by box, hands the store its items and puts a
// level's file together; undo_restore.cpp puts a level back.
#include "docfile/undo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rf {

// Boxes go in chunks of this many: a level shares with the one before it
// every chunk whose boxes did not change.
inline constexpr int kUndoChunk = 64;

// A box record's number: its version and its place in its chunk.
inline quint64 UndoRecordId(quint64 version, int place)
{
    return (version << 6) | quint64(place);
}
inline quint64 UndoVersionOf(quint64 record)
{
    return record >> 6;
}
// Pictures are numbered apart from records.
inline constexpr quint64 kUndoPictureBit = quint64(1) << 63;
// The store keeps a version's records as one item, numbered apart from
// records and pictures.
inline constexpr quint64 kUndoVersionBit = quint64(1) << 62;
inline quint64 UndoVersionItem(quint64 version)
{
    return kUndoVersionBit | version;
}
// A version's item says, for each of its places, the record whole or, for a
// box that only moved, the record it moved from and its new Left and Top:
// reading a record back follows such steps at most this many times.
inline constexpr int kUndoMoveSteps = 16;

// The record of each box of a chunk (0: none) and its picture (0: none),
// the versions those records are of and those pictures (each once), and
// how many stored levels hold the chunk: while one does, the chunk holds
// those versions and pictures in the store.
struct UndoHistory::RecordChunk
{
    std::array<quint64, kUndoChunk> ids{};
    std::array<quint64, kUndoChunk> pictures{};
    std::vector<quint64> versions;
    std::vector<quint64> pictureSet;
    int levelHolds = 0;
};

// The boxes of a chunk as they were recorded (a picture in use shares the
// document's buffer; a box without one carries none). Never changed once a
// level shares it.
struct UndoHistory::SnapChunk
{
    std::array<std::shared_ptr<const BoxData>, kUndoChunk> boxes;
};

// A level's diagram kept in memory.
struct UndoHistory::Memory
{
    std::shared_ptr<const DocumentSettings> settings;  // as stored, NivelUndo 0
    float width = 0;
    float height = 0;
    QStringList lista;
    std::vector<std::shared_ptr<SnapChunk>> snaps;
    // Memory of its own: the boxes it made, the pictures it met first.
    qint64 ownBytes = 0;
    std::vector<quint64> newPictures;
};

struct UndoHistory::Level
{
    int count = 0;
    // Its boxes' records: held in the store while `held`, kept beside the
    // memory for as long as that stays.
    std::vector<std::shared_ptr<RecordChunk>> records;
    std::shared_ptr<const Memory> memory;
    qint64 fileBytes = 0;  // of its file; 0: no file holds the level
    bool held = false;
    // Its file could not be written: once its memory goes too, a gap that
    // Undo tells of rather than the end of the history.
    bool failed = false;
    bool Written() const { return fileBytes > 0; }
    quint64 Record(int i) const { return records[size_t(i / kUndoChunk)]->ids[size_t(i % kUndoChunk)]; }
};

// The records one level made anew in one chunk: stored together, held and
// let go of together.
struct UndoHistory::Version
{
    size_t chunk = 0;
    qint64 size = 0;                // about the bytes of its records
    std::vector<quint64> pictures;  // those its records refer to, each once (kept known)
    int holders = 0;                // level-held chunks that name it
    int bases = 0;                  // versions whose items may name its records
    int users = 0;                  // places of the diagram taken that name it
    bool stored = false;            // its item handed to the store
    bool pending = false;           // to be handed to the store with this level
    // The boxes of its places that only moved since the record the place
    // named before (that record's number), until the item is handed over;
    // the versions of those records, each once, held by this one for as
    // long as it is known (its item may name their records); how many such
    // steps its records may take to be read back.
    std::vector<std::pair<int, quint64>> moved;
    std::vector<quint64> from;
    int steps = 0;
};

struct UndoHistory::PictureItem
{
    qint64 size = 0;
    int holders = 0;  // level-held chunks that name it
    int users = 0;    // versions that refer to it
    bool pending = false;
};

struct UndoHistory::Picture
{
    QByteArray buffer;
    quint64 id = 0;
};

// The diagram as the last level recorded (or put back) holds it, box by
// box, and what its level files are made of.
struct UndoHistory::Current
{
    int count = 0;
    std::vector<quint64> changes;  // each box's Document::BoxChange when taken (0: look again)
    std::vector<std::shared_ptr<RecordChunk>> records;
    std::vector<std::shared_ptr<SnapChunk>> snaps;
    // Whether each chunk is this one's own, made since the last level: any
    // other may be shared (with levels, with the store's thread) and is
    // copied before it changes.
    std::vector<char> own;
    std::unordered_map<quint64, int> pictures;  // picture -> boxes that show it
    qint64 bytes = 0;                            // its records' and pictures' in the store
    // What the level being recorded made.
    int made = 0;
    std::vector<quint64> newPictures;

    quint64 Record(int i) const { return records[size_t(i / kUndoChunk)]->ids[size_t(i % kUndoChunk)]; }
    const std::shared_ptr<const BoxData> &Snap(int i) const
    {
        return snaps[size_t(i / kUndoChunk)]->boxes[size_t(i % kUndoChunk)];
    }
};

// The level files' entries before the boxes, made again only when what
// they are made of changes.
struct UndoHistory::Head
{
    std::shared_ptr<const DocumentSettings> settings;
    float width = -1;
    float height = -1;
    QByteArray settingsEntries;  // "ramifloxia" to the last setting
    quint32 settingsCount = 0;
    bool settingsValid = false;
    QStringList lista;
    std::vector<QByteArray> linkEntries;
    QByteArray links;
    bool linksValid = false;

    // The newest level file, in the store's blocks; the next level's file
    // is made from it where it has the same entries before the boxes.
    // Blocks handed to the store are shared with its thread: what differs
    // goes into a copy of the block, made once per level (`fresh`).
    std::vector<QByteArray> blocks;
    std::vector<char> fresh;
    qsizetype boxesAt = 0;  // where the box entries start
    int fileCount = 0;
    std::vector<std::shared_ptr<RecordChunk>> fileRecords;  // the records the file names
    bool fileValid = false;

    // The settings' entries, made again when the settings or the page
    // changed: false, with the reason, when they could not be. *again: the
    // file keeps its layout, only those entries are to be written anew.
    bool TakeSettings(const Document &doc, bool *again, QString *error);
    // The links' entries, each made again only where the link changed.
    void TakeLinks(const QStringList &lista);
    // The box entries of the diagram taken (`c`), from `boxesAt` of the
    // file, written where they differ from those of the file as it was;
    // `names` and `nameAt`: each box's name as encoded.
    void PatchBoxes(const Current &c, qsizetype boxesAt, const QByteArray &names, const std::vector<qsizetype> &nameAt);
    // Writes `size` bytes at `at` of the file, where they differ.
    void Patch(qsizetype at, const char *bytes, qsizetype size);
    // The file's length becomes `size`; every block is the store's again
    // (none fresh) but those cut or grown.
    void Resize(qsizetype size);
};

// A level as putting it back sees it.
class UndoHistory::LevelBoxes
{
public:
    virtual ~LevelBoxes() = default;
    virtual int Count() const = 0;
    virtual const BoxData &Box(int i) const = 0;
    // Box i is known to carry what the document's box i carries.
    virtual bool Unchanged(const Document &doc, int i) const = 0;
    virtual void TakeSettings(Document &doc) const = 0;
    virtual float Width() const = 0;
    virtual float Height() const = 0;
    virtual const QStringList &Lista() const = 0;
};

// About the bytes of a box's record (the store makes it later): its fixed
// keys and values, its texts, its extra values.
qint64 UndoRecordEstimate(const BoxData &b);

// The box records `ids` names (each a record's number), read back from
// the versions' items that `item` gives, checked and bounded (a moved
// record's steps back to a record whole at most kUndoMoveSteps), into
// *out in that order; false with the reason when one cannot be had.
bool ReadUndoRecords(const std::function<bool(quint64 id, QByteArray *out, QString *error)> &item,
                     const std::vector<quint64> &ids, std::vector<QByteArray> *out, QString *error);

// Whether the box and link entries of level files are written straight
// (they always should: each is checked once against the container's own
// encoding, which is taken should they differ).
bool UndoLevelEntriesWrittenStraight();

struct WriteError;

// Makes the level file `name` new in the open folder `dir` (see
// undo_level.cpp).
bool WriteUndoLevelFile(int dir, const QString &name, const std::vector<QByteArray> &blocks, WriteError *error);

}  // namespace rf
