/*
 * Packs colours into integers and back, and keeps the last chosen one in a file-local variable.
 */
#include "model/common_color.h"


namespace common {

QByteArray CustomColors;

namespace {
uint32_t g_lastColor = 0;
}

uint32_t ToOleColor(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16);
}

QColor FromOleColor(uint32_t c)
{
    // The top byte is ignored: 0x80FF0000 gives the same blue as 0x00FF0000.
    return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
}

uint32_t LastColor()
{
    return g_lastColor;
}

void SetLastColor(uint32_t color)
{
    g_lastColor = color;
}


} // namespace common
