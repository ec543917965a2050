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
    BoxData &b = doc.MutableBox(index);
    if (doc.Grid) {
        if (const auto w = SnapToGrid(X, doc.GridX)) b.Width = float(*w);
        if (const auto h = SnapToGrid(Y, doc.GridY)) b.Height = float(*h);
    } else {
        b.Width = float(X + 60);
        b.Height = float(Y + 60);
    }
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
    return true;
}

DragResult ArrastrarCuadros(Document &doc, int Index, double dx, double dy, int Shift, bool MagnetOn)
{
    DragResult r;
    if (!doc.IsValidIndex(Index)) return r;
    const bool grid = doc.Grid;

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
        for (int i = 0; i < doc.Count(); ++i) {
            if (doc.Box(i).BorderStyle != 1) continue;
            BoxData &b = doc.MutableBox(i);
            if (dx != 0) {
                b.Left = float(b.Left + dx);
                doc.NotifyBoxChanged(i, BoxProp::Left);
            } else {
                b.Top = float(b.Top + dy);
                doc.NotifyBoxChanged(i, BoxProp::Top);
            }
        }
    }
    // Every key redraws. A modifier pressed on its own (Shift, Ctrl, Alt)
    // changes nothing, so it records no undo level: Ctrl+Z typed on the page
    // would otherwise record the present state with its Ctrl and then step
    // back to that very state, and the keyboard's undo would never undo.
    const bool modifierAlone = KeyCode == 16 || KeyCode == 17 || KeyCode == 18;
    host.RedibujarTodo(modifierAlone ? kRedrawNoUndo : kRedrawOrdinary);
}

}  // namespace rf
