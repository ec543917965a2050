#pragma once
// Where a window opens that has no place of its own: centred on the main
// window and wholly on the main window's screen.
class QWidget;
class QRect;
class QMargins;
class QSize;

namespace rf {

// The widths of the frame round the top-level window `w`, as far as the
// window manager has told them (none before it frames the window).
QMargins FrameMargins(const QWidget *w);

// The program's main window: the visible top-level QMainWindow, else a
// hidden one, else nothing.
QWidget *MainWindowForPlacement();

// The frame position that centres a frame of `frameSize` on `anchor` (a
// frame rectangle) and keeps it wholly inside `screen` (where it is larger
// than the screen its top-left corner stays on the screen).
QRect CentredWithin(const QRect &anchor, const QSize &frameSize, const QRect &screen);

// Places the window `w` (not yet shown) so that its frame is centred on the
// main window (on `w`'s screen when there is no main window) and wholly on
// that screen. The frame's size is taken from the main window's frame when
// `w` has none yet.
void PlaceOnMainWindow(QWidget *w);

// The same when `w` is first shown, before it appears.
void PlaceOnMainWindowWhenShown(QWidget *w);

} // namespace rf
