#pragma once
// InfoImage: the pixel size stored in a picture's bytes (PNG, GIF, BMP and
// JPEG headers), and whether FreeImage is on the machine.
//
// The size of the last ReadImageInfo is kept for the whole program and read
// back through ImageInfoWidth/Height/Type right after the call. Bytes too
// short for a header's fixed offsets do not match that header; nothing here
// reads past the end of the bytes.
#include <QByteArray>

#include <cstdint>

namespace InfoImage {

// Type codes.
enum ImageType : int32_t { kUnknown = 0, kGif = 1, kJpeg = 2, kPng = 3, kBmp = 4 };

struct ImageInfo
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t type = kUnknown;
};

// The header's size without touching the program-wide state.
ImageInfo ReadImageInfoOf(const QByteArray &bytes);

// Fills the program-wide state from the bytes.
void ReadImageInfo(const QByteArray &bytes);
// Width and height in pixels (the stored 16-bit fields, read unsigned, so
// 0 to 65535) and the type code of the last ReadImageInfo; all 0 when it
// found nothing.
int32_t ImageInfoWidth();
int32_t ImageInfoHeight();
int32_t ImageInfoType();

// 16-bit fields at an offset: little-endian (byte + 256 x next byte) and
// big-endian (256 x byte + next byte); 0 when the field lies past the end.
int32_t ReadWordLE(const QByteArray &bytes, qsizetype offset);
int32_t ReadWordBE(const QByteArray &bytes, qsizetype offset);

// True when FreeImage can be loaded (looked for again until found once).
bool FreeImageAvailable();
// True when the pictures that need FreeImage can be read: the library loads
// and the picture helper that decodes with it stands beside the program.
bool FreeImageUsable();

} // namespace InfoImage
