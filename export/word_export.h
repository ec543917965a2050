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

// A path for a new document in the system's temporary folder that no file
// takes yet ("esquema.odt", "esquema-2.odt"...).
QString NuevoDocumentoWord();

// `ExportarWord` without the word processor: flattens the diagram
// (GuardarBitmap "nosave", an undo snapshot), writes the document whole to
// `Ruta`, then repaints the page with every default (a second snapshot).
// False with the reason in *error when the document could not be written.
bool ExportarDocumentoWord(const Document &doc, const QString &Ruta, const FlattenHost &hooks,
                           QString *error = nullptr);

}  // namespace rf
