/*
 * Packs colours into one number and unpacks them again, and runs the colour dialog on top of that.
 * ShowColorDialog copies the CustomColors bytes into a request, passes it to the message service's
 * handler and writes changed colours back. An accepted valid colour is also kept in g_lastColor,
 * which LastColor returns and the next dialog starts on.
 */
#include "app/core/common_color.h"

#include "platform/message_service.h"

namespace common {

QByteArray CustomColors;

namespace {
uint32_t g_lastColor = 0;
}

uint32_t ToOleColor(const QColor &c)
{
    // Converted first, as the colour may be held in another model such as HSV. Red 255, green 128
    // and blue 0 give 255 + 128 * 256 = 33023.
    const QColor rgb = c.toRgb();
    return uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16);
}

QColor FromOleColor(uint32_t c)
{
    return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
}

uint32_t LastColor()
{
    return g_lastColor;
}

ColorDialogResult ShowColorDialog(QWidget *owner, int /*centre: Qt centres dialogs over their owner*/)
{
    if (CustomColors.size() != 64)
        CustomColors = QByteArray(64, char(254));
    rf::ColorRequest request;
    request.initial = FromOleColor(g_lastColor);
    for (int i = 0; i < 16; ++i) {
        const auto *p = reinterpret_cast<const uint8_t *>(CustomColors.constData()) + i * 4;
        request.customColors.append(QColor(p[0], p[1], p[2]));
    }
    const rf::ColorAnswer answer = rf::MessageService::handler().chooseColor(owner, request);

    // The table takes what the dialog left; unchanged colours keep their
    // fourth byte.
    for (int i = 0; i < 16 && i < answer.customColors.size(); ++i) {
        const QColor c = answer.customColors[i].toRgb();
        if (!c.isValid() || c == request.customColors[i])
            continue;
        CustomColors[i * 4] = char(c.red());
        CustomColors[i * 4 + 1] = char(c.green());
        CustomColors[i * 4 + 2] = char(c.blue());
        CustomColors[i * 4 + 3] = 0;
    }

    ColorDialogResult result;
    if (answer.accepted && answer.color.isValid()) {
        result.color = ToOleColor(answer.color);
        result.cancelled = false;
        g_lastColor = result.color;
    }
    return result;
}

} // namespace common
