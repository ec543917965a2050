#pragma once
// A document whose page draws nothing but its boxes: a white background, no
// gradient, grid, paper limits, page border, shadows or arrows.
#include "model/document.h"

namespace rf::test {

inline Document PlainPageDocument()
{
    Document doc;
    doc.ResetDefault();  // document defaults, one box
    doc.FondoTipo = 0;
    doc.fondocolor = 0xFFFFFF;
    doc.SelGradient = -1;
    doc.Grid = false;
    doc.GridP = false;
    doc.dibujarlimites = false;
    doc.dibujarborde = false;
    doc.TransImage = false;
    doc.DoSh = false;
    doc.Flechas = false;
    return doc;
}

}  // namespace rf::test
