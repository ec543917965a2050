/*
 * Recognises a picture by its leading bytes and reads its size from fixed header offsets, or for
 * JPEG by walking the segments. ReadImageInfoOf does the work and keeps no state; ReadImageInfo
 * stores its result in g_last, which the three getters read. Two further checks tell whether
 * FreeImage loads and whether the helper program that uses it can be run.
 */
#include "pictures/image_info.h"

#include "pictures/freeimage_runtime.h"
#include "pictures/picture_decoder.h"

#include <QFileInfo>

namespace InfoImage {

namespace {

// Replaced whole by each ReadImageInfo, so the getters must be read before the next call.
ImageInfo g_last;

uint8_t At(const QByteArray &b, qsizetype i)
{
    // Without the cast a signed char of 0xFF would compare as -1 and match no signature byte.
    return static_cast<uint8_t>(b[i]);
}

bool Starts(const QByteArray &b, std::initializer_list<uint8_t> sig, qsizetype needed)
{
    // `needed` covers the signature and the size fields behind it, so it must be no smaller than
    // the signature.
    if (b.size() < needed)
        return false;
    qsizetype i = 0;
    for (uint8_t v : sig) {
        if (At(b, i++) != v)
            return false;
    }
    return true;
}

} // namespace

int32_t ReadWordLE(const QByteArray &bytes, qsizetype offset)
{
    if (offset < 0 || offset + 1 >= bytes.size())
        return 0;
    // The bytes 0x20 0x03 give 32 + 256 * 3 = 800.
    return int32_t(At(bytes, offset)) + 256 * int32_t(At(bytes, offset + 1));
}

int32_t ReadWordBE(const QByteArray &bytes, qsizetype offset)
{
    if (offset < 0 || offset + 1 >= bytes.size())
        return 0;
    return 256 * int32_t(At(bytes, offset)) + int32_t(At(bytes, offset + 1));
}

ImageInfo ReadImageInfoOf(const QByteArray &b)
{
    ImageInfo info;
    // PNG: the low halves of the header chunk's 32-bit width and height.
    if (Starts(b, {0x89, 0x50, 0x4E}, 24)) {
        info.type = kPng;
        info.width = ReadWordBE(b, 18);
        info.height = ReadWordBE(b, 22);
    }
    if (Starts(b, {'G', 'I', 'F'}, 10)) {
        info.type = kGif;
        info.width = ReadWordLE(b, 6);
        info.height = ReadWordLE(b, 8);
    }
    if (Starts(b, {'B', 'M'}, 24)) {
        info.type = kBmp;
        // The low halves of two 32-bit little-endian fields; the height's ends at byte 23, hence
        // the 24 bytes asked for.
        info.width = ReadWordLE(b, 18);
        info.height = ReadWordLE(b, 22);
    }
    if (info.type == kUnknown) {
        // JPEG: find the start of the picture, then walk the markers to the
        // first start-of-frame. Every read stays below n - 1 because the walk
        // stops 10 bytes before the end.
        const qsizetype n = b.size();
        // Negative for fewer than 10 bytes; being signed, it then keeps both loops from running.
        const qsizetype last = n - 10;
        qsizetype i = 0;
        while (i < last && !(At(b, i) == 0xFF && At(b, i + 1) == 0xD8 && At(b, i + 2) == 0xFF))
            ++i;
        if (i < last) {
            i += 2;
            while (i < last) {
                if (At(b, i) == 0xFF && At(b, i + 1) != 0xFF) {
                    const uint8_t marker = At(b, i + 1);
                    // From the marker at i, the length is at i + 2, the sample precision at i + 4,
                    // the height at i + 5 and the width at i + 7.
                    if (marker >= 0xC0 && marker <= 0xC3) {
                        info.type = kJpeg;
                        info.height = ReadWordBE(b, i + 5);
                        info.width = ReadWordBE(b, i + 7);
                        break;
                    }
                    // To the segment's last byte; the next step reaches the
                    // following marker.
                    i += 1 + ReadWordBE(b, i + 2);
                } else {
                    // Also steps over 0xFF fill bytes, one at a time, until the last one before
                    // the marker code.
                    ++i;
                }
            }
        }
    }
    return info;
}

void ReadImageInfo(const QByteArray &bytes)
{
    g_last = ImageInfo{};
    g_last = ReadImageInfoOf(bytes);
}

int32_t ImageInfoWidth() { return g_last.width; }
int32_t ImageInfoHeight() { return g_last.height; }
int32_t ImageInfoType() { return g_last.type; }

bool FreeImageAvailable()
{
    return rf::pictures::FreeImageRuntime::instance().available();
}

bool FreeImageUsable()
{
    // Without the library the helper file is not looked for.
    if (!FreeImageAvailable())
        return false;
    const QFileInfo helper(rf::pictures::PictureDecoderProgram());
    return helper.isFile() && helper.isExecutable();
}

} // namespace InfoImage
