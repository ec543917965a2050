#pragma once
// The logic of mouse and keyboard work on the page that needs no widget:
// the rubber band's rectangle and its "strictly inside" selection, grid
// snapping (halves to even), the axis locks of a drag, the magnet that
// lines a dragged box up with the others, resizing from the corner, the
// live-redraw rule of a drag and the arrow-key moves. The window's mouse
// handlers call these and keep the widgets (band shape, guide lines, marks,
// pointer) in step with the results.
//
// Coordinates are page twips; X - DownX is the mouse travel since the press.
#include "model/document.h"
#include "model/page_room.h"
#include "model/editing.h"

#include <QList>

#include <optional>

namespace rf {

// Shift argument of mouse and key events.
inline constexpr int kShiftKey = 1;
inline constexpr int kCtrlKey = 2;
inline constexpr int kAltKey = 4;

// ---- rubber band ----

struct BandRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    bool operator==(const BandRect &) const = default;
};

// The band from its anchor (BandX, BandY) to the mouse (X, Y): the same
// rectangle whichever way it was dragged.
BandRect BandFromPoints(double BandX, double BandY, double X, double Y);

// End of a band: the selection becomes exactly the boxes strictly inside the
// rectangle (`SeleccionarSele`), and the new `BandedBoxes` (their indices,
// ascending) is returned.
QList<int> SeleccionarBanda(Document &doc, const BandRect &band);

// Indices of the selected boxes, ascending.
QList<int> SelectedIndices(const Document &doc);

// The easy-mode circle around the centre of box `index`: a square of side
// 2 x `radiofacil` centred on the box (the band shape drawn as a circle).
BandRect EasyCircle(const Document &doc, int index);

// ---- the largest page ----

// The page reaches 240 twips right of and below its farthest box.
inline constexpr double kPageMargin = 240;

// Where the selected boxes reach: their farthest right and bottom edges,
// each with the page's margin added (`any` false when none is selected).
struct GroupEdges {
    double right = 0;
    double bottom = 0;
    bool any = false;
};
GroupEdges SelectedEdges(const Document &doc);

// After a move of the selected boxes (`before`: where they reached before
// it), the page they would make grow must stay within the largest page, as
// the page's growth keeps the page itself: the group goes back across
// until it fits beside the height the page needed before the move, then
// back up until it fits below the width it now needs. The group keeps its
// layout; it moves back by whole grid steps (`stepX`, `stepY`; 0 or less:
// whole twips), so that boxes on the grid stay on it. Returns whether
// anything moved.
bool KeepSelectedWithinLargestPage(Document &doc, const GroupEdges &before, double stepX = 0, double stepY = 0);

// ---- grid ----

// step x Round(value / step), halves to even; nothing for a step of 0 (or
// a result that is not finite): the caller then leaves the value alone. A
// step too fine to count the steps to `value` leaves `value` as it is.
std::optional<double> SnapToGrid(double value, double step);

// ---- resizing ----

// True in the resize corner: X > Width - 120 and Y > Height - 120 (box
// coordinates, strict).
bool InResizeCorner(const BoxData &box, double X, double Y);

// Resizing box `index` with the mouse at (X, Y) inside it: with the grid the
// size becomes a grid multiple, without it the corner lies 60 twips beyond
// the mouse. An axis whose grid step is 0 keeps its size, and so does one
// whose new size would be below zero (the corner dragged past the box's own
// left or top edge: a box has no such size). The box grows no farther than
// the largest page lets it (a box already past it grows no more).
void RedimensionarCuadro(Document &doc, int index, double X, double Y);

// ---- magnet ----

// One axis of the magnet (`NearestBorder`).
struct MagnetSnap {
    double result = 0;   // where the dragged box goes on this axis
    int nearest = 0;     // the box whose edge is nearest (0 when none)
    bool snapped = false;
    double target = 0;   // that box's Left or Top (the guide line), when snapped
};

// `NearestBorder(Index, VoH, XY)`: the box other than `Index` whose Left
// (VoH false) or Top (VoH true) is nearest to XY (ties: the lower index);
// when it lies strictly closer than GridX (GridY), the result is that edge,
// else XY. With `skipSelected` the selected boxes are no candidates (they
// move with the dragged box).
MagnetSnap NearestBorder(const Document &doc, int Index, bool VoH, double XY, bool skipSelected = false);

// ---- dragging ----

struct DragResult {
    bool magnet = false;  // the magnet was used: the window shows or hides
    MagnetSnap horizontal;  // guide line mgline(0) and SnapBoxes(0)
    MagnetSnap vertical;    // guide line mgline(1) and SnapBoxes(1)
};

// One mouse move of a drag: every selected box is shifted by the travel
// (dx, dy) of the pressed box `Index`:
//  - Shift: only Left changes (grid-snapped when `Grid`);
//  - Ctrl: only Top changes (grid-snapped when `Grid`);
//  - neither, magnet on: the pressed box's free position is snapped by the
//    magnet (against the boxes that are not selected) and every selected box
//    moves by the pressed box's offset, keeping the group's shape;
//  - neither, magnet off: each box moves and snaps to the grid on its own;
//  - any other combination: nothing moves.
// The moved group is then kept within the largest page
// (KeepSelectedWithinLargestPage, by grid steps when `Grid`).
DragResult ArrastrarCuadros(Document &doc, int Index, double dx, double dy, int Shift, bool MagnetOn);

// The end of a drag by the user: when a selected box lies above or left of
// the page (no scroll bar reaches negative positions), every selected box
// moves by the same amount so that the outermost comes back to 0 on that
// axis; the group keeps its layout. Returns whether anything moved. Boxes
// that documents and plug-ins place are not passed through here. The group
// is then kept within the largest page, which wins over the page's top and
// left edges for a group too large for both.
bool TraerArrastradosALaPagina(Document &doc);

// The live redraw of a drag runs only when the current box's Left, written
// as decimal text, ends in "15".
bool LiveRedrawDue(float left);

// ---- keys ----

// `CuadroKeyEvent(KeyCode)`: Delete (46) deletes the selected boxes
// (`BorrarSeleccion`); the arrows (37 left, 38 up, 39 right, 40 down) move
// every selected box 45 twips (within the largest page); then, for every
// key, a redraw (NumOpt 0).
void CuadroKeyEvent(Document &doc, EditingHost &host, int KeyCode);

}  // namespace rf
