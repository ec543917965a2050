#pragma once
// Arrangement commands over the selected boxes: common edges or centre
// lines, common sizes, even spreading and mirrored copies; the smallest
// position or size over all boxes, the number check of the paper size
// fields, and the scaling of the whole document.
//
// Selected boxes are walked in index order; each command that changes the
// diagram ends with one full redraw through EditingHost (NumOpt 0).
#include "model/box_bounds.h"
#include "model/document.h"
#include "model/editing.h"

#include <QList>
#include <QVariant>

namespace rf {

// `Alinear(WoH, ByCenter)`: every selected box on the average line of the
// selection: WoH true the Left (ByCenter: the vertical centre line), false
// the Top (ByCenter: the horizontal centre line). No box selected: nothing,
// not even a redraw. Returns whether anything was done.
bool Alinear(Document &doc, EditingHost &host, bool WoH, bool ByCenter);

// `Igualar(WoH)`: the average Width (WoH true) or Height of the selection
// given to every selected box; no box selected: nothing, no redraw.
bool Igualar(Document &doc, EditingHost &host, bool WoH);

// `Repartir(WoH, ByCenter)`: with p the Left (WoH true) or Top of a box and
// n selected boxes between min and max of p, the r-th selected box in index
// order gets min + r x (max - min) / n. `ByCenter` has no effect. Redraws
// always.
void Repartir(Document &doc, EditingHost &host, bool WoH, const QVariant &ByCenter = QVariant());

// `Simetria(IoD)`: a mirrored copy of every selected box, to the left of
// the selection (IoD true, across its smallest Left) or to its right (across
// its largest right edge), 240 twips further out; the copies are new boxes
// at the next indices with everything a box record carries, no links. After
// the redraw the copies are exactly the selection. Returns their indices.
QList<int> Simetria(Document &doc, EditingHost &host, bool IoD);

// `ScaleData(iFactor)`: multiplies the page size, the line widths, the
// easy-mode radius, the grid steps, the border width, the arrow length and
// every box's font size and geometry by the factor. No redraw. A factor
// that is not a number above zero is refused with a message given to the
// host (the document stays as it was): false.
bool ScaleData(Document &doc, EditingHost &host, double iFactor);

// `NaN(Num)`: true when the value, read as text, is not a number (whole or
// decimal, with a point or the locale's separator, optional sign and
// exponent).
bool NaN(const QVariant &Num);

}  // namespace rf
