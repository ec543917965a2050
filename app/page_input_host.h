#pragma once
// What the page's mouse and keys (app/page_input.h) ask of the window that
// shows the page: the scroll bars, the pointer, the page's place, the full
// redraw, the state the gesture shares with the window's commands (link
// mode, magnet, the banded boxes, the page growth) and the windows a press
// opens. The main window's side is app/form_page_input.cpp.
#include <QList>
#include <QRect>
#include <QVariant>

#include <memory>

class QScrollBar;
class QWidget;
class qzmBox;

namespace rf {
class EditingHost;
}

class PageInputHost
{
public:
    virtual ~PageInputHost() = default;

    // The window's surface under the page (the page's drop shadow is
    // painted on it) and the window's frame on the screen.
    virtual QWidget *ClientArea() = 0;
    virtual QRect FrameGeometry() = 0;
    // The height of the tool bar at the top of the window, in pixels.
    virtual int ToolbarHeight() = 0;
    virtual QScrollBar *HScroll() = 0;
    virtual QScrollBar *VScroll() = 0;

    // The page's place in the client area, twips.
    virtual float ContLeft() = 0;
    virtual float ContTop() = 0;
    virtual void MoveCont(float left, float top) = 0;

    // The pointer: the pan's four arrows while the middle button pans (off:
    // the page's own pointer); over the page the image for what a press
    // would do.
    enum class PointerImage { Normal, Resize, Select };
    virtual void PanPointer(bool panning) = 0;
    virtual void SetPointerImage(PointerImage image) = 0;

    // The face of box `index` (nullptr when there is none).
    virtual qzmBox *Box(int index) = 0;

    // The full redraw of the screen (NumOpt as for the renderer), the check
    // that grows the page round the boxes, and the keys of the selection.
    virtual void Redraw(int NumOpt) = 0;
    virtual void ComprobarEspacio() = 0;
    virtual void CuadroKeyEvent(int KeyCode) = 0;

    // What the gesture shares with the window's commands.
    virtual bool LinkMode() = 0;
    virtual void SetLinkMode(bool on) = 0;
    virtual QVariant LinkSource() = 0;
    virtual bool MagnetOn() = 0;
    virtual QList<int> &BandedBoxes() = 0;
    // Which way a drag grew the page (0 none, 1 down, 2 right, 3 both).
    virtual int &PageGrowth() = 0;

    // A press with a button other than the left one: a fresh box dialog for
    // the pressed box. A press on a box: the font bar shows its font.
    virtual void OpenBoxDialog() = 0;
    virtual void ShowBoxFont(int index) = 0;

    // For the double click on a box: a host for one editing command (its
    // messages are shown when it goes) and the window that asks.
    virtual std::unique_ptr<rf::EditingHost> MakeEditingHost() = 0;
    virtual QWidget *MessageParent() = 0;
};
