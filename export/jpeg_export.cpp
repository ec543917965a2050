/*
 * Turns the flattened page into a JPEG in memory, then hands the finished bytes to a whole-file
 * writer. The encoder is set up first, with sampling, quality and comment, then samples the
 * picture and codes it. Refused settings fall back quietly, while a failed sampling or coding ends
 * the export before the target is touched.
 */
#include "export/jpeg_export.h"

#include "export/flatten.h"
#include "export/jpeg.h"
#include "model/write_failure_text.h"
#include "platform/whole_file.h"

namespace rf {

void SamplingFactors(const QString &subSample, int &H1, int &V1)
{
    auto digit = [&subSample](int at) {
        // The bounds test lets short items through: "4" gives 4 and then 0, as index 2 lies past
        // its end.
        return at < subSample.size() && subSample.at(at).isDigit() ? subSample.at(at).digitValue() : 0;
    };
    H1 = digit(0);
    V1 = digit(2);
}

bool EncodeJpegPicture(const QImage &picture, int calidad, const QString &subSample, bool grayScale,
                       const QString &lComment, QByteArray &out, QString *error)
{
    cJpeg jpeg;
    try {
        if (grayScale) {
            jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
        } else {
            int H1 = 0, V1 = 0;
            SamplingFactors(subSample, H1, V1);
            // With "2:1" the chrominance keeps half the luminance's width and its full height.
            jpeg.SetSamplingFrequencies(H1, V1, 1, 1, 1, 1);
        }
    } catch (const JpegError &) {
        // The encoder keeps its default sampling.
    }
    jpeg.setQuality(calidad);
    try {
        jpeg.setComment(lComment);
    } catch (const JpegError &) {
        // A comment the encoder refuses leaves the file without one.
    }
    if (jpeg.SampleHDC(picture, picture.width(), picture.height(), 0, 0) != cJpeg::Done) {
        if (error)
            *error = QStringLiteral("The page picture could not be sampled.");
        return false;
    }
    // On failure `out` keeps its earlier contents.
    if (jpeg.SaveToMemory(out) != cJpeg::Done) {
        if (error)
            *error = jpeg.LastErrorText();
        return false;
    }
    return true;
}

bool GuardarJPG(const Document &doc, const QString &Ruta, int calidad, const QString &subSample,
                bool grayScale, const QString &lComment, const FlattenHost &hooks, QString *error)
{
    // Has to come before PageImage() is read below, which supplies the flattened picture.
    GuardarBitmap(doc, QString::fromLatin1(kNoSave), nullptr, 0, false, hooks);
    QByteArray data;
    if (!EncodeJpegPicture(hooks.PageImage(), calidad, subSample, grayScale, lComment, data, error))
        return false;
    return WriteWholeFileTold(Ruta, data, error);
}

}  // namespace rf
