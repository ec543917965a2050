#pragma once
// Copies of a picture made off the window's thread at the size the page
// draws them, and the store that keeps them until the page takes them.
#include "pictures/picture_ids.h"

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

// The copies made for the page, the oldest first. A copy the page asked for
// is decoded into it and not kept whole, so dropping it before the page
// takes it leaves its box blank until it is decoded again: the store's
// bound follows what the page last asked for (SetWanted), never below
// kLeastBytes, up to CopiesCeiling(), and beyond the bound the copies the
// page no longer asks for (a box resized meanwhile) go before those it does.
// A copy the page took stays kept by its picture's bytes, so that a page
// asking for it again (a Ctrl+Z bringing back boxes deleted a moment ago)
// decodes nothing; those go first of all, and all of them when memory is
// short (ForgetTaken). Copies are known by their picture's identity
// (IdentifyPicture), so that a look for one reads no byte of the picture.
// Touched on the window's thread only.
class MadeCopies
{
public:
    static constexpr qint64 kLeastBytes = 64LL * 1024 * 1024;

    // The copies the page's last batch asked for: per picture of
    // `pictures`, the forms of `copies` (the same order).
    void SetWanted(const QList<QByteArray> &pictures, const QList<QList<PictureCopyForm>> &copies);
    qint64 Bound() const;

    // Whether the copy is kept, taken or not.
    bool Has(const QByteArray &bytes, const PictureCopyForm &form) const;
    // Keeps `image` as the copy `form` of `bytes` (unless one is kept
    // already), then drops the oldest copies beyond the bound.
    void Keep(const QByteArray &bytes, const PictureCopyForm &form, QImage image);
    // The copy, if kept; it stays kept as one taken.
    std::optional<QImage> Take(const QByteArray &bytes, const PictureCopyForm &form);
    // Keeps `image`, handed to the page from elsewhere (the decoding's own
    // result), as a copy taken.
    void KeepTaken(const QByteArray &bytes, const PictureCopyForm &form, QImage image);
    // Lets go of the copies taken (memory is short).
    void ForgetTaken();
    void Clear();
    // The bytes of the copies not taken yet, and of those taken.
    qint64 Bytes() const { return m_bytes - m_takenBytes; }
    qint64 TakenBytes() const { return m_takenBytes; }

private:
    struct Copy
    {
        PictureId id;
        PictureCopyForm form;
        QImage image;
        bool taken = false;
    };
    std::list<Copy>::iterator Find(const PictureId &id, const PictureCopyForm &form);
    std::list<Copy>::const_iterator Find(const PictureId &id, const PictureCopyForm &form) const;
    bool Wanted(const Copy &copy) const;
    // Which copies Shrink may drop.
    enum class Drop { Taken, Unwanted, Any };
    // Drops copies of kind `drop`, the oldest first, until the store is
    // within its bound.
    void Shrink(Drop drop);
    void Erase(std::list<Copy>::iterator it);

    std::list<Copy> m_copies;
    qint64 m_bytes = 0;       // of every copy kept
    qint64 m_takenBytes = 0;  // of those taken
    qint64 m_wanted = 0;
    std::vector<std::pair<PictureId, PictureCopyForm>> m_wantedCopies;
};

} // namespace rf::pictures
