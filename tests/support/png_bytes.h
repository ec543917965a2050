#pragma once
// A picture's PNG file bytes, for tests that compare pictures as bytes or
// hand them to a reader.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace rf::test {

inline QByteArray PngBytes(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace rf::test
