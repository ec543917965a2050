// libs: pictures model platform
// Feeds arbitrary bytes through the whole picture-decoding chain on our side:
// the type detection and Qt's readers behind PictureFromPicArray (with the
// outside decoder pointed at a program that does not exist, so every byte
// string Qt cannot read ends in the placeholder), and the reader of the
// outside decoder's answer. Nothing may crash, and a decoded answer must have
// exactly the size it announced.
#include "pictures/picture_decoder.h"
#include "pictures/picture_loader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "picture_chain_fuzz";
    static char *argv[] = {arg0, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        rf::pictures::SetPictureDecoderProgram(QStringLiteral("/nonexistent/ramifloxia-picdecode"));
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    globalImage::ClearPictureCache();
    const globalImage::Picture pic = globalImage::PictureFromPicArray(bytes);
    if (!pic.isNull() && (pic.image.width() < 1 || pic.image.height() < 1))
        std::abort();

    const rf::pictures::DecodeResult r = rf::pictures::ParseDecoderAnswer(bytes);
    if (r.status == rf::pictures::DecodeStatus::Decoded) {
        if (size < size_t(rf::pictures::decoder::kHeaderBytes))
            std::abort();
        if (qint64(r.image.width()) * r.image.height() * 4 + rf::pictures::decoder::kHeaderBytes != qint64(size))
            std::abort();
    }
    return 0;
}
