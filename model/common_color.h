#pragma once
// The table of custom colours of the colour dialog and the last colour
// chosen, kept for the run.
#include <QByteArray>
#include <QColor>

#include <cstdint>

namespace common {

// 16 custom colours of 4 bytes each (red, green, blue, a fourth byte);
// empty at the start of a run.
extern QByteArray CustomColors;


// The colour last chosen in this run (black before the first).
uint32_t LastColor();
void SetLastColor(uint32_t color);

// Colour value conversions (red in the low byte).
uint32_t ToOleColor(const QColor &c);
QColor FromOleColor(uint32_t c);

} // namespace common
