#pragma once
// Pictures of half a megabyte or more (the page, up to that of a big
// diagram) in memory the system may back with large pages: filling a fresh
// picture otherwise takes one page fault per 4 KiB.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>

namespace rf {

// A picture of `size` in `format`, its pixels not yet set; a null picture
// when the memory cannot be had. Pictures under half a megabyte are ordinary
// ones.
QImage NewLargeImage(QSize size, QImage::Format format);

// A picture that changes its size often, by small steps (the page while
// boxes move past its edge, or an undo step across a change of its size):
// its memory keeps room to spare, so that growing within the room and
// shrinking reuse the memory instead of taking new memory and copying the
// whole picture. The picture itself has exactly the size asked for; its
// rows lie in the larger memory (bytesPerLine may exceed the width's).
class RoomyImage
{
public:
    // The picture; the object stays the same for the life of this one.
    QImage &Image() { return m_image; }
    const QImage &Image() const { return m_image; }

    // Gives the picture the size `want` in `format`, keeping what is drawn
    // at its place and filling new parts with `fill`. New memory is taken
    // when the room is too small (with room to spare in a direction grown
    // by a small step), when the picture would use less than a quarter of
    // it, when the format changes, and when the picture no longer lies in
    // the memory alone (a copy of it was taken and it was drawn on since).
    void Fit(QSize want, QImage::Format format, QColor fill);

    // Fills the whole picture with `c`; the parts known to hold `c`
    // already, and untouched since, are left alone.
    void Fill(QColor c);

    // The size the memory has room for.
    QSize Room() const { return m_room; }

private:
    bool InMemory() const;
    QImage View(QSize size) const;
    // Notes that the picture holds `c` outside `dirty` as it stands now.
    void MarkClean(QColor c, QRect dirty);

    std::shared_ptr<void> m_memory;
    QSize m_room;
    qsizetype m_bytesPerLine = 0;
    QImage::Format m_format = QImage::Format_Invalid;
    QImage m_image;
    // Outside m_dirty the picture holds m_cleanColour, as long as its
    // cache key is still m_cleanKey (every write through bits(), scanLine()
    // or a painter changes the key).
    qint64 m_cleanKey = 0;
    QColor m_cleanColour;
    QRect m_dirty;
};

} // namespace rf
