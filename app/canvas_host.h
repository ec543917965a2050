#pragma once
// What the handlers round the page (app/canvas_timers.h) ask of the window
// that shows the page: its widgets, the pointer, the page's place, the full
// redraw and the new-box command. The main window's side is
// app/form_canvas_host.cpp.
#include <QVariant>
#include <QtGlobal>

class QLabel;
class QScrollBar;
class QTimer;
class QWidget;

class CanvasHost
{
public:
    virtual ~CanvasHost() = default;

    // The page `cont`, the window's surface round it, the page's size grip
    // `sizeg` and the 200 ms timer `CursorCheck` (nullptr when missing).
    virtual QWidget *Page() = 0;
    virtual QWidget *ClientArea() = 0;
    virtual QLabel *SizeGrip() = 0;
    virtual QTimer *CursorCheckTimer() = 0;
    virtual QScrollBar *HScroll() = 0;
    virtual QScrollBar *VScroll() = 0;

    // The window's pointer (the values of Form1::Puntero) and the window
    // last seen under it (`lhWnd`).
    enum Pointer { PointerDefault = 0, PointerHourglass = 11, PointerCustom = 99 };
    virtual int MousePointer() = 0;
    virtual void SetMousePointer(int pointer) = 0;
    virtual void SetWindowUnderPointer(qint32 handle) = 0;

    // True while the size grip resizes the page.
    virtual bool ResizingPage() = 0;
    virtual void SetResizingPage(bool on) = 0;

    // The page's place (twips) under the bars, its move, the full redraw
    // of the screen (NumOpt as for the renderer) and what follows a change
    // of the page's size.
    virtual float BarsHeight() = 0;
    virtual void MoveCont(float left, float top) = 0;
    virtual void Redraw(int NumOpt) = 0;
    virtual void PageResized() = 0;

    // A new box (the window's `NuevoCuadro`).
    virtual void NuevoCuadro(const QVariant &Opt) = 0;
};
