#pragma once
// A picture's PNG file bytes, for tests that compare pictures as bytes or
// hand them to a reader.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace rf::test {

// The picture's file bytes in the given format ("PNG", "BMP"...).
inline QByteArray EncodedBytes(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

inline QByteArray PngBytes(const QImage &img)
{
    return EncodedBytes(img, "PNG");
}

} // namespace rf::test
