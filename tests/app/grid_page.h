#pragma once
// The large pages of the tests of what the window draws later (the rest of
// the page, the faces that wait for their turn): boxes of the default style
// in a grid, each linked to the one above it.
#include "model/document.h"

#include <QString>

#include <functional>

// Fills `doc`, fresh from ResetDefault(), with `columns` x `rows` boxes of
// the default style in a grid from (240, 240) twips, `stepX` x `stepY`
// twips apart (where not given, each box's own size and 240 between), each
// captioned "Cuadro <i>" and shown, `each` then called on every box; each
// box is linked to the one above it, and with `linkFirstRow` each box of
// the first row to its left neighbour.
inline void MakeGridPage(rf::Document &doc, int columns, int rows, bool linkFirstRow, float stepX = 0,
                         float stepY = 0, const std::function<void(rf::BoxData &, int)> &each = {})
{
    for (int i = 1; i < columns * rows; ++i)
        doc.AddBoxFromBox0();
    const rf::BoxData &first = doc.Box(0);
    if (stepX == 0)
        stepX = first.Width + 240;
    if (stepY == 0)
        stepY = first.Height + 240;
    for (int i = 0; i < doc.Count(); ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Left = 240 + float(i % columns) * stepX;
        b.Top = 240 + float(i / columns) * stepY;
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
        if (each)
            each(b, i);
    }
    for (int i = linkFirstRow ? 1 : columns; i < doc.Count(); ++i)
        doc.Ligar(i >= columns ? i - columns : i - 1, i);
}
