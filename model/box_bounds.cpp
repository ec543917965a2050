#include "model/box_bounds.h"

#include <algorithm>

namespace rf {

QVariant Minimo(const Document &doc, qint32 prop)
{
    auto value = [&](const BoxData &b) -> float {
        switch (prop) {
        case 10: return b.Height;
        case 11: return b.Width;
        case 18: return b.Left;
        default: return b.Top;
        }
    };
    if (prop != 10 && prop != 11 && prop != 18 && prop != 19) return QVariant();
    float m = value(doc.Box(0));
    for (int i = 1; i < doc.Count(); ++i) m = std::min(m, value(doc.Box(i)));
    return QVariant::fromValue(m);
}

}  // namespace rf
