#pragma once
// Box pictures kept at the size they are drawn on the page.
//
// A photo of 800 x 600 pixels in a box of 200 x 133 pixels is kept as the
// 200 x 133 pixels the picture stage draws (the picture stretched over the
// scratch picture's back colour), so a redraw of a document whose boxes kept
// their sizes decodes nothing, and the copies of a whole page take what the
// page shows, not what its pictures' files hold. The store is sized from
// what one page needs (PictureCopies::FitTo): never below it, so that every
// box of the page keeps its copy, and with room to spare within kMaxBytes.
//
// Pictures are told apart by a hash of their bytes (and their length).
// Hashing every picture's bytes at every redraw would cost as much as a
// small decode, so the hash of a byte buffer is worked out once and looked
// up by the buffer's address while the buffer lives: the store holds a
// reference to the buffer, and a shared buffer cannot change (a write
// detaches it), so the same address and length mean the same bytes. A new
// buffer with the same bytes (an undo level read back, a document opened
// again) is hashed once and finds the same copies.
#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

namespace rf::render {

struct PictureId
{
    size_t hash = 0;
    qsizetype size = 0;
    bool operator==(const PictureId &) const = default;
};

size_t qHash(const PictureId &id, size_t seed = 0);

// A picture as the picture stage draws it in one box.
struct PictureCopy
{
    QImage image;
    // The picture could not be read: the copy shows the placeholder.
    bool failed = false;
};

class PictureCopies
{
public:
    // Most the store keeps beyond what the page needs.
    static constexpr qint64 kMaxBytes = 512LL * 1024 * 1024;
    // Least it is given, so that a few boxes being resized keep their
    // earlier copies.
    static constexpr qint64 kMinBytes = 32LL * 1024 * 1024;
    // A larger copy is made for its drawing and not kept.
    static constexpr qint64 kMaxCopyBytes = 64LL * 1024 * 1024;

    PictureId Identify(const QByteArray &bytes);
    // Forgets the buffers that only the store still holds (the boxes that
    // held them are gone or hold other bytes).
    void ForgetUnusedBuffers();

    // The copy of picture `id` stretched to w x h over `back`, if kept.
    std::optional<PictureCopy> Find(const PictureId &id, int w, int h, int32_t back);
    void Keep(const PictureId &id, int w, int h, int32_t back, const PictureCopy &copy);

    // Room for a page whose pictures take `need` bytes at their drawn
    // sizes: twice that (the copies before and after every box of the page
    // changed size, so that undoing it decodes nothing), at least kMinBytes,
    // at most kMaxBytes, and never less than `need` up to Ceiling(): a page
    // whose copies were dropped while it is drawn would have boxes without
    // their pictures until they are decoded again. The oldest copies beyond
    // it go.
    void FitTo(qint64 need);
    // Most a page's copies may take: a quarter of the machine's memory, at
    // least kMaxBytes.
    static qint64 Ceiling();

    void Clear();
    int Entries() const { return int(m_lru.size()); }
    qint64 Bytes() const { return m_bytes; }
    qint64 Capacity() const { return m_capacity; }
    int KnownBuffers() const { return int(m_buffers.size()); }
    // How many copies were let go so far: a copy found kept is kept while
    // this stays the same.
    quint64 Drops() const { return m_drops; }

private:
    struct Key
    {
        PictureId id;
        int w = 0;
        int h = 0;
        int32_t back = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const;
    };
    struct Item
    {
        Key key;
        PictureCopy copy;
        qint64 cost = 0;
    };
    struct Buffer
    {
        QByteArray bytes; // keeps the buffer, and so its address, as it is
        PictureId id;
    };

    void EvictBeyond(qint64 capacity);

    std::list<Item> m_lru;
    std::unordered_map<Key, std::list<Item>::iterator, KeyHash> m_map;
    std::unordered_map<const char *, Buffer> m_buffers;
    qint64 m_bytes = 0;
    qint64 m_capacity = kMinBytes;
    quint64 m_drops = 0;
};

// The store the picture stage uses.
PictureCopies &KeptPictureCopies();

} // namespace rf::render
