#pragma once
// Pictures of half a megabyte or more (the page, up to that of a big
// diagram) in memory the system may back with large pages: filling a fresh
// picture otherwise takes one page fault per 4 KiB.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

namespace rf {

// Asked before memory for a large picture is taken, with its bytes: false
// makes it memory that cannot be had. For a test to put its own in place
// (and back afterwards), so that a page the machine cannot hold is tried
// without taking all its memory; by default every amount is tried.
std::function<bool(qint64 bytes)> &LargeImageMemoryTest();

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
//
// Beyond the room it was given, the memory reserves enough for the first
// small step past it, in width (the rows laid out again, longer, in place)
// or in height. What is only reserved costs nothing until a picture
// reaches it: the system backs memory when it is first written. So the
// first size (a document opened) costs just the memory it needs, and the
// first key that moves a box past the page's edge grows the picture within
// the same memory, without copying it to new memory.
class RoomyImage
{
public:
    // The picture; the object stays the same for the life of this one.
    QImage &Image() { return m_image; }
    const QImage &Image() const { return m_image; }

    // What a change of size keeps: what is drawn, at its place, or nothing
    // (the whole picture then holds the fill colour; for a caller about to
    // draw it all again, so that no pixel is copied only to be drawn over).
    enum class Keep { Drawing, Nothing };

    // Gives the picture the size `want` in `format`, keeping what is drawn
    // at its place (or nothing, by `keep`) and filling new parts with
    // `fill`. New memory is taken when the memory cannot hold the picture
    // (with room to spare in a direction grown by a small step), when the
    // picture would use less than a quarter of its room, when the format
    // changes, and when the picture no longer lies in the memory alone (a
    // copy of it was taken and it was drawn on since). False when the
    // memory for it cannot be had: the picture then keeps its size, and
    // what is drawn on it when `keep` keeps the drawing.
    bool Fit(QSize want, QImage::Format format, QColor fill, Keep keep = Keep::Drawing);

    // Fills the whole picture with `c`; the parts known to hold `c`
    // already, and untouched since, are left alone.
    void Fill(QColor c);

    // The size the memory has room for without new memory: the longest
    // rows as they lie now, and as many of them as the memory holds.
    QSize Room() const;

private:
    bool InMemory() const;
    void Release();
    QImage View(QSize size) const;
    // Notes that the picture holds `c` outside `dirty` as it stands now.
    void MarkClean(QColor c, QRect dirty);
    // The ways Fit gives the picture its size, in the order it tries them:
    // in the room there is, in the memory there is with longer rows, in
    // new memory. The first two say whether they could.
    bool FitInRoom(QSize want, QColor fill, Keep keep, QSize common, QRect dirty);
    bool WidenInPlace(QSize want, QColor fill, QSize kept, QRect keptDirty);
    bool MoveToNewMemory(QSize want, QImage::Format format, QColor fill, QSize kept, QRect keptDirty);

    std::shared_ptr<void> m_memory;
    qint64 m_capacity = 0;  // bytes of m_memory
    // The room the picture was given: the row length in pixels, and the
    // rows it was given room for (the memory may hold more).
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
