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
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rf {

// Boxes go in chunks of this many: a level shares with the one before it
// every chunk whose boxes did not change.
inline constexpr int kUndoChunk = 64;

// The store's record of each box of a chunk (0: none), and how many stored
// levels hold the chunk: while one does, the chunk holds its records in the
// store.
struct UndoHistory::RecordChunk
{
    std::array<quint64, kUndoChunk> ids{};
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

// A store item: a box record or a picture.
struct UndoHistory::Item
{
    bool isPicture = false;
    qint64 size = 0;       // a record's: about its size, until the store makes it
    int holders = 0;       // held records (a picture), level-held chunks (a record)
    bool pending = false;  // to be handed to the store with this level
    // A record: its picture, and its box in Current (-1: none).
    quint64 picture = 0;
    int index = -1;
    // A picture: the records that refer to it.
    int users = 0;
};

// The store's items by number, in slots: a number is its slot and the
// slot's turn (a slot taken again gives another number), found without
// hashing and made without an allocation of its own.
class UndoHistory::ItemTable
{
public:
    quint64 Add(const Item &item)
    {
        quint32 slot = 0;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = quint32(m_slots.size());
            m_slots.emplace_back();
        }
        Slot &s = m_slots[slot];
        s.item = item;
        s.used = true;
        return (quint64(s.turn) << 32) | quint64(slot + 1);
    }
    Item *Find(quint64 id)
    {
        const quint64 slot = (id & 0xFFFFFFFFu);
        if (slot == 0 || slot > m_slots.size())
            return nullptr;
        Slot &s = m_slots[size_t(slot - 1)];
        return s.used && quint64(s.turn) == (id >> 32) ? &s.item : nullptr;
    }
    Item &At(quint64 id) { return *Find(id); }
    void Erase(quint64 id)
    {
        if (!Find(id))
            return;
        const quint32 slot = quint32((id & 0xFFFFFFFFu) - 1);
        Slot &s = m_slots[slot];
        s.used = false;
        s.item = Item();
        ++s.turn;
        m_free.push_back(slot);
    }
    void Clear()
    {
        // The turns go on: a number once given never names another item.
        for (size_t slot = 0; slot < m_slots.size(); ++slot)
            if (m_slots[slot].used)
                Erase((quint64(m_slots[slot].turn) << 32) | quint64(slot + 1));
    }

private:
    struct Slot
    {
        Item item;
        quint32 turn = 1;
        bool used = false;
    };
    std::deque<Slot> m_slots;  // stays where it is as it grows
    std::vector<quint32> m_free;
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
    std::vector<quint64> changes;     // each box's Document::BoxChange when taken (0: look again)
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

struct WriteError;

// Writes a level file at `path` in place (see undo_level.cpp).
bool WriteUndoLevelFile(const QString &path, const QByteArray &bytes, WriteError *error);

}  // namespace rf
