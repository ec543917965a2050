/*
 * Paints a page background as filled horizontal bands whose colour moves a little from one band to
 * the next. RedibujarFondo looks up a preset by index, copies its row and hands it to
 * DrawGradient, which limits the divisors, works out one step per channel and draws downwards from
 * the start line. The tables are constant and nothing is kept here between calls; RestaurarFondo
 * sets SelGradient to -1, an index without a row.
 */
#include "render/background.h"

#include "graphics/surface.h"
#include "platform/rounding.h"

#include <cmath>
#include <exception>

namespace rf::render {

namespace {

// The preset table, one row per list entry. Index 42 ("43) Amarillo, Rojo y
// Gris") takes the table's last row, which no other entry uses.
constexpr GradientPreset kPresets[kGradientPresetCount] = {
    {0, 255, 185, 341, 50, 1, 1, 1, 1},     // 0
    {3, 348, 287, 122, 5, 1, 1, 1, 1},      // 1
    {0, 366, 261, 100, 76, 1, 1, 1, 1},     // 2
    {255, 255, 255, 151, 50, 1, 1, 1, 1},   // 3
    {138, 138, 138, 236, 50, 1, 1, 1, 1},   // 4
    {179, 136, 147, 0, 50, 1, 1, 1, 1},     // 5
    {219, 201, 95, 245, 50, 1, 1, 1, 1},    // 6
    {0, 0, 0, 0, 50, 1, 1, 1, 1},           // 7
    {50, 50, 50, 175, 50, 1, 2, 1, 1},      // 8
    {0, 255, 0, 341, 50, 1, 13, 20, 2},     // 9
    {0, 0, 0, 175, 50, 1, 1, 1, 1},         // 10
    {228, 83, 145, 215, 50, 1, 20, 2, 20},  // 11
    {0, 255, 185, 512, 50, 1, 1, 5, 3},     // 12
    {147, 173, 247, 167, 65, 1, 1, 1, 1},   // 13
    {11, 105, 219, 404, 50, 1, 1, 1, 1},    // 14
    {33, 31, 406, 194, 50, 1, 10, 3, 3},    // 15
    {95, 0, 255, 178, 192, 1, 1, 1, 1},     // 16
    {0, 166, 255, 0, 255, 1, 1, 1, 1},      // 17
    {168, 0, 512, 279, 62, 1, 1, 2, 2},     // 18
    {100, 0, 255, 255, 50, 1, 1, 1, 1},     // 19
    {103, 68, 14, 62, 97, 1, 1, 1, 1},      // 20
    {485, 501, 205, 142, 46, 1, 1, 1, 1},   // 21
    {512, 255, 185, 158, 50, 1, 1, 1, 1},   // 22
    {50, 50, 50, 175, 50, 1, 1, 1, 1},      // 23
    {0, 414, 185, 349, 5, 3, 4, 3, 2},      // 24
    {108, 255, 207, 161, 50, 1, 1, 1, 1},   // 25
    {0, 255, 105, 341, 50, 1, 1, 1, 1},     // 26
    {76, 197, 3, 255, 131, 1, 1, 1, 1},     // 27
    {7, 88, 139, 235, 5, 1, 1, 1, 5},       // 28
    {88, 145, 199, 336, 40, 1, 1, 1, 1},    // 29
    {180, 0, 462, 428, 34, 1, 1, 1, 1},     // 30
    {255, 166, 0, 0, 255, 1, 1, 1, 1},      // 31
    {501, 205, 142, 294, 5, 1, 1, 1, 1},    // 32
    {255, 166, 255, 0, 255, 1, 1, 1, 1},    // 33
    {180, 0, 462, 27, 34, 1, 1, 1, 1},      // 34
    {512, 216, 237, 193, 70, 1, 1, 1, 1},   // 35
    {255, 255, 255, 255, 50, 1, 1, 1, 1},   // 36
    {512, 512, 512, 260, 32, 50, 1, 1, 1},  // 37
    {426, 512, 512, 0, 32, 1, 1, 1, 1},     // 38
    {426, 432, 512, 37, 32, 1, 1, 1, 1},    // 39
    {426, 512, 275, 0, 32, 1, 1, 1, 1},     // 40
    {392, 276, 247, 163, 55, 1, 1, 1, 1},   // 41
    {512, 323, 321, 219, 30, 1, 1, 1, 1},   // 42
};

// Must keep the order of kPresets, since both tables are read with the same index. An entry
// missing at the end would still compile and leave a null pointer.
const char *const kPresetNames[kGradientPresetCount] = {
    "01) Verde Azul y Blanco",
    "02) Agua, Verde y Gris",
    "03) Agua Verde y Negro",
    "04) Argent",
    "05) Argent invertido",
    "06) Beis - Negro",
    "07) Beis - Blanco",
    "08) Negro",
    "09) Negro - Agua",
    "10) Negro - Agua 2",
    "11) Negro y Gris",
    "12) Negro y Verde",
    "13) Negro, Rojo y Rosa",
    "14) Azul pálido y Gris",
    "15) Azul - Blanco",
    "16) Línea azul",
    "17) Azul Magenta",
    "18) Azul Variación",
    "19) Azul, Rosa y Naranja",
    "20) Azul, Rojo y Blanco",
    "21) Marrón y Gris",
    "22) Oro",
    "23) Puesta de sol",
    "24) Gris",
    "25) Verde - Azul",
    "26) Verde - Gris",
    "27) Verde, Agua y Blanco",
    "28) Verde y Amarillo",
    "29) Verde y Amarillo II",
    "30) Cielo",
    "31) Rosa - Blanco",
    "32) Naranja",
    "33) Naranja Amarillo y Blanco",
    "34) Rosa",
    "35) Rosa, Azul y Negro",
    "36) Rosa, Rojo y Gris",
    "37) Blanco",
    "38) Entramado blanco",
    "39) Entramado blanco II",
    "40) Efecto luz",
    "41) Efecto luz II",
    "42) Blanco, Amarillo, Verde y Negro",
    "43) Amarillo, Rojo y Gris",
};

bool Fits16(int32_t v)
{
    return v >= -32768 && v <= 32767;
}

// Changes the caller's variable: -3 becomes 1, 25 becomes 20. The lower limit also keeps
// DrawGradient from dividing by zero.
void LimitDivisor(int16_t &m)
{
    if (m <= 0)
        m = 1;
    else if (m >= 20)
        m = 20;
}

} // namespace

std::optional<GradientPreset> GradientPresetRow(int index)
{
    if (index < 0 || index >= kGradientPresetCount)
        return std::nullopt;
    return kPresets[index];
}

const char *GradientPresetName(int index)
{
    if (index < 0 || index >= kGradientPresetCount)
        return "";
    return kPresetNames[index];
}

// The step comes from the full surface height, not from the distance between StartLine and
// StopLine, so a range shorter than the surface stops before ColorStop is reached. At height
// 10000, preset 0 moves red by 341 * 50 / 10000 = 1.705 a band.
void DrawGradient(clsSurface &TheObj, int16_t ColorRed, int16_t ColorGreen, int16_t ColorBlue,
                  int16_t ColorStop, int16_t ColorBandSize, int32_t StartLine, int32_t StopLine,
                  int16_t ModLine, int16_t AutoReDrawObj, int16_t &MoreR, int16_t &MoreG, int16_t &MoreB)
{
    Q_UNUSED(AutoReDrawObj);
    LimitDivisor(MoreR);
    LimitDivisor(MoreG);
    LimitDivisor(MoreB);

    int32_t H = 0;
    int32_t W = 0;
    try {
        H = CLng(TheObj.ScaleHeight());
        W = CLng(TheObj.ScaleWidth());
    } catch (const std::exception &) {
        return; // an object without a size gets nothing painted
    }

    const int16_t start[3] = {ColorRed, ColorGreen, ColorBlue};
    const int16_t divisor[3] = {MoreR, MoreG, MoreB};
    float value[3];
    float step[3];
    for (int c = 0; c < 3; ++c) {
        value[c] = float(start[c]);
        step[c] = 0;
        // The per-band step is formed in 16-bit arithmetic: a product that
        // does not fit leaves the channel at its start value.
        const int32_t diff = int32_t(ColorStop) - int32_t(start[c]);
        // Fits 32 bits even at the extremes, 65535 * 32768. In preset 17 green gives (0 - 166) *
        // 255 = -42330 and blue -65025; neither fits 16 bits, so the page gets one flat colour.
        const int32_t prod = diff * int32_t(ColorBandSize);
        if (Fits16(diff) && Fits16(prod) && H != 0)
            step[c] = float(double(prod) / double(H));
    }

    // With a band size of 0 or less the loop below would never pass StopLine, and ModLine 0 would
    // be a division by zero.
    if (ColorBandSize <= 0 || ModLine == 0)
        return;
    // Whole-number division: 5 with ModLine 3 gives 1, and 32 with ModLine 50 gives 0, which
    // leaves thin stripes with the old page showing between them.
    const int32_t bandHeight = int32_t(ColorBandSize) / int32_t(ModLine);

    // y has 64 bits so that adding the band size near the largest 32-bit StopLine cannot wrap.
    // StopLine itself can still start a band.
    for (int64_t y = StartLine; y <= StopLine; y += ColorBandSize) {
        int32_t channel[3];
        bool ok = true;
        for (int c = 0; c < 3; ++c) {
            const double rounded = std::nearbyint(double(value[c]));
            // The quotient is cut towards zero: -1 with divisor 2 becomes 0 and is painted, while
            // with divisor 1 it stays negative and the band is left out. Values above 255 are
            // allowed, so a channel falling from 512 shows as 255 for its first bands.
            int64_t v = int64_t(rounded) / int64_t(divisor[c]);
            if (v > 255)
                v = 255;
            if (v < 0)
                ok = false;
            channel[c] = int32_t(v);
        }
        if (ok) {
            const int32_t colour = channel[0] | (channel[1] << 8) | (channel[2] << 16);
            try {
                TheObj.DLine(-1.0f, float(y - 1), float(W), float(y + bandHeight), colour,
                             QStringLiteral("BF"));
            } catch (const std::exception &) {
                // A band that cannot be painted is left out.
            }
        }
        // Runs for a band left out as well, so the colour stays tied to y.
        value[2] += step[2];
        value[0] += step[0];
        value[1] += step[1];
    }
}

void RedibujarFondo(int index, clsSurface &Disp)
{
    const std::optional<GradientPreset> row = GradientPresetRow(index);
    if (!row)
        return;
    // A copy, because DrawGradient writes the limited divisors back through its references.
    GradientPreset p = *row;
    try {
        DrawGradient(Disp, p.ColorRed, p.ColorGreen, p.ColorBlue, p.ColorStop, p.ColorBandSize, 0,
                     CLng(Disp.ScaleHeight()), p.ModLine, -1, p.MoreR, p.MoreG, p.MoreB);
    } catch (const std::exception &) {
        // Nothing to report: the page keeps what the background step painted.
    }
}

void RestaurarFondo(Document &doc)
{
    doc.SelGradient = -1;
}

} // namespace rf::render
