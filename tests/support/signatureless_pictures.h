#pragma once
// Picture files whose bytes name no type a reader recognises by their
// contents: an uncompressed Targa (it starts 00 00 02 00, like a cursor) and
// a Photo CD image (no signature at all). Only their file name tells.
#include <QByteArray>
#include <QColor>

namespace rf::test {

// An uncompressed true-colour Targa picture of one colour, rows from the top.
inline QByteArray UncompressedTarga(int w, int h, QColor c)
{
    QByteArray b(18, '\0');
    b[2] = 2;
    b[12] = char(w & 0xFF);
    b[13] = char(w >> 8);
    b[14] = char(h & 0xFF);
    b[15] = char(h >> 8);
    b[16] = 24;
    b[17] = 0x20;
    for (int i = 0; i < w * h; ++i)
        b.append(char(c.blue())).append(char(c.green())).append(char(c.red()));
    return b;
}

// A Photo CD picture of one colour, 768 x 512 at its base resolution (the
// base image's luma and chroma rows at 0x30000).
inline QByteArray PhotoCd()
{
    QByteArray b(2048, char(0xFF));
    b.append("PCD_IPI");
    b.append(QByteArray(0x30000 - b.size(), '\0'));
    for (int pair = 0; pair < 256; ++pair)
        b.append(QByteArray(768 * 2, char(150))).append(QByteArray(384, char(100))).append(QByteArray(384, char(200)));
    return b.append(QByteArray(4096, '\0'));
}

} // namespace rf::test
