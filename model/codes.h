#pragma once
// Named values for the small number codes the program hands around: the
// option of a full redraw and the property codes of `Minimo`. Plug-ins and
// the by-name face pass and read these as plain numbers, so the values
// themselves never change.
#include <QtGlobal>

namespace rf {

// The option of a full redraw (`NumOpt`). Every value but kRedrawNoUndo
// ends the redraw with an undo snapshot.
// The ordinary redraw: scroll bars re-ranged and the scroll position re-applied.
inline constexpr int kRedrawOrdinary = 0;
// As the ordinary redraw, with the box pictures painted for printing.
inline constexpr int kRedrawForPrint = 88;
// The end of a drag: scroll bars re-ranged without re-applying the position.
inline constexpr int kRedrawDragEnd = 97;
// A live redraw during a drag: scroll bars left alone, no picture waited for.
inline constexpr int kRedrawDragLive = 98;
// A redraw that records no undo snapshot (the load of an undo step).
inline constexpr int kRedrawNoUndo = 99;

// `NuevoCuadro`'s option that leaves out the redraw (the caller redraws
// once after adding several boxes).
inline constexpr int kNewBoxNoRedraw = 99;

// The property codes `Minimo` takes.
inline constexpr qint32 kMinimoHeight = 10;
inline constexpr qint32 kMinimoWidth = 11;
inline constexpr qint32 kMinimoLeft = 18;
inline constexpr qint32 kMinimoTop = 19;

}  // namespace rf
