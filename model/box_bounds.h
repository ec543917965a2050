#pragma once
// The smallest position or size over all boxes of a document: asked by name
// and by the scaling of the selected boxes, which keeps the diagram's top
// left corner where it was.
#include "model/document.h"

#include <QVariant>

namespace rf {

// `Minimo(prop)`: the smallest Height (kMinimoHeight, 10), Width
// (kMinimoWidth, 11), Left (kMinimoLeft, 18) or Top (kMinimoTop, 19) over
// all boxes, as a float; an empty (invalid) value for other codes.
QVariant Minimo(const Document &doc, qint32 prop);

}  // namespace rf
