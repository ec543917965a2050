#include "model/color_steps.h"

#include <cmath>

namespace rf {

namespace {

// Channels of a colour as the colour dialog's long_to_rgb splits them:
// truncating divisions, remainders with the dividend's sign, a negative
// channel taken as 0 (so a system colour number gives black).
void LongToRgb(int32_t c, int32_t &red, int32_t &green, int32_t &blue)
{
    blue = c / 65536;
    const int32_t rest = c % 65536;
    green = rest / 256;
    red = rest % 256;
    if (blue < 0)
        blue = 0;
    if (green < 0)
        green = 0;
    if (red < 0)
        red = 0;
}

int32_t Join(double red, double green, double blue)
{
    const int64_t r = int64_t(std::nearbyint(red));
    const int64_t g = int64_t(std::nearbyint(green));
    const int64_t b = int64_t(std::nearbyint(blue));
    return int32_t(r + 256 * g + 65536 * b);
}

} // namespace

int32_t MasClaro(int32_t color, double factor)
{
    int32_t r, g, b;
    LongToRgb(color, r, g, b);
    auto up = [&](double v) { return v + factor > 255 ? 255.0 : v + factor; };
    return Join(up(r), up(g), up(b));
}

int32_t MasOscuro(int32_t color, double factor)
{
    int32_t r, g, b;
    LongToRgb(color, r, g, b);
    auto down = [&](double v) { return v - factor < 0 ? 0.0 : v - factor; };
    return Join(down(r), down(g), down(b));
}

} // namespace rf
