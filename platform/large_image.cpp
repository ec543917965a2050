#include "platform/large_image.h"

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

// Memory for `bytes` bytes of pixels, to be released with std::free; null
// when it cannot be had. From a quarter of a large page up it is aligned to
// large pages: the window's first page picture (about 1 MB) then takes one
// fault instead of a few hundred, at the cost of the rest of its large page.
void *PixelMemory(qint64 bytes)
{
    if (bytes <= 0 || bytes > qint64(INT32_MAX) * 4)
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
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
        std::fill(row + area.left(), row + area.left() + area.width(), value);
    }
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

} // namespace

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

void RoomyImage::Fit(QSize want, QImage::Format format, QColor fill)
{
    if (!m_image.isNull() && m_image.size() == want && m_image.format() == format)
        return;
    const QSize old = m_image.isNull() ? QSize() : m_image.size();
    // What of the old picture may differ from the fill colour.
    const bool clean = !m_image.isNull() && m_image.cacheKey() == m_cleanKey && m_cleanColour == fill;
    const QRect dirty = clean ? m_dirty : QRect(QPoint(0, 0), old);
    if (want.isEmpty()) {
        m_image = QImage();
        m_memory.reset();
        m_room = QSize();
        return;
    }
    const qint64 wantPixels = qint64(want.width()) * want.height();
    const qint64 roomPixels = qint64(m_room.width()) * m_room.height();
    if (InMemory() && format == m_format && want.width() <= m_room.width() && want.height() <= m_room.height()
        && wantPixels * 4 >= roomPixels) {
        // Within the room: the rows keep their places.
        m_image = View(want);
        if (m_image.isNull())
            return;
        FillOutside(m_image, old, fill);
        MarkClean(fill, dirty.intersected(m_image.rect()));
        return;
    }

    QSize room = format == m_format ? QSize(RoomFor(want.width(), m_room.width()), RoomFor(want.height(), m_room.height()))
                                    : want;
    if (qint64(room.width()) * room.height() > 4 * wantPixels)
        room = want;
    const qint64 bpl = RowBytes(room.width(), format);
    void *p = PixelMemory(bpl * room.height());
    if (!p) {
        // No room to spare to be had: the picture alone, or nothing.
        m_image = QImage();
        m_memory.reset();
        m_room = QSize();
        return;
    }
    const QImage before = m_image;
    m_memory = std::shared_ptr<void>(p, std::free);
    m_room = room;
    m_bytesPerLine = qsizetype(bpl);
    m_format = format;
    m_image = View(want);
    if (m_image.isNull())
        return;
    const int w = std::min(old.width(), want.width());
    const int h = std::min(old.height(), want.height());
    if (w > 0 && h > 0) {
        if (before.format() == format) {
            const qsizetype rowBytes = qsizetype(RowBytes(w, format));
            for (int y = 0; y < h; ++y)
                std::memcpy(m_image.scanLine(y), before.constScanLine(y),
                            std::size_t(std::min({rowBytes, before.bytesPerLine(), m_bytesPerLine})));
        } else {
            QPainter painter(&m_image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(0, 0), before, QRect(0, 0, w, h));
        }
    }
    FillOutside(m_image, QSize(w, h), fill);
    MarkClean(fill, dirty.intersected(m_image.rect()));
}

void RoomyImage::Fill(QColor c)
{
    if (m_image.isNull())
        return;
    if (m_image.cacheKey() == m_cleanKey && m_cleanColour == c)
        FillRect(m_image, m_dirty, c);
    else
        m_image.fill(c);
    MarkClean(c, QRect());
}

} // namespace rf
