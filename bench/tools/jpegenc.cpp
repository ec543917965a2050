// libs: export graphics model platform
// jpegenc in.ppm out.jpg quality sampling
// Encodes a picture file (PPM or any type Qt reads) with cJpeg, to compare its
// speed and sizes with other encoders. sampling is the luminance factors
// "H:V" (chrominance 1x1; "1:1" is 4:4:4, "2:2" is 4:2:0) or "grey".
// An existing output file is replaced.
#include "export/jpeg.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <exception>

// Binary PPM (P6, maxval 255) read row by row into a 32-bit picture, the
// format of the program's page picture, held in pixels (allocated like the
// encoder's own large arrays); anything else goes through Qt's readers.
static QImage ReadPicture(const QString &path, QString &error, JpegBytes &pixels)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.peek(64);
        if (head.startsWith("P6")) {
            // Header: magic, width, height, maxval, separated by white space,
            // comments from '#' to the end of the line.
            qint64 pos = 2;
            int values[3] = {0, 0, 0};
            bool ok = true;
            for (int &v : values) {
                while (pos < head.size() && (QChar::isSpace(uchar(head[pos])) || head[pos] == '#')) {
                    if (head[pos] == '#')
                        while (pos < head.size() && head[pos] != '\n')
                            ++pos;
                    ++pos;
                }
                const qint64 start = pos;
                while (pos < head.size() && head[pos] >= '0' && head[pos] <= '9')
                    v = v * 10 + (head[pos++] - '0');
                ok = ok && pos > start && pos - start < 7;
            }
            if (ok && pos < head.size() && QChar::isSpace(uchar(head[pos])) && values[2] == 255 &&
                values[0] > 0 && values[1] > 0) {
                pixels.resize(size_t(values[0]) * size_t(values[1]) * 4);
                QImage image(pixels.data(), values[0], values[1], qsizetype(values[0]) * 4,
                             QImage::Format_RGB32);
                file.seek(pos + 1);
                const qint64 rowBytes = qint64(values[0]) * 3;
                QByteArray row(rowBytes, Qt::Uninitialized);
                for (int y = 0; y < values[1] && !image.isNull(); ++y) {
                    if (file.read(row.data(), rowBytes) != rowBytes) {
                        error = QStringLiteral("file too short");
                        return QImage();
                    }
                    const uchar *p = reinterpret_cast<const uchar *>(row.constData());
                    QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
                    for (int x = 0; x < values[0]; ++x, p += 3)
                        out[x] = qRgb(p[0], p[1], p[2]);
                }
                return image;
            }
        }
        file.close();
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s in.ppm out.jpg quality sampling\n"
                             "  sampling: H:V (luminance factors 1..4) or grey\n", argv[0]);
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = false;
    const int quality = QString::fromLocal8Bit(argv[3]).toInt(&ok);
    if (!ok || quality < 1 || quality > 100) {
        std::fprintf(stderr, "quality must be 1..100\n");
        return 2;
    }
    const QString sampling = QString::fromLocal8Bit(argv[4]).toLower();

    QString error;
    JpegBytes pixels;
    const QImage image = ReadPicture(in, error, pixels);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }

    try {
        cJpeg jpeg;
        if (sampling == QLatin1String("grey") || sampling == QLatin1String("gray")) {
            jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
        } else {
            const QStringList hv = sampling.split(QLatin1Char(':'));
            bool okH = false, okV = false;
            const int h = hv.size() == 2 ? hv[0].toInt(&okH) : 0;
            const int v = hv.size() == 2 ? hv[1].toInt(&okV) : 0;
            if (!okH || !okV) {
                std::fprintf(stderr, "sampling must be H:V or grey\n");
                return 2;
            }
            jpeg.SetSamplingFrequencies(h, v, 1, 1, 1, 1);
        }
        jpeg.setQuality(quality);
        if (jpeg.SampleHDC(image, image.width(), image.height(), 0, 0) != 0) {
            std::fprintf(stderr, "cannot sample the picture\n");
            return 1;
        }
        if (QFile::exists(out))
            QFile::remove(out);
        const int rc = jpeg.SaveFile(out);
        if (rc != 0) {
            std::fprintf(stderr, "cannot write %s (%d) %s\n", argv[2], rc,
                         qPrintable(jpeg.LastErrorText()));
            return 1;
        }
    } catch (const JpegError &e) {
        std::fprintf(stderr, "error %d: %s\n", e.Number(), e.what());
        return 1;
    }
    return 0;
}
