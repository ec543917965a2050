#pragma once
// Where the pixels of the large faces live. A face of a plain box (its fill,
// its caption, the error hatch) can be drawn again at any moment from what
// it was drawn from, so a large one keeps only the part of it last shown:
// its picture is reserved as large as the box but holds memory only where
// it was drawn (SparsePicture), and the faces together keep at most
// FaceStore::kBudgetBytes of such parts, the least lately shown let go
// first. A window that shows many boxes larger than its view keeps what it
// shows of them, not their areas.
#include <QImage>
#include <QSize>

#include <cstddef>
#include <list>
#include <unordered_map>

// A picture of `size` (32-bit, no alpha) whose memory is taken from the
// system only where it is written: every pixel reads as 0 until drawn. Null
// when the system gives no such reserve.
QImage SparsePicture(QSize size);
// Gives the memory of a SparsePicture back to the system: its pixels read
// as 0 again. The picture stays as it is, its cache key too.
void ForgetSparsePixels(const QImage &picture);

class FaceStore
{
public:
    // A face that keeps part of its picture in the store.
    class Holder
    {
    public:
        virtual ~Holder() = default;
        // The store lets go of what the face keeps: the face drops it.
        virtual void LetGo() = 0;
    };

    // What the faces keep together at most, beyond the one part being shown
    // when that alone is larger.
    static constexpr qint64 kBudgetBytes = qint64(64) << 20;

    static FaceStore &Shared();

    // `h` now keeps `bytes`, and was shown last; the faces shown longest
    // ago let go of theirs until the store is within its budget.
    void Keeps(Holder *h, qint64 bytes);
    // `h` keeps nothing any more.
    void Drops(Holder *h);
    qint64 KeptBytes() const { return m_bytes; }

private:
    struct Entry
    {
        Holder *holder;
        qint64 bytes;
    };
    std::list<Entry> m_order;  // the last shown first
    std::unordered_map<Holder *, std::list<Entry>::iterator> m_where;
    qint64 m_bytes = 0;
};
