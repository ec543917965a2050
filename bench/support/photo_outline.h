#pragma once
// A teacher's outline of photos, shared by the benchmarks that open it.
#include "docfile/document_file.h"
#include "model/document.h"
#include "bench/support/pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace bench {

constexpr int kOutlineBoxes = 200;
constexpr int kOutlineColumns = 10;

// Writes to `path` the outline: 200 boxes of 3 000 x 2 000 twips in rows of
// ten, with `pictures` each showing a photo of its own of 800 x 600 pixels
// (JPEG and PNG in turn, each of its own phase), each box linked to the one
// above it (the first row to its left neighbour), alpha shadows on.
inline void WritePhotoOutline(const QString &path, bool pictures)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.DoSh = true;
    doc.TipoSombra = 2; // alpha shadows
    for (int i = 1; i < kOutlineBoxes; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < kOutlineBoxes; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Width = 3000;
        b.Height = 2000;
        b.Left = float(240 + (i % kOutlineColumns) * (3000 + 240));
        b.Top = float(240 + (i / kOutlineColumns) * (2000 + 240));
        b.Caption = QStringLiteral("Foto %1").arg(i);
        b.Visible = true;
        if (!pictures)
            continue;
        const bool png = i % 2 == 1;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        MakePhoto(800, 600, i + 1).save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 90);
        b.PicArray = bytes;
        b.PictureName = QStringLiteral("foto_%1.%2").arg(i).arg(png ? QStringLiteral("png") : QStringLiteral("jpg"));
        b.UsePicture = true;
    }
    for (int i = 1; i < kOutlineBoxes; ++i)
        doc.Ligar(i >= kOutlineColumns ? i - kOutlineColumns : i - 1, i);
    rf::GuardarEsquema(doc, path, false, {});
}

} // namespace bench
