#pragma once
// Page background: the banded gradient painter, the 43 gradient presets and
// "Restaurar fondo".
#include "model/document.h"

#include <array>
#include <cstdint>
#include <optional>

namespace rf {
class clsSurface;
}

namespace rf::render {

// One row of the preset table: the arguments of DrawGradient.
struct GradientPreset
{
    int16_t ColorRed, ColorGreen, ColorBlue, ColorStop, ColorBandSize, ModLine, MoreR, MoreG, MoreB;
};

// Number of entries of the presets list ("01) ..." to "43) ...").
constexpr int kGradientPresetCount = 43;

// The row of preset `index`, nullopt for an index without one (-1 and
// anything outside 0..42).
std::optional<GradientPreset> GradientPresetRow(int index);
// The list text of preset `index` ("" outside 0..42).
const char *GradientPresetName(int index);

// Paints horizontal filled bands ("BF" boxes) from StartLine to StopLine in
// steps of ColorBandSize over the whole width of TheObj, each channel moving
// from its start value towards ColorStop. The per-band step of a channel is
// (ColorStop - start) x ColorBandSize in 16-bit arithmetic over the surface
// height: when that product leaves -32768..32767 the channel keeps its start
// value. Painted channels are divided by MoreR / MoreG / MoreB (limited to
// 1..20 and written back) and taken as 255 above 255. Band height is
// ColorBandSize \ ModLine; ModLine 0 paints nothing, and so does a band size
// of 0 or less. Heights and widths are read in 32-bit arithmetic, so tall
// pages get their gradient too.
void DrawGradient(clsSurface &TheObj, int16_t ColorRed, int16_t ColorGreen, int16_t ColorBlue,
                  int16_t ColorStop, int16_t ColorBandSize, int32_t StartLine, int32_t StopLine,
                  int16_t ModLine, int16_t AutoReDrawObj, int16_t &MoreR, int16_t &MoreG, int16_t &MoreB);

// Paints preset `index` over the whole of Disp (StartLine 0, StopLine the
// surface's height); -1 and indices without a row paint nothing. Never
// changes the document.
void RedibujarFondo(int index, clsSurface &Disp);

// "Restaurar fondo": no preset any more. The caller redraws afterwards.
void RestaurarFondo(Document &doc);

} // namespace rf::render
