#pragma once
// Copies of a picture made off the window's thread at the size the page
// draws them, and the store that keeps them until the page takes them.
#include <QByteArray>
#include <QList>
#include <QColor>
#include <QImage>
#include <QSize>

#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace rf::pictures {

// A copy of a picture as the page draws it: the picture stretched to
// `size` over the colour `back`, smoothly (the box's picture) or not (the
// scratch picture of the box's soft shadow).
struct PictureCopyForm
{
    QSize size;
    QRgb back = 0xFFFFFFFF;
    bool smooth = true;
    bool operator==(const PictureCopyForm &) const = default;
};

// The copy `form` of `image`.
QImage StretchedPicture(const QImage &image, const PictureCopyForm &form);

// Most the copies of one page may take, whatever it needs: a quarter of the
// machine's memory.
qint64 CopiesCeiling();

// The bytes a copy of `form` takes.
qint64 CopyBytes(const PictureCopyForm &form);

// The copies made for the page and not taken yet, the oldest first. A copy
// the page asked for is decoded into it and not kept whole, so dropping it
// before the page takes it leaves its box blank until it is decoded again:
// the store's bound follows what the page last asked for (SetWanted), never
// below kLeastBytes, up to CopiesCeiling(), and beyond the bound the copies
// the page no longer asks for (a box resized meanwhile) go before those it
// does. Touched on the window's thread only.
class MadeCopies
{
public:
    static constexpr qint64 kLeastBytes = 64LL * 1024 * 1024;

    // The copies the page's last batch asked for: per picture of
    // `pictures`, the forms of `copies` (the same order).
    void SetWanted(const QList<QByteArray> &pictures, const QList<QList<PictureCopyForm>> &copies);
    qint64 Bound() const;

    bool Has(const QByteArray &bytes, const PictureCopyForm &form) const;
    // Keeps `image` as the copy `form` of `bytes` (unless one is kept
    // already), then drops the oldest copies beyond the bound.
    void Keep(const QByteArray &bytes, const PictureCopyForm &form, QImage image);
    // The copy, handed over once.
    std::optional<QImage> Take(const QByteArray &bytes, const PictureCopyForm &form);
    void Clear();
    qint64 Bytes() const { return m_bytes; }

private:
    struct Copy
    {
        QByteArray bytes;
        PictureCopyForm form;
        QImage image;
    };
    std::list<Copy>::const_iterator Find(const QByteArray &bytes, const PictureCopyForm &form) const;
    bool Wanted(const Copy &copy) const;
    // Drops copies, the oldest first, until the store is within its bound;
    // with `unwantedOnly` only those the page no longer asks for.
    void Shrink(bool unwantedOnly);

    std::list<Copy> m_copies;
    qint64 m_bytes = 0;
    qint64 m_wanted = 0;
    std::vector<std::pair<QByteArray, PictureCopyForm>> m_wantedCopies;
};

} // namespace rf::pictures
