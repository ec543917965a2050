#pragma once
// The banded gradient of the About box: 64 horizontal bands of solid colour.
#include <cstdint>

class QImage;
class QPainter;
class QSize;

namespace pobos {

// Paints 64 horizontal bands from row `topRow` down to the bottom of a target
// of `size` pixels, from `topColor` to one step short of `bottomColor`
// (colours with red in the low byte).
void PintarDegradado(QPainter &painter, const QSize &size, uint32_t topColor,
                     uint32_t bottomColor, int topRow);
void PintarDegradado(QImage &target, uint32_t topColor, uint32_t bottomColor, int topRow);

} // namespace pobos
