#pragma once
// Lighter and darker shades of a colour, as the borders and the property
// commands make them.
#include <cstdint>

namespace rf {

// The colour (0x00BBGGRR) with each channel raised (MasClaro, at most 255)
// or lowered (MasOscuro, at least 0) by `factor`; a system colour number
// (negative) counts as black.
int32_t MasClaro(int32_t color, double factor);
int32_t MasOscuro(int32_t color, double factor);

} // namespace rf
