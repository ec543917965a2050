#pragma once
// Copies of a picture made off the window's thread at the size the page
// draws them, and the store that keeps them until the page takes them.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <list>
#include <optional>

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

// The bytes a copy of `form` takes.
qint64 CopyBytes(const PictureCopyForm &form);

// The copies made for the page and not taken yet, the oldest first. A copy
// the page asked for is decoded into it and not kept whole, so dropping it
// before the page takes it leaves its box blank until it is decoded again:
// the store's bound follows what the page last asked for (SetWanted), never
// below kLeastBytes. Touched on the window's thread only.
class MadeCopies
{
public:
    static constexpr qint64 kLeastBytes = 64LL * 1024 * 1024;

    // The bytes of the copies the page's last batch asked for.
    void SetWanted(qint64 bytes);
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

    std::list<Copy> m_copies;
    qint64 m_bytes = 0;
    qint64 m_wanted = 0;
};

} // namespace rf::pictures
