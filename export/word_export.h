#pragma once
// The word-processor export: the flattened page as a word-processor
// document of its own, an OpenDocument text (a zip holding "mimetype"
// first and stored, "content.xml", "META-INF/manifest.xml" and the page
// picture "Pictures/page.png"), which the desktop then opens with its
// handler. The clipboard is not used.
#include "model/document.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace rf {

class FlattenHost;

// CRC-32 (the zip and PNG polynomial) of the bytes.
quint32 Crc32(const QByteArray &bytes);

// One file of a zip archive.
struct ZipEntry {
    QString name;      // path inside the archive, "/" separated
    QByteArray bytes;
};
// A zip archive whose entries are stored uncompressed, in the given order.
QByteArray BuildStoredZip(const QList<ZipEntry> &entries);

// The OpenDocument text holding the picture, on a paragraph of its own,
// shown at 96 pixels to the inch and scaled down to fit 17 cm across.
// Empty when the picture cannot be encoded.
QByteArray BuildOdt(const QImage &picture);

// The folder of the documents exported for the word processor: "documentos"
// in the per-user data folder, made private (mode 0700) and checked to be a
// real folder of this user. Empty when it cannot be had.
QString CarpetaDocumentosWord();
inline constexpr const char *kCarpetaDocumentosWord = "documentos";
// A new, empty document file in that folder, made exclusively with mode
// 0600 under a name no one can guess ("esquema-XXXXXX.odt") and kept after
// the export. Empty, with the reason in *error, when it cannot be made.
QString NuevoDocumentoWord(QString *error = nullptr);

// `ExportarWord` without the word processor: flattens the diagram
// (GuardarBitmap "nosave", an undo snapshot), writes the document whole to
// `Ruta`, then repaints the page with every default (a second snapshot).
// False with the reason in *error when the document could not be written.
bool ExportarDocumentoWord(const Document &doc, const QString &Ruta, const FlattenHost &hooks,
                           QString *error = nullptr);

}  // namespace rf
