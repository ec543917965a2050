#include "platform/large_image.h"

#include <cstdint>
#include <cstdlib>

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

} // namespace

QImage NewLargeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows 32-bit aligned, as QImage lays them out.
    const qint64 bpl = ((qint64(size.width()) * depth + 31) / 32) * 4;
    const qint64 bytes = bpl * size.height();
    // From a quarter of a large page up: the window's first page picture
    // (about 1 MB) then takes one fault instead of a few hundred, at the
    // cost of the rest of its large page.
    if (bytes < qint64(kLargePage) / 4 || bytes > qint64(INT32_MAX) * 4)
        return QImage(size, format);
    const std::size_t rounded = (std::size_t(bytes) + kLargePage - 1) / kLargePage * kLargePage;
    void *p = std::aligned_alloc(kLargePage, rounded);
    if (!p)
        return QImage();
#if defined(MADV_HUGEPAGE)
    // Only advice: where large pages are off the memory is ordinary.
    (void)madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return QImage(static_cast<uchar *>(p), size.width(), size.height(), qsizetype(bpl), format, FreeBuffer, p);
}

} // namespace rf
