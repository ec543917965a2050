#include "model/interaction.h"

#include "model/propstring.h"
#include "platform/rounding.h"

#include <algorithm>
#include <cmath>

namespace rf {

BandRect BandFromPoints(double BandX, double BandY, double X, double Y)
{
    BandRect r;
    r.Left = std::min(X, BandX);
    r.Width = std::fabs(X - BandX);
    r.Top = std::min(Y, BandY);
    r.Height = std::fabs(Y - BandY);
    return r;
}

QList<int> SelectedIndices(const Document &doc)
{
    QList<int> out;
    for (int i = 0; i < doc.Count(); ++i)
        if (doc.Box(i).BorderStyle == 1) out.append(i);
    return out;
}

QList<int> SeleccionarBanda(Document &doc, const BandRect &band)
{
    doc.SeleccionarSele(band.Left, band.Top, band.Right(), band.Bottom());
    return SelectedIndices(doc);
}

BandRect EasyCircle(const Document &doc, int index)
{
    const BoxData &b = doc.Box(index);
    const double cx = double(b.Left) + double(b.Width) / 2;
    const double cy = double(b.Top) + double(b.Height) / 2;
    const double r = doc.radiofacil;
    return BandRect{cx - r, cy - r, 2 * r, 2 * r};
}

namespace {

// Widens `e` to hold box `b`.
void Reach(GroupEdges &e, const BoxData &b)
{
    const double right = double(b.Left) + double(b.Width) + kPageMargin;
    const double bottom = double(b.Top) + double(b.Height) + kPageMargin;
    e.right = e.any ? std::max(e.right, right) : right;
    e.bottom = e.any ? std::max(e.bottom, bottom) : bottom;
    e.any = true;
}

// The edges of the selected boxes, and those of everything else the page
// must hold (the page's own size and the boxes not selected).
void EdgesOf(const Document &doc, GroupEdges *selected, GroupEdges *others)
{
    if (others) {
        others->right = doc.ContWidth();
        others->bottom = doc.ContHeight();
        others->any = true;
    }
    for (int i = 0; i < doc.Count(); ++i) {
        const BoxData &b = doc.Box(i);
        GroupEdges *e = b.BorderStyle == 1 ? selected : others;
        if (e)
            Reach(*e, b);
    }
}

// How far to move back a group that passes its room by `over` twips: whole
// grid steps when there is a usable step, else whole twips.
double BackBy(double over, double step)
{
    const double twips = std::ceil(over);
    if (!(step > 0) || !std::isfinite(step))
        return twips;
    const double steps = step * std::ceil(over / step);
    return std::isfinite(steps) && steps >= over ? steps : twips;
}

// Moves every selected box back by `by` twips across (`across`) or up.
void MoveSelectedBack(Document &doc, bool across, double by)
{
    for (int i = 0; i < doc.Count(); ++i) {
        if (doc.Box(i).BorderStyle != 1)
            continue;
        BoxData &b = doc.MutableBox(i);
        float &v = across ? b.Left : b.Top;
        v = float(double(v) - by);
        doc.NotifyBoxChanged(i, across ? BoxProp::Left : BoxProp::Top);
    }
}

// Moves the selected group back on one axis until its edge there is within
// `room`. The float positions may round a step back up: a further whole
// twip then follows (a few at most).
bool KeepWithin(Document &doc, bool across, double room, double step)
{
    bool moved = false;
    for (int tries = 0; tries < 4; ++tries) {
        GroupEdges sel;
        EdgesOf(doc, &sel, nullptr);
        const double edge = across ? sel.right : sel.bottom;
        if (!sel.any || edge <= room)
            break;
        MoveSelectedBack(doc, across, tries == 0 ? BackBy(edge - room, step) : std::max(1.0, std::ceil(edge - room)));
        moved = true;
    }
    return moved;
}

}  // namespace

GroupEdges SelectedEdges(const Document &doc)
{
    GroupEdges sel;
    EdgesOf(doc, &sel, nullptr);
    return sel;
}

namespace {

// KeepSelectedWithinLargestPage with where the selected boxes (`sel`) and
// everything else (`others`) reach now already known.
bool KeepWithinLargestPage(Document &doc, const GroupEdges &before, const GroupEdges &sel, const GroupEdges &others,
                           double stepX, double stepY)
{
    if (!sel.any || PageSizeFits(std::max(others.right, sel.right), std::max(others.bottom, sel.bottom)))
        return false;
    // Across first, beside the height the page needed before the move: a
    // move down does not push the group to the left.
    const double heightBefore = std::max(others.bottom, before.any ? before.bottom : sel.bottom);
    bool moved = KeepWithin(doc, true, LargestPageSide(heightBefore), stepX);
    // Then up, below the width the page now needs.
    const GroupEdges across = SelectedEdges(doc);
    moved |= KeepWithin(doc, false, LargestPageSide(std::max(others.right, across.right)), stepY);
    return moved;
}

}  // namespace

bool KeepSelectedWithinLargestPage(Document &doc, const GroupEdges &before, double stepX, double stepY)
{
    GroupEdges sel, others;
    EdgesOf(doc, &sel, &others);
    return KeepWithinLargestPage(doc, before, sel, others, stepX, stepY);
}

std::optional<double> SnapToGrid(double value, double step)
{
    if (step == 0 || !std::isfinite(step) || !std::isfinite(value)) return std::nullopt;
    const double q = value / step;
    // A step so fine that the count of steps overflows has a grid line at
    // every position a box can take: the value is on the grid already.
    if (!std::isfinite(q)) return value;
    const double v = step * RoundHalfEven(q);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

bool InResizeCorner(const BoxData &box, double X, double Y)
{
    return X > double(box.Width) - 120 && Y > double(box.Height) - 120;
}

void RedimensionarCuadro(Document &doc, int index, double X, double Y)
{
    if (!doc.IsValidIndex(index)) return;
    const BoxData &was = doc.Box(index);
    double width = was.Width, height = was.Height;
    if (doc.Grid) {
        if (const auto w = SnapToGrid(X, doc.GridX)) width = *w;
        if (const auto h = SnapToGrid(Y, doc.GridY)) height = *h;
    } else {
        width = X + 60;
        height = Y + 60;
    }
    // A corner dragged past the box's own left or top edge asks for a size
    // below zero, which a box cannot have: that side keeps its size.
    if (!(width >= 0)) width = was.Width;
    if (!(height >= 0)) height = was.Height;
    if (width == 0) width = 0;  // not -0
    if (height == 0) height = 0;
    // The box grows no farther than the largest page: across beside the
    // height the page needs, then down below the width it then needs.
    const auto fit = [&](double size, double old, double start, double room, double step) {
        const double space = room - kPageMargin - start;
        if (size <= space)
            return size;
        double most = std::floor(space);
        if (doc.Grid && step > 0 && std::isfinite(step))
            most = step * std::floor(space / step);
        // A box already past the page grows no more.
        return std::max(most, std::min(old, size));
    };
    double othersRight = doc.ContWidth(), othersBottom = doc.ContHeight();
    for (int i = 0; i < doc.Count(); ++i) {
        if (i == index) continue;
        const BoxData &o = doc.Box(i);
        othersRight = std::max(othersRight, double(o.Left) + double(o.Width) + kPageMargin);
        othersBottom = std::max(othersBottom, double(o.Top) + double(o.Height) + kPageMargin);
    }
    const double bottomBefore = double(was.Top) + double(was.Height) + kPageMargin;
    width = fit(width, was.Width, was.Left, LargestPageSide(std::max(othersBottom, bottomBefore)), doc.GridX);
    const double right = double(was.Left) + width + kPageMargin;
    height = fit(height, was.Height, was.Top, LargestPageSide(std::max(othersRight, right)), doc.GridY);
    BoxData &b = doc.MutableBox(index);
    b.Width = float(width);
    b.Height = float(height);
    doc.NotifyBoxChanged(index, BoxProp::Width);
    doc.NotifyBoxChanged(index, BoxProp::Height);
}

MagnetSnap NearestBorder(const Document &doc, int Index, bool VoH, double XY, bool skipSelected)
{
    double best = 3.402823E+38;
    MagnetSnap s;
    for (int i = 0; i < doc.Count(); ++i) {
        if (i == Index) continue;
        const BoxData &b = doc.Box(i);
        if (skipSelected && b.BorderStyle == 1) continue;
        const double v = VoH ? b.Top : b.Left;
        const double d = std::fabs(XY - v);
        if (d < best) {
            best = d;
            s.nearest = i;
            s.target = v;
        }
    }
    const double reach = VoH ? doc.GridY : doc.GridX;
    s.snapped = best < reach;
    s.result = s.snapped ? s.target : XY;
    return s;
}

bool TraerArrastradosALaPagina(Document &doc)
{
    double minLeft = 0, minTop = 0;
    for (int i = 0; i < doc.Count(); ++i) {
        const BoxData &b = doc.Box(i);
        if (b.BorderStyle != 1) continue;
        minLeft = std::min(minLeft, double(b.Left));
        minTop = std::min(minTop, double(b.Top));
    }
    if (minLeft >= 0 && minTop >= 0) return false;
    const GroupEdges before = SelectedEdges(doc);
    for (int i = 0; i < doc.Count(); ++i) {
        if (doc.Box(i).BorderStyle != 1) continue;
        BoxData &b = doc.MutableBox(i);
        if (minLeft < 0) {
            b.Left = float(double(b.Left) - minLeft);
            doc.NotifyBoxChanged(i, BoxProp::Left);
        }
        if (minTop < 0) {
            b.Top = float(double(b.Top) - minTop);
            doc.NotifyBoxChanged(i, BoxProp::Top);
        }
    }
    KeepSelectedWithinLargestPage(doc, before, doc.Grid ? doc.GridX : 0, doc.Grid ? doc.GridY : 0);
    return true;
}

DragResult ArrastrarCuadros(Document &doc, int Index, double dx, double dy, int Shift, bool MagnetOn)
{
    DragResult r;
    if (!doc.IsValidIndex(Index)) return r;
    const bool grid = doc.Grid;
    const GroupEdges before = SelectedEdges(doc);

    if (Shift == 0 && MagnetOn) {
        // The pressed box snaps; the others keep their place relative to it.
        const BoxData &p = doc.Box(Index);
        const double px = p.Left, py = p.Top;
        r.magnet = true;
        r.horizontal = NearestBorder(doc, Index, false, px + dx, true);
        r.vertical = NearestBorder(doc, Index, true, py + dy, true);
        const double ox = r.horizontal.result - px;
        const double oy = r.vertical.result - py;
        for (int i = 0; i < doc.Count(); ++i) {
            if (doc.Box(i).BorderStyle != 1) continue;
            BoxData &b = doc.MutableBox(i);
            b.Left = float(b.Left + ox);
            b.Top = float(b.Top + oy);
            doc.NotifyBoxChanged(i, BoxProp::Left);
            doc.NotifyBoxChanged(i, BoxProp::Top);
        }
        KeepSelectedWithinLargestPage(doc, before);
        return r;
    }

    if (Shift != 0 && Shift != kShiftKey && Shift != kCtrlKey) return r;

    for (int i = 0; i < doc.Count(); ++i) {
        if (doc.Box(i).BorderStyle != 1) continue;
        BoxData &b = doc.MutableBox(i);
        const double nx = double(b.Left) + dx;
        const double ny = double(b.Top) + dy;
        std::optional<double> x = nx, y = ny;
        if (grid) {
            x = SnapToGrid(nx, doc.GridX);
            y = SnapToGrid(ny, doc.GridY);
        }
        if (Shift == kShiftKey) {
            if (!x) continue;
            b.Left = float(*x);
            doc.NotifyBoxChanged(i, BoxProp::Left);
        } else if (Shift == kCtrlKey) {
            if (!y) continue;
            b.Top = float(*y);
            doc.NotifyBoxChanged(i, BoxProp::Top);
        } else {
            // One move: a grid step of 0 leaves the box where it was.
            if (!x || !y) continue;
            b.Left = float(*x);
            b.Top = float(*y);
            doc.NotifyBoxChanged(i, BoxProp::Left);
            doc.NotifyBoxChanged(i, BoxProp::Top);
        }
    }
    KeepSelectedWithinLargestPage(doc, before, grid ? doc.GridX : 0, grid ? doc.GridY : 0);
    return r;
}

bool LiveRedrawDue(float left)
{
    return prop::SingleToText(left).endsWith(QLatin1String("15"));
}

void CuadroKeyEvent(Document &doc, EditingHost &host, int KeyCode)
{
    double dx = 0, dy = 0;
    switch (KeyCode) {
    case 46: BorrarSeleccion(doc, host); break;
    case 37: dx = -45; break;
    case 39: dx = 45; break;
    case 38: dy = -45; break;
    case 40: dy = 45; break;
    default: break;
    }
    if (dx != 0 || dy != 0) {
        // One pass: where the selected boxes reached before the move and
        // reach after it, and where everything else reaches.
        GroupEdges before, after, others;
        others.right = doc.ContWidth();
        others.bottom = doc.ContHeight();
        others.any = true;
        for (int i = 0; i < doc.Count(); ++i) {
            if (doc.Box(i).BorderStyle != 1) {
                Reach(others, doc.Box(i));
                continue;
            }
            Reach(before, doc.Box(i));
            BoxData &b = doc.MutableBox(i);
            if (dx != 0) {
                b.Left = float(b.Left + dx);
                doc.NotifyBoxChanged(i, BoxProp::Left);
            } else {
                b.Top = float(b.Top + dy);
                doc.NotifyBoxChanged(i, BoxProp::Top);
            }
            Reach(after, doc.Box(i));
        }
        KeepWithinLargestPage(doc, before, after, others, 0, 0);
    }
    // Every key redraws. A modifier pressed on its own (Shift, Ctrl, Alt)
    // changes nothing, so it records no undo level: Ctrl+Z typed on the page
    // would otherwise record the present state with its Ctrl and then step
    // back to that very state, and the keyboard's undo would never undo.
    const bool modifierAlone = KeyCode == 16 || KeyCode == 17 || KeyCode == 18;
    host.RedibujarTodo(modifierAlone ? kRedrawNoUndo : kRedrawOrdinary);
}

}  // namespace rf
