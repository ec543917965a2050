#include "platform/large_image.h"
#include "platform/bands.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rf {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::function<bool(qint64)> &MemoryTest()
{
    static std::function<bool(qint64)> test;
    return test;
}

void FreeBuffer(void *info)
{
    std::free(info);
}

// Row length of a picture `width` pixels wide: rows 32-bit aligned, as
// QImage lays them out.
qint64 RowBytes(int width, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return ((qint64(width) * depth + 31) / 32) * 4;
}

// How far past `room` pixels the room RoomFor takes for a small step
// reaches at most.
int SmallStep(int room)
{
    return std::max(room / 4, 64);
}

// Memory for `bytes` bytes of pixels, to be released with std::free; null
// when it cannot be had. From a quarter of a large page up it is aligned to
// large pages: the window's first page picture (about 1 MB) then takes one
// fault instead of a few hundred, at the cost of the rest of its large page.
void *PixelMemory(qint64 bytes)
{
    if (bytes <= 0 || bytes > qint64(INT32_MAX) * 4)
        return nullptr;
    if (MemoryTest() && !MemoryTest()(bytes))
        return nullptr;
    if (bytes < qint64(kLargePage) / 4)
        return std::malloc(std::size_t(bytes));
    const std::size_t rounded = (std::size_t(bytes) + kLargePage - 1) / kLargePage * kLargePage;
    void *p = std::aligned_alloc(kLargePage, rounded);
#if defined(MADV_HUGEPAGE)
    // Only advice: where large pages are off the memory is ordinary.
    if (p)
        (void)madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

// Fills `r` of `img` with `c`, giving the pixels QImage::fill gives.
void FillRect(QImage &img, const QRect &r, const QColor &c)
{
    const QRect area = r.intersected(img.rect());
    if (area.isEmpty())
        return;
    if (img.depth() != 32) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, c);
        return;
    }
    QImage one(1, 1, img.format());
    one.fill(c);
    const quint32 value = *reinterpret_cast<const quint32 *>(one.constBits());
    uchar *const bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    // Bands of a megabyte or more are worth a core of their own.
    const int minRows = std::max(1, int((qint64(1) << 20) / std::max<qint64>(1, qint64(area.width()) * 4)));
    InBands(area.height(), minRows, [&](int first, int last) {
        for (int y = area.top() + first; y < area.top() + last; ++y) {
            auto *row = reinterpret_cast<quint32 *>(bits + stride * y);
            std::fill(row + area.left(), row + area.left() + area.width(), value);
        }
    });
}

// Fills the parts of `img` outside its top left `kept` pixels with `c`.
void FillOutside(QImage &img, QSize kept, const QColor &c)
{
    const int w = std::min(kept.width(), img.width());
    const int h = std::min(kept.height(), img.height());
    if (w <= 0 || h <= 0) {
        img.fill(c);
        return;
    }
    FillRect(img, QRect(w, 0, img.width() - w, h), c);
    FillRect(img, QRect(0, h, img.width(), img.height() - h), c);
}

// The room for `want` pixels in one direction when there was room for
// `room`: a step past the room by up to a quarter of it takes an eighth
// more (at least 64 pixels), so that the next steps fit; a larger jump (a
// document opened) takes just what it needs.
int RoomFor(int want, int room)
{
    if (want <= room)
        return room;
    if (room > 0 && want - room <= room / 4)
        return std::max(want, room + std::max(room / 8, 64));
    return want;
}

// The bytes to take for pictures of up to `room`: enough besides for the
// first small step past it in either direction, the rows laid out anew for
// a wider room or more rows of the same length. The part beyond the
// picture is only reserved: the system backs memory with pages when it is
// first written, so memory no picture has reached costs nothing.
qint64 CapacityFor(QSize room, QImage::Format format)
{
    const qint64 wider = RowBytes(room.width() + SmallStep(room.width()), format) * room.height();
    const qint64 taller = RowBytes(room.width(), format) * (qint64(room.height()) + SmallStep(room.height()));
    return std::max(wider, taller);
}

// Lays the top left `kept` pixels of rows `fromBytes` long out again in rows
// `toBytes` long, in place; `toBytes` is at least `fromBytes`.
void WidenRows(uchar *memory, qsizetype fromBytes, qsizetype toBytes, QSize kept, QImage::Format format)
{
    const std::size_t bytes = std::size_t(RowBytes(kept.width(), format));
    // From the last row up: a row goes no higher than it was, onto rows
    // moved already or onto its own bytes.
    for (qsizetype y = kept.height() - 1; y > 0; --y)
        std::memmove(memory + y * toBytes, memory + y * fromBytes, bytes);
}

// The top left `kept` pixels of `before` into `to`: row by row where the
// formats agree, converted where they do not.
void CopyKept(QImage &to, const QImage &before, QSize kept)
{
    if (before.format() == to.format()) {
        const qsizetype rowBytes = qsizetype(RowBytes(kept.width(), to.format()));
        for (int y = 0; y < kept.height(); ++y)
            std::memcpy(to.scanLine(y), before.constScanLine(y),
                        std::size_t(std::min({rowBytes, before.bytesPerLine(), to.bytesPerLine()})));
    } else {
        QPainter painter(&to);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), before, QRect(QPoint(0, 0), kept));
    }
}

} // namespace

std::function<bool(qint64 bytes)> &LargeImageMemoryTest()
{
    return MemoryTest();
}

QImage NewLargeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const qint64 bpl = RowBytes(size.width(), format);
    const qint64 bytes = bpl * size.height();
    if (bytes < qint64(kLargePage) / 4 || bytes > qint64(INT32_MAX) * 4)
        return QImage(size, format);
    void *p = PixelMemory(bytes);
    if (!p)
        return QImage();
    return QImage(static_cast<uchar *>(p), size.width(), size.height(), qsizetype(bpl), format, FreeBuffer, p);
}

// ---- RoomyImage -------------------------------------------------------------

bool RoomyImage::InMemory() const
{
    // A copy taken of the picture shares its pixels (drawing on the picture
    // then gives it pixels of its own); the memory can be reused only while
    // no copy reads it.
    return m_memory && !m_image.isNull() && m_image.isDetached() && m_image.constBits() == m_memory.get();
}

QImage RoomyImage::View(QSize size) const
{
    // Each picture made over the memory holds it: a copy of the picture
    // keeps it alive after this object has moved to new memory.
    auto *hold = new std::shared_ptr<void>(m_memory);
    QImage view(static_cast<uchar *>(m_memory.get()), size.width(), size.height(), m_bytesPerLine, m_format,
                [](void *h) { delete static_cast<std::shared_ptr<void> *>(h); }, hold);
    if (view.isNull())
        delete hold;
    return view;
}

void RoomyImage::MarkClean(QColor c, QRect dirty)
{
    m_cleanKey = m_image.cacheKey();
    m_cleanColour = c;
    m_dirty = dirty;
}

QSize RoomyImage::Room() const
{
    if (!m_memory || m_bytesPerLine <= 0)
        return QSize();
    return QSize(m_room.width(), int(std::min<qint64>(m_capacity / m_bytesPerLine, INT32_MAX)));
}

void RoomyImage::Release()
{
    m_image = QImage();
    m_memory.reset();
    m_capacity = 0;
    m_room = QSize();
}

bool RoomyImage::Fit(QSize want, QImage::Format format, QColor fill, Keep keep)
{
    if (!m_image.isNull() && m_image.size() == want && m_image.format() == format)
        return true;
    const QSize old = m_image.isNull() ? QSize() : m_image.size();
    // What of the old picture may differ from the fill colour.
    const bool clean = !m_image.isNull() && m_image.cacheKey() == m_cleanKey && m_cleanColour == fill;
    const QRect dirty = clean ? m_dirty : QRect(QPoint(0, 0), old);
    if (want.isEmpty()) {
        Release();
        return true;
    }
    const QSize common(std::min(old.width(), want.width()), std::min(old.height(), want.height()));
    if (InMemory() && format == m_format && FitInRoom(want, fill, keep, common, dirty))
        return true;
    // Past this point the rows move: what is kept is copied, and the rest
    // filled.
    const QSize kept = keep == Keep::Drawing ? common : QSize();
    const QRect keptDirty = keep == Keep::Drawing ? dirty : QRect();
    if (InMemory() && format == m_format && WidenInPlace(want, fill, kept, keptDirty))
        return true;
    if (MoveToNewMemory(want, format, fill, kept, keptDirty))
        return true;
    // No memory for it. A picture that gave up its memory first (nothing of
    // it to keep) takes its old size again, in the fill colour.
    if (m_image.isNull() && !old.isEmpty())
        MoveToNewMemory(old, format, fill, QSize(), QRect());
    return false;
}

// Within the room: the rows keep their places. False when the picture does
// not fit the room, or would fill less than a quarter of it.
bool RoomyImage::FitInRoom(QSize want, QColor fill, Keep keep, QSize common, QRect dirty)
{
    const QSize room = Room();
    if (want.width() > room.width() || want.height() > room.height()
        || qint64(want.width()) * want.height() * 4 < qint64(m_room.width()) * m_room.height())
        return false;
    m_room.setHeight(std::max(m_room.height(), want.height()));
    m_image = View(want);
    if (m_image.isNull())
        return true;
    FillOutside(m_image, common, fill);
    MarkClean(fill, dirty.intersected(m_image.rect()));
    if (keep == Keep::Nothing)
        Fill(fill);
    return true;
}

// Wider than the room: the rows are laid out again, longer, in the memory
// there is when it holds them; only the part of the memory not reached
// before is new to the system. False when the memory does not hold them,
// or they would fill less than a quarter of it.
bool RoomyImage::WidenInPlace(QSize want, QColor fill, QSize kept, QRect keptDirty)
{
    const int width = RoomFor(want.width(), m_room.width());
    const qint64 bpl = RowBytes(width, m_format);
    const int rows = std::max(m_room.height(), want.height());
    if (want.width() <= Room().width() || bpl * want.height() > m_capacity
        || qint64(want.width()) * want.height() * 4 < qint64(width) * rows)
        return false;
    uchar *memory = static_cast<uchar *>(m_memory.get());
    m_image = QImage();
    if (!kept.isEmpty())
        WidenRows(memory, m_bytesPerLine, qsizetype(bpl), kept, m_format);
    m_bytesPerLine = qsizetype(bpl);
    m_room = QSize(width, std::min<qint64>(rows, m_capacity / bpl));
    m_image = View(want);
    if (m_image.isNull())
        return true;
    FillOutside(m_image, kept, fill);
    MarkClean(fill, keptDirty.intersected(m_image.rect()));
    return true;
}

// New memory, with room to spare in the picture's own format when there is
// memory for it; the top left `kept` pixels are copied over.
bool RoomyImage::MoveToNewMemory(QSize want, QImage::Format format, QColor fill, QSize kept, QRect keptDirty)
{
    const qint64 wantPixels = qint64(want.width()) * want.height();
    QSize room = format == m_format ? QSize(RoomFor(want.width(), m_room.width()), RoomFor(want.height(), m_room.height()))
                                    : want;
    if (qint64(room.width()) * room.height() > 4 * wantPixels)
        room = want;
    qint64 bpl = RowBytes(room.width(), format);
    qint64 capacity = CapacityFor(room, format);
    if (kept.isEmpty()) {
        // Nothing to copy: the old memory goes first (a copy of the
        // picture still holds it).
        m_image = QImage();
        m_memory.reset();
    }
    void *p = PixelMemory(capacity);
    if (!p) {
        // No room to spare to be had: the picture alone, or nothing.
        room = want;
        bpl = RowBytes(room.width(), format);
        capacity = bpl * room.height();
        p = PixelMemory(capacity);
    }
    if (!p) {
        // The picture stays as it was (or null when it gave up its memory).
        if (kept.isEmpty())
            Release();
        return false;
    }
    const QImage before = m_image;
    m_memory = std::shared_ptr<void>(p, std::free);
    m_capacity = capacity;
    m_room = room;
    m_bytesPerLine = qsizetype(bpl);
    m_format = format;
    m_image = View(want);
    if (m_image.isNull())
        return true;
    if (!kept.isEmpty())
        CopyKept(m_image, before, kept);
    FillOutside(m_image, kept, fill);
    MarkClean(fill, keptDirty.intersected(m_image.rect()));
    return true;
}

void RoomyImage::Fill(QColor c)
{
    if (m_image.isNull())
        return;
    if (m_image.cacheKey() == m_cleanKey && m_cleanColour == c)
        FillRect(m_image, m_dirty, c);
    else if (m_image.depth() == 32)
        FillRect(m_image, m_image.rect(), c);
    else
        m_image.fill(c);
    MarkClean(c, QRect());
}

} // namespace rf
