#pragma once
// What the files of the document file share among themselves (not for
// callers: document_file.h is the header of the document file): the frame
// written after a container is made, and the container read out of a file's
// bytes.
#include "docfile/property_bag.h"

#include <QByteArray>
#include <QString>

namespace rf {

// The magic line, the frame of contents of `contentsSize` bytes and the
// container, handed to `out`.
void WriteFramed(const PropertyBag &bag, qsizetype contentsSize, ByteSink &out);

// ReadReadableContainer; `inPlace`: the container's byte arrays are left in
// `fileBytes` (PropertyBag::SetReadableContentsInPlace).
bool ReadContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *damage, QString *error, bool inPlace);

}  // namespace rf
