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
// Pictures are told apart by the identity of their bytes
// (pictures::IdentifyPicture), worked out once per buffer and shared with
// the picture cache and the decoding: a redraw reads no byte of a picture
// whose buffer is known, and a new buffer with the same bytes (an undo level
// read back, a document opened again) is hashed once and finds the same
// copies.
#include "pictures/picture_ids.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

namespace rf::render {

using PictureId = pictures::PictureId;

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

    static PictureId Identify(const QByteArray &bytes) { return pictures::IdentifyPicture(bytes); }
    // Forgets the buffers whose identity only the record of identities
    // still holds (the boxes that held them are gone or hold other bytes).
    static void ForgetUnusedBuffers() { pictures::ForgetUnusedPictureBuffers(); }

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
    static int KnownBuffers() { return pictures::KnownPictureBuffers(); }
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
    void EvictBeyond(qint64 capacity);

    std::list<Item> m_lru;
    std::unordered_map<Key, std::list<Item>::iterator, KeyHash> m_map;
    qint64 m_bytes = 0;
    qint64 m_capacity = kMinBytes;
    quint64 m_drops = 0;
};

// The store the picture stage uses.
PictureCopies &KeptPictureCopies();

} // namespace rf::render
