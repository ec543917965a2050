#pragma once
// The controls of the main window: the client area, the page with its grip,
// guide lines, band and pointer pictures, the tool bar, the dock strip, the
// scroll bars, the hidden helpers, the timers and the skeleton of the menu
// bar. They are made once, when the window is built; what they report goes
// to a WindowControlsHost (app/window_controls_host.h).
#include <vector>

class FileListBox;
class LinkList;
class PageWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QObject;
class QProgressBar;
class QScrollBar;
class QSizeGrip;
class QTimer;
class QToolButton;
class QWidget;
class WindowControlsHost;

namespace rf {
class Document;
}

// The controls made, all owned by the window.
struct WindowControls
{
    QWidget *client = nullptr;
    QWidget *tbdock = nullptr;
    QWidget *toolbar = nullptr;
    std::vector<QToolButton *> tool;
    QLineEdit *cuadrosel = nullptr;
    QProgressBar *progreso = nullptr;
    QFrame *sep = nullptr;
    QFrame *sep2 = nullptr;
    QLabel *sel = nullptr;
    QLabel *icn = nullptr;
    FileListBox *file = nullptr;
    QLabel *pictemp = nullptr;
    QScrollBar *vs = nullptr;
    QScrollBar *hs = nullptr;
    QSizeGrip *cdragger = nullptr;
    PageWidget *cont = nullptr;
    LinkList *lista = nullptr;
    QLabel *sizeg = nullptr;
    QTimer *timerFlash = nullptr;
    QTimer *docDrag = nullptr;
    QTimer *cursorCheck = nullptr;
    QTimer *copiaSeguridad = nullptr;
};

// Makes the controls in `window` (the client area its central widget,
// watched by `clientFilter`); the page shows `doc`'s links and the box
// number field writes `doc`'s current box.
WindowControls BuildWindowControls(QMainWindow &window, rf::Document &doc, QObject &clientFilter,
                                   WindowControlsHost &host);
// Makes the skeleton of `window`'s menu bar; returns the font menu.
QMenu *BuildWindowMenus(QMainWindow &window, WindowControlsHost &host);
// Lists the installed font families in the font menu `mFont` (items
// "mDetFont(i)"); nothing without the menu.
void ObtenerFuentes(QMenu *mFont);
