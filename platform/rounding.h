#pragma once
// Conversions to integers as the plug-in interface's numeric rules do them: to the
// nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
#include <cmath>
#include <cstdint>
#include <limits>

namespace rf {

// Halves-to-even rounding to a double holding an integral value.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

// 16-bit integer conversion (Integer); saturates instead of raising overflow.
inline int16_t CInt(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
    if (r > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(r);
}

// 32-bit integer conversion (Long); saturates instead of raising overflow.
inline int32_t CLng(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

// Integer division as the "\" operator does it: both operands rounded
// (halves to even) first, then truncated toward zero. Division by zero gives 0.
inline int32_t IDiv(double a, double b)
{
    const int64_t x = static_cast<int64_t>(std::nearbyint(a));
    const int64_t y = static_cast<int64_t>(std::nearbyint(b));
    if (y == 0) return 0;
    return static_cast<int32_t>(x / y);
}

constexpr int kTwipsPerPixel = 15;

// Twips to whole pixels, halves to even.
inline int TwipsToPixels(double twips) { return CInt(twips / kTwipsPerPixel); }

} // namespace rf
