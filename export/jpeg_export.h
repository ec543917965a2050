#pragma once
// The JPEG export: the flattened page encoded by cJpeg and written whole.
#include "model/document.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace rf {

class FlattenHost;

// The luminance factors of an item of the sampling list: its first and its
// third character ("2:2  [Defecto]" gives 2 and 2); 0 for a character that
// is no digit.
void SamplingFactors(const QString &subSample, int &H1, int &V1);

// Encodes the picture in memory: quality 1..100 (others leave the encoder's
// own), the sampling item's luminance factors with 1 x 1 chrominance, or
// one grey component when `grayScale`; the comment as a COM segment (none
// when empty or refused). A sampling item the encoder refuses leaves its
// default sampling. False with the reason in *error when nothing could be
// encoded.
bool EncodeJpegPicture(const QImage &picture, int calidad, const QString &subSample, bool grayScale,
                       const QString &lComment, QByteArray &out, QString *error = nullptr);

// `GuardarJPG`: flattens the diagram (GuardarBitmap "nosave", an undo
// snapshot), encodes the page picture and writes it to `Ruta` whole (an
// existing file is replaced only by the complete new one). False with the
// reason in *error when the encoding or the write failed.
bool GuardarJPG(const Document &doc, const QString &Ruta, int calidad, const QString &subSample,
                bool grayScale, const QString &lComment, const FlattenHost &hooks, QString *error = nullptr);

}  // namespace rf
