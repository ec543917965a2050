#pragma once
// The colour dialog and its table of custom colours, kept for the run.
#include <QByteArray>
#include <QColor>

#include <cstdint>

class QWidget;

namespace common {

// 16 custom colours of 4 bytes each (red, green, blue, a fourth byte);
// empty at the start of a run.
extern QByteArray CustomColors;

struct ColorDialogResult
{
    uint32_t color = 0;      // red in the low byte; 0 when cancelled
    bool cancelled = true;
};

// Shows the colour dialog through the message service, starting on the last
// colour chosen in this run and offering the 16 custom colours of the table
// (filled with 254 first when the table is empty). The table takes back what
// the dialog left, also after a cancel; a custom colour the dialog did not
// change keeps its fourth byte, a changed one gets 0 there.
// `centre` -1 centres over the owner (the Qt dialog does that already).
ColorDialogResult ShowColorDialog(QWidget *owner, int centre = -1);

// The colour last chosen in this run (black before the first).
uint32_t LastColor();

// Colour value conversions (red in the low byte).
uint32_t ToOleColor(const QColor &c);
QColor FromOleColor(uint32_t c);

} // namespace common
