#pragma once
// Magnetic windows: while the user drags or resizes one of the registered
// top-level windows, its edges jump to the edges of the screen's work area
// and of the other registered windows once they come closer than
// `SnapWidth` pixels; windows glued to the dragged one (touching it, or
// touching a glued window, and having it as parent) travel with it.
//
// Two layers:
//   - rf::magnet: the geometry as pure functions over rectangles (screen
//     pixels, right and bottom exclusive, as a window rectangle is kept);
//   - cMagneticWnd: the manager object. It keeps the window list, the
//     rectangles taken when a move starts and ends, and turns the window
//     system's move and resize events of the registered windows into the
//     four steps of a move (start, moving rectangle, resizing rectangle,
//     end) that `zSubclass_Proc` handles.
//
// The window system moves a window itself and tells the program afterwards
// (a move event, no "moving" request it could change before the move), so a
// snapped or glued position is applied by moving the window again. Neither
// is there a message for the start and the end of a drag: a move session
// starts with the first move or resize of a registered window that the user
// makes (the pointer is over the window) and ends when no further move has
// come for a short while. A window manager that tells of a drag only once,
// at its end, gets the snapped place (and the glued windows moved) then.
// Moves the program makes itself are followed (the manager keeps every
// window's last rectangle, and the window inside its frame, so that a frame
// the window manager puts round a window later is not taken for a resize)
// but do not snap.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QTimer;

namespace rf::magnet {

// A window rectangle: left and top inclusive, right and bottom exclusive.
struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Moved so that its left and top are (x, y), size kept.
    Rect movedTo(int x, int y) const { return {x, y, x + width(), y + height()}; }
    bool operator==(const Rect &o) const = default;

    static Rect fromQRect(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    QRect toQRect() const { return QRect(left, top, width(), height()); }
};

// The edge a resize drags.
enum Edge { Left = 1, Right = 2, Top = 3, TopLeft = 4, TopRight = 5, Bottom = 6, BottomLeft = 7, BottomRight = 8 };

// One registered window as the geometry sees it.
struct Window
{
    Rect rect;               // stored rectangle
    int parent = 0;          // list position (1-based) of its parent, 0 none or not registered
    bool hasParent = false;  // a parent was given at registration
    Rect parentRect;         // the parent's rectangle when it is not registered
    bool glued = false;
    bool present = true;     // shown as a window of its own; absent ones take no part
};

// Everything the snap steps look at: rectangle 0 (the work area) and
// windows 1 to count (element 0 of `windows` is window 1).
struct Layout
{
    Rect workArea;
    std::vector<Window> windows;

    int count() const { return int(windows.size()); }
    Window &at(int i) { return windows[size_t(i - 1)]; }
    const Window &at(int i) const { return windows[size_t(i - 1)]; }
};

// |a - b| < snapWidth.
bool Near(int a, int b, int snapWidth);

// Both rectangles meet or overlap on both axes, and at least one vertical
// edge of A lies on a vertical edge of B or one horizontal edge of A on a
// horizontal edge of B.
bool RectsTouch(const Rect &A, const Rect &B);

// The proposed rectangle R of window `self` resized at `edge`, snapped.
Rect SnapSizingRect(const Layout &layout, int self, Rect R, int edge, int snapWidth);

// The proposed rectangle R of window `self` being moved, snapped. Glued
// windows whose parent is `self` are no targets.
Rect SnapMovingRect(const Layout &layout, int self, Rect R, int snapWidth);

// Where the glued direct children of `self` go when `self`, stored at its
// layout rectangle, is now at `R`: pairs of (list position, new top-left).
struct GluedMove
{
    int window;
    int left;
    int top;
};
std::vector<GluedMove> GluedMoves(const Layout &layout, int self, const Rect &R);

// Recomputes the glued flags from the layout's rectangles.
void UpdateGlue(Layout &layout);

} // namespace rf::magnet

// The magnetic-window manager.
class cMagneticWnd : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 SnapWidth READ SnapWidth WRITE setSnapWidth)

public:
    // The window messages `zSubclass_Proc` handles.
    enum Message : int {
        WM_SIZING = 0x214,
        WM_MOVING = 0x216,
        WM_ENTERSIZEMOVE = 0x231,
        WM_EXITSIZEMOVE = 0x232,
    };

    explicit cMagneticWnd(QObject *parent = nullptr);
    ~cMagneticWnd() override;

    qint32 SnapWidth() const { return m_snapWidth; }
    void setSnapWidth(qint32 v) { m_snapWidth = v; }

    // Registers a window by its handle (the window system's id of a window
    // of this program), with 0 for a window without parent. False, changing
    // nothing, when the window is registered already or a handle given is
    // not one of the program's windows.
    Q_INVOKABLE bool AddWindow(qint32 hWnd, qint32 hWndParent);
    // The same for the program's own widgets. A widget that is not a window
    // itself (a bar that docks) takes part while it is shown in a window of
    // its own, which is then the window that snaps and moves.
    bool AddWindow(QWidget *hWnd, QWidget *hWndParent);

    // List position (1-based) of a registered window, 0 when absent.
    int WindowIndex(const QWidget *hWnd) const;
    Q_INVOKABLE int WindowIndex(qint32 hWnd) const;
    int Count() const { return int(m_windows.size()); }
    bool Glued(int index) const;

    // The manager's handler of one step of a move or resize of window
    // `hWnd`. `rect` is the proposed rectangle of the moving and resizing
    // steps (changed in place), `wParam` the edge code of a resize.
    void zSubclass_Proc(bool before, bool &handled, qint32 &result, QWidget *hWnd, int message, int wParam,
                        rf::magnet::Rect *rect);

    // The window's rectangle as the manager uses it: its frame, in screen
    // pixels, of the window it is shown in.
    static rf::magnet::Rect WindowRect(const QWidget *w);
    // The screen's work area for a window.
    static rf::magnet::Rect WorkArea(const QWidget *w);

    // Ends the move session at once (the quiet time is otherwise waited).
    void EndMoveSession();
    // Milliseconds without a move after which a move session ends.
    static constexpr int kQuietMs = 400;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        QPointer<QWidget> parent;
        bool hasParent = false;
        bool glued = false;
        rf::magnet::Rect known;   // the last rectangle seen (the frame)
        QRect knownClient;        // ... and the window inside the frame
        QPointer<QWidget> knownTop;  // ... of this window
        bool placed = false;      // placed by the manager, not reported since
    };

    QWidget *TopOf(const Entry &e) const;
    bool Present(int index) const;
    int EntryOfWindow(const QWidget *top) const;
    rf::magnet::Layout MakeLayout(bool stored) const;
    void StoreRects();
    void Place(int index, const rf::magnet::Rect &frame, bool resize);
    void HandleChange(int index, QWidget *top);
    // Notes where a window is now.
    void NoteNow(Entry &e);
    // The same, unless the manager placed it and the window system has not
    // reported the move yet.
    void Refresh(Entry &e);
    static QWidget *FromHandle(qint32 handle);

    qint32 m_snapWidth = 10;
    std::vector<Entry> m_windows;
    // Rectangles taken when a move starts and ends: 0 the work area.
    std::vector<rf::magnet::Rect> m_rects;
    QPoint m_grab;                // the dragged window's top-left minus the cursor
    int m_session = 0;            // the window being moved, 0 none
    rf::magnet::Rect m_wanted;    // where the last step put it
    bool m_wantedResize = false;  // ... by a resize
    int m_placing = 0;            // >0 while the manager moves windows itself
    bool m_filtering = false;
    QTimer *m_quiet = nullptr;
};
