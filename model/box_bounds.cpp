/*
 * Finds the smallest value of one box measure in a single scan, the measure being chosen by a
 * numeric code.
 */
#include "model/box_bounds.h"

#include "model/codes.h"

#include <algorithm>

namespace rf {

QVariant Minimo(const Document &doc, qint32 prop)
{
    auto value = [&](const BoxData &b) -> float {
        switch (prop) {
        case kMinimoHeight: return b.Height;
        case kMinimoWidth: return b.Width;
        case kMinimoLeft: return b.Left;
        default: return b.Top;
        }
    };
    // Unknown codes must be turned away here, because the default branch of value would read them
    // as Top.
    if (prop != kMinimoHeight && prop != kMinimoWidth && prop != kMinimoLeft && prop != kMinimoTop)
        return QVariant();
    float m = value(doc.Box(0));
    for (int i = 1; i < doc.Count(); ++i) m = std::min(m, value(doc.Box(i)));
    return QVariant::fromValue(m);
}

}  // namespace rf
