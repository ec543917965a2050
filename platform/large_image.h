#pragma once
// Pictures of half a megabyte or more (the page, up to that of a big
// diagram) in memory the system may back with large pages: filling a fresh
// picture otherwise takes one page fault per 4 KiB.
#include <QImage>
#include <QSize>

namespace rf {

// A picture of `size` in `format`, its pixels not yet set; a null picture
// when the memory cannot be had. Pictures under half a megabyte are ordinary
// ones.
QImage NewLargeImage(QSize size, QImage::Format format);

} // namespace rf
