#pragma once
// A reader of documents' thumbnails for which no file is a document: a "qzm"
// file then loads as the placeholder picture, as any file that is not a
// document of the binary kind does. For tests and benchmarks below the
// document-file layer.
#include "pictures/picture_loader.h"

namespace rf::test {

struct NoDocumentThumbnails final : pictures::DocumentThumbnailReader
{
    bool IsBinary(const QString &) const override { return false; }
    QByteArray GetThumbnailBits(const QString &) const override { return {}; }
};

} // namespace rf::test
