#pragma once
// A page pixel written behind the picture's back, to mark it: writing
// through the picture would give it a new cache key, and the next redraw
// would draw the whole page. A redraw drawn again in part away from the
// pixel leaves the mark. Read each time: a page that changes size moves
// its rows.
#include <QImage>
#include <QPoint>

namespace rf::test {

inline QRgb &PixelBehindKey(const QImage &page, QPoint at)
{
    return reinterpret_cast<QRgb *>(const_cast<uchar *>(page.constScanLine(at.y())))[at.x()];
}

} // namespace rf::test
