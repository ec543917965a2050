// libs: pictures model platform
// Feeds arbitrary bytes to the picture header reader (the sizes a box's
// picture bytes claim) and to the type detection of picture bytes. Nothing
// may read past the bytes, and the answers must stay in their ranges.
#include "pictures/image_info.h"
#include "pictures/picture_loader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    InfoImage::ReadImageInfo(bytes);
    const int32_t w = InfoImage::ImageInfoWidth();
    const int32_t h = InfoImage::ImageInfoHeight();
    const int32_t t = InfoImage::ImageInfoType();
    if (w < 0 || w > 65535 || h < 0 || h > 65535 || t < 0 || t > 4)
        std::abort();
    if (t == InfoImage::kUnknown && (w != 0 || h != 0))
        std::abort();
    const InfoImage::ImageInfo again = InfoImage::ReadImageInfoOf(bytes);
    if (again.width != w || again.height != h || again.type != t)
        std::abort();
    // Headers with fixed offsets are only recognised when they are complete.
    if ((t == InfoImage::kPng || t == InfoImage::kBmp) && size < 24)
        std::abort();
    if (t == InfoImage::kGif && size < 10)
        std::abort();

    static const QString kTypes[] = {"jpg", "bmp", "gif", "wmf", "emf", "ico", "cur", "qzm", ""};
    const QString type = globalImage::DetectImageType(bytes);
    bool known = false;
    for (const QString &k : kTypes)
        known = known || k == type;
    if (!known)
        std::abort();
    return 0;
}
