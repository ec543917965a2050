/*
 * Snaps a dragged or resized window to nearby edges and carries its glued children along. The
 * rf::magnet functions only compute on a Layout; cMagneticWnd fills that Layout from its entries,
 * applies the results to real widgets and writes the glue flags back. A Move or Resize event
 * passes from eventFilter to HandleChange, which decides whether the user caused it and feeds
 * zSubclass_Proc a start step, if no session runs for that window, and then a moving or sizing
 * step. The quiet timer, or a drag of another window, leads to EndMoveSession and the end step.
 * During a session all steps measure against m_rects, the rectangles taken at its start.
 */
#include "windows/magnetic.h"

#include "platform/window_place.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

namespace rf::magnet {

bool Near(int a, int b, int snapWidth)
{
    // Widened to 64 bits so that the difference of two far-apart ints cannot overflow. The limit
    // is exclusive: with a width of 10, a distance of 9 snaps and 10 does not; a width of 0 or
    // less turns snapping off.
    return std::abs(qint64(a) - qint64(b)) < snapWidth;
}

bool RectsTouch(const Rect &A, const Rect &B)
{
    // The span over both is no longer than the two lengths together exactly when there is no gap
    // on that axis. With A from 0 to 100 and B from 100 to 150 the span is 150 = 100 + 50, so they
    // meet; with B from 101 to 151 it is 151 > 150, so they do not.
    const qint64 unionWidth = qint64(std::max(A.right, B.right)) - std::min(A.left, B.left);
    const qint64 unionHeight = qint64(std::max(A.bottom, B.bottom)) - std::min(A.top, B.top);
    const bool meet = unionWidth <= qint64(A.width()) + B.width() && unionHeight <= qint64(A.height()) + B.height();
    if (!meet)
        return false;
    // Meeting is not enough: windows that overlap without a common edge line do not count as
    // touching. Coordinates must be equal here, with no tolerance, which is what a snap produces.
    return A.left == B.left || A.left == B.right || A.right == B.left || A.right == B.right || A.top == B.top
           || A.top == B.bottom || A.bottom == B.top || A.bottom == B.bottom;
}

namespace {

// The targets of one window in list order: rectangle 0 (the work area),
// then every present registered window except the window itself and the
// ones `skip` names. Calls f(T) for each.
template <typename Skip, typename F>
void ForEachTarget(const Layout &layout, int self, Skip skip, F f)
{
    // The work area comes first and is not offered to `skip`. The snap functions let a later
    // target replace an earlier result, so a registered window within reach overrides the work
    // area.
    f(layout.workArea);
    for (int i = 1; i <= layout.count(); ++i) {
        const Window &w = layout.at(i);
        if (i == self || !w.present || skip(i))
            continue;
        f(w.rect);
    }
}

bool IsLeftEdge(int edge) { return edge == Left || edge == TopLeft || edge == BottomLeft; }
bool IsRightEdge(int edge) { return edge == Right || edge == TopRight || edge == BottomRight; }
bool IsTopEdge(int edge) { return edge == Top || edge == TopLeft || edge == TopRight; }
bool IsBottomEdge(int edge) { return edge == Bottom || edge == BottomLeft || edge == BottomRight; }

void Shift(Rect &r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

} // namespace

// Changes only the edges named by `edge`, so the opposite side stays put and the size changes. An
// edge code of 0 matches none of the edge tests and returns R as it came.
Rect SnapSizingRect(const Layout &layout, int self, Rect R, int edge, int snapWidth)
{
    // Nearness is measured from the proposed rectangle O, not from R as snapped so far, so one
    // snap cannot carry an edge into the reach of the next target. With a width of 10 and O.left =
    // 105, a target at 100 gives R.left = 100; a later one at 112 is 7 away from O and gives 112.
    const Rect O = R;
    const int S = snapWidth;
    ForEachTarget(layout, self, [](int) { return false; }, [&](const Rect &T) {
        // Left and right edges snap only to a target the window is level with, give or take the
        // snap width. For a target from 0 to 100 and a width of 10, a window whose top is at 109
        // still counts, one at 110 does not.
        if (R.top < T.bottom + S && R.bottom > T.top - S) {
            if (IsLeftEdge(edge)) {
                if (Near(O.left, T.left, S))
                    R.left = T.left;
                else if (Near(O.left, T.right, S))
                    R.left = T.right;
            } else if (IsRightEdge(edge)) {
                if (Near(O.right, T.left, S))
                    R.right = T.left;
                else if (Near(O.right, T.right, S))
                    R.right = T.right;
            }
        }
        // Uses R with its left or right edge already snapped to this target, so the order of the
        // two axis blocks matters.
        if (R.left < T.right + S && R.right > T.left - S) {
            if (IsTopEdge(edge)) {
                if (Near(O.top, T.top, S))
                    R.top = T.top;
                else if (Near(O.top, T.bottom, S))
                    R.top = T.bottom;
            } else if (IsBottomEdge(edge)) {
                if (Near(O.bottom, T.top, S))
                    R.bottom = T.top;
                else if (Near(O.bottom, T.bottom, S))
                    R.bottom = T.bottom;
            }
        }
    });
    return R;
}

Rect SnapMovingRect(const Layout &layout, int self, Rect R, int snapWidth)
{
    const Rect O = R;
    const int S = snapWidth;
    // The layout holds the glued children where they stood when the move began. As targets they
    // would pull the window back to its starting place.
    const auto gluedChild = [&](int i) {
        const Window &w = layout.at(i);
        return w.glued && w.parent == self;
    };
    // At most one edge per axis snaps to a target, tried in the order left, then right, and top,
    // then bottom. Nearness is judged from O, but the shift is counted from R, which an earlier
    // target may have moved. With a width of 10 and O.left = 105, a target at 100 shifts by -5; a
    // later one at 108 then shifts by 108 - 100 = 8 and the window ends at 108, its size
    // unchanged.
    ForEachTarget(layout, self, gluedChild, [&](const Rect &T) {
        if (R.bottom > T.top - S && R.top < T.bottom + S) {
            if (Near(O.left, T.left, S))
                Shift(R, T.left - R.left, 0);
            else if (Near(O.left, T.right, S))
                Shift(R, T.right - R.left, 0);
            else if (Near(O.right, T.left, S))
                Shift(R, T.left - R.right, 0);
            else if (Near(O.right, T.right, S))
                Shift(R, T.right - R.right, 0);
        }
        if (R.right > T.left - S && R.left < T.right + S) {
            if (Near(O.top, T.top, S))
                Shift(R, 0, T.top - R.top);
            else if (Near(O.top, T.bottom, S))
                Shift(R, 0, T.bottom - R.top);
            else if (Near(O.bottom, T.top, S))
                Shift(R, 0, T.top - R.bottom);
            else if (Near(O.bottom, T.bottom, S))
                Shift(R, 0, T.bottom - R.bottom);
        }
    });
    return R;
}

std::vector<GluedMove> GluedMoves(const Layout &layout, int self, const Rect &R)
{
    std::vector<GluedMove> moves;
    if (self < 1 || self > layout.count())
        return moves;
    // The offset is counted from the stored start of the move, not from the previous step, so
    // repeated steps do not add up. If `self` was stored at left 200 and is now at 230, a child
    // stored at 300 goes to 330, however many steps came between.
    const Rect &from = layout.at(self).rect;
    const int dx = R.left - from.left;
    const int dy = R.top - from.top;
    for (int i = 1; i <= layout.count(); ++i) {
        const Window &w = layout.at(i);
        if (i == self || !w.present || !w.glued || w.parent != self)
            continue;
        moves.push_back({i, w.rect.left + dx, w.rect.top + dy});
    }
    return moves;
}

void UpdateGlue(Layout &layout)
{
    const int n = layout.count();
    // One element more than there are windows, so that 1-based list positions index it directly. A
    // window marked here is passed over by the later rounds of the outer loop.
    std::vector<bool> settled(size_t(n + 1), false);
    // The loops below pass over absent windows, so without this a hidden window would keep its old
    // flag.
    for (int i = 1; i <= n; ++i)
        if (!layout.at(i).present)
            layout.at(i).glued = false;
    for (int i = 1; i <= n; ++i) {
        if (!layout.at(i).present)
            continue;
        for (int j = 1; j <= n; ++j) {
            if (j == i || settled[size_t(j)] || !layout.at(j).present)
                continue;
            Window &wj = layout.at(j);
            if (wj.hasParent) {
                // Position 0 together with hasParent means a parent that is not registered: its
                // rectangle comes from parentRect and it counts as shown.
                const Rect parentRect = wj.parent > 0 ? layout.at(wj.parent).rect : wj.parentRect;
                const bool parentShown = wj.parent > 0 ? layout.at(wj.parent).present : true;
                wj.glued = parentShown && RectsTouch(parentRect, wj.rect);
                if (wj.glued)
                    settled[size_t(j)] = true;
            }
            // Glue is also handed on from a glued window to one touching it. This sets the flag
            // even for a window without a parent, but GluedMoves still moves only windows whose
            // parent is the dragged one.
            if (layout.at(i).glued) {
                wj.glued = RectsTouch(layout.at(i).rect, wj.rect);
                if (wj.glued)
                    settled[size_t(j)] = true;
            }
        }
    }
}

} // namespace rf::magnet

using rf::magnet::Rect;

cMagneticWnd::cMagneticWnd(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("oMagnetic"));
    // Element 0, the work area, has to exist from the start: MakeLayout reads it, and AddWindow
    // appends so that window i lands at element i.
    m_rects.resize(1);
    m_quiet = new QTimer(this);
    // Every step restarts this one-shot timer, so it fires only once kQuietMs have passed without
    // a step.
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietMs);
    connect(m_quiet, &QTimer::timeout, this, &cMagneticWnd::EndMoveSession);
}

cMagneticWnd::~cMagneticWnd()
{
    // qApp is null once the application object is gone.
    if (m_filtering && qApp)
        qApp->removeEventFilter(this);
}

QWidget *cMagneticWnd::FromHandle(qint32 handle)
{
    if (handle == 0)
        return nullptr;
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        // internalWinId only reads the id, where winId would create a native window for each
        // widget asked. Widgets without one give 0 and are passed over; for the others the low 32
        // bits are compared.
        const WId id = w->internalWinId();
        if (id == 0 || qint32(id) != handle)
            continue;
        if (w->isWindow())
            return w;
        // A widget that is not a window is kept only as a fallback, in case no window matches.
        if (!found)
            found = w;
    }
    return found;
}

bool cMagneticWnd::AddWindow(qint32 hWnd, qint32 hWndParent)
{
    QWidget *w = FromHandle(hWnd);
    if (!w)
        return false;
    QWidget *p = nullptr;
    if (hWndParent != 0) {
        p = FromHandle(hWndParent);
        if (!p)
            return false;
    }
    return AddWindow(w, p);
}

bool cMagneticWnd::AddWindow(QWidget *hWnd, QWidget *hWndParent)
{
    if (!hWnd || WindowIndex(hWnd) != 0)
        return false;
    Entry e;
    e.widget = hWnd;
    e.parent = hWndParent;
    // Kept apart from the pointer, which becomes null when the parent is destroyed; the entry
    // still counts as having had a parent.
    e.hasParent = hWndParent != nullptr;
    NoteNow(e);
    m_windows.push_back(e);
    // Keeps m_rects one longer than m_windows. Entries are not removed when their widget dies: the
    // pointer becomes null, Present answers false, and the list positions of the others stay
    // valid.
    m_rects.push_back(e.known);
    if (!m_filtering && qApp) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    return true;
}

int cMagneticWnd::WindowIndex(const QWidget *hWnd) const
{
    // Entries whose widget was destroyed hold null, so a null argument would otherwise match one
    // of them.
    if (!hWnd)
        return 0;
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i].widget == hWnd)
            return int(i) + 1;
    return 0;
}

int cMagneticWnd::WindowIndex(qint32 hWnd) const
{
    return WindowIndex(FromHandle(hWnd));
}

bool cMagneticWnd::Glued(int index) const
{
    return index >= 1 && index <= Count() && m_windows[size_t(index - 1)].glued;
}

Rect cMagneticWnd::WindowRect(const QWidget *w)
{
    if (!w)
        return {};
    return Rect::fromQRect(w->window()->frameGeometry());
}

Rect cMagneticWnd::WorkArea(const QWidget *w)
{
    // Without a widget or a screen of its own the primary screen is used, and an empty rectangle
    // when there is no screen at all.
    QScreen *s = w ? w->window()->screen() : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? Rect::fromQRect(s->availableGeometry()) : Rect{};
}

QWidget *cMagneticWnd::TopOf(const Entry &e) const
{
    return e.widget ? e.widget->window() : nullptr;
}

bool cMagneticWnd::Present(int index) const
{
    // `index` must lie between 1 and Count(); it is not checked. When several entries are shown in
    // the same window, only the one registered first can be present, so the window takes part
    // once.
    const Entry &e = m_windows[size_t(index - 1)];
    QWidget *top = TopOf(e);
    if (!top || !top->isVisible())
        return false;
    // A bar docked in its parent's window has no window of its own.
    if (!e.widget->isWindow() && e.parent && e.parent->window() == top)
        return false;
    // A bar docked in another registered window is part of that window.
    for (int j = 1; j < index; ++j)
        if (TopOf(m_windows[size_t(j - 1)]) == top)
            return false;
    return true;
}

int cMagneticWnd::EntryOfWindow(const QWidget *top) const
{
    for (int i = 1; i <= Count(); ++i)
        if (TopOf(m_windows[size_t(i - 1)]) == top)
            return Present(i) ? i : 0;
    return 0;
}

rf::magnet::Layout cMagneticWnd::MakeLayout(bool stored) const
{
    rf::magnet::Layout layout;
    layout.workArea = m_rects[0];
    for (int i = 1; i <= Count(); ++i) {
        const Entry &e = m_windows[size_t(i - 1)];
        rf::magnet::Window w;
        // With `stored` the rectangles are those frozen by the last StoreRects, whatever the
        // windows have done since; otherwise the last known ones are used.
        w.rect = stored && size_t(i) < m_rects.size() ? m_rects[size_t(i)] : e.known;
        w.hasParent = e.hasParent;
        w.parent = WindowIndex(e.parent);
        if (e.hasParent && w.parent == 0)
            w.parentRect = e.parent ? WindowRect(e.parent) : Rect{};
        w.glued = e.glued;
        w.present = Present(i);
        layout.windows.push_back(w);
    }
    return layout;
}

void cMagneticWnd::StoreRects()
{
    // This also empties element 0, so the caller has to set the work area after this call, not
    // before.
    m_rects.assign(size_t(Count()) + 1, Rect{});
    for (int i = 1; i <= Count(); ++i)
        m_rects[size_t(i)] = m_windows[size_t(i - 1)].known;
}

void cMagneticWnd::Place(int index, const Rect &frame, bool resize)
{
    Entry &e = m_windows[size_t(index - 1)];
    QWidget *top = TopOf(e);
    if (!top)
        return;
    // Moving the widget can deliver its events at once, back through eventFilter. While the
    // counter is above 0, HandleChange only notes the new place instead of snapping again.
    ++m_placing;
    // The window's client area is what is set; the frame goes round it.
    const QRect client = frame.toQRect().marginsRemoved(rf::FrameMargins(top));
    // For a window, setGeometry takes the area inside the frame, while move takes the corner of
    // the frame.
    if (resize)
        top->setGeometry(client);
    else
        top->move(frame.left, frame.top);
    --m_placing;
    // Written after the move, so that it replaces whatever events delivered during the call have
    // noted.
    e.known = frame;
    e.knownClient = client;
    // Until the window system reports the move (some do at once).
    e.placed = !(WindowRect(top) == frame);
}

void cMagneticWnd::NoteNow(Entry &e)
{
    QWidget *top = TopOf(e);
    e.known = WindowRect(e.widget);
    e.knownClient = top ? top->geometry() : QRect();
    e.knownTop = top;
    e.placed = false;
}

void cMagneticWnd::Refresh(Entry &e)
{
    // A window the manager has just placed is where it was placed, also
    // before the window system has told it so.
    if (!e.placed)
        NoteNow(e);
}

// The start and end steps act only with `before` false, the moving and sizing steps only with
// `before` true and a rectangle given. In any other case, or for an unregistered window,
// `handled`, `result` and `rect` stay untouched.
void cMagneticWnd::zSubclass_Proc(bool before, bool &handled, qint32 &result, QWidget *hWnd, int message,
                                  int wParam, Rect *rect)
{
    const int self = WindowIndex(hWnd);
    if (self == 0)
        return;
    switch (message) {
    case WM_ENTERSIZEMOVE:
        if (before)
            return;
        // The other windows stand where they are; the moving one where it
        // was before this move.
        for (int i = 1; i <= Count(); ++i) {
            Entry &e = m_windows[size_t(i - 1)];
            if (i != self && Present(i)) {
                Refresh(e);
            }
        }
        // `known` of the dragged window must still be its place before the move; HandleChange sees
        // to that.
        StoreRects();
        m_rects[0] = WorkArea(hWnd);
        {
            const QPoint cursor = QCursor::pos();
            m_grab = QPoint(m_rects[size_t(self)].left - cursor.x(), m_rects[size_t(self)].top - cursor.y());
        }
        return;
    case WM_SIZING: {
        if (!before || !rect)
            return;
        const Rect proposed = *rect;
        *rect = rf::magnet::SnapSizingRect(MakeLayout(true), self, *rect, wParam, m_snapWidth);
        if (!(*rect == proposed))
            Place(self, *rect, true);
        // Remembered so that EndMoveSession can apply the place again if the window system did not
        // keep it.
        m_wanted = *rect;
        m_wantedResize = true;
        handled = true;
        result = 1;
        return;
    }
    case WM_MOVING: {
        if (!before || !rect)
            return;
        // Built from the rectangles of the start of the move, on which GluedMoves relies: the
        // children may already have been moved by earlier steps.
        const rf::magnet::Layout layout = MakeLayout(true);
        const Rect proposed = *rect;
        *rect = rf::magnet::SnapMovingRect(layout, self, *rect, m_snapWidth);
        if (!(*rect == proposed))
            Place(self, *rect, false);
        m_wanted = *rect;
        m_wantedResize = false;
        // The glued windows, all moved in one go.
        for (const rf::magnet::GluedMove &m : rf::magnet::GluedMoves(layout, self, *rect))
            Place(m.window, layout.at(m.window).rect.movedTo(m.left, m.top), false);
        handled = true;
        result = 1;
        return;
    }
    case WM_EXITSIZEMOVE: {
        if (before)
            return;
        for (int i = 1; i <= Count(); ++i) {
            Entry &e = m_windows[size_t(i - 1)];
            if (Present(i)) {
                Refresh(e);
            }
        }
        StoreRects();
        m_rects[0] = WorkArea(hWnd);
        rf::magnet::Layout layout = MakeLayout(true);
        rf::magnet::UpdateGlue(layout);
        // UpdateGlue worked on a copy, so the flags have to be carried back into the entries for
        // the next move.
        for (int i = 1; i <= Count(); ++i)
            m_windows[size_t(i - 1)].glued = layout.at(i).glued;
        return;
    }
    default:
        return;
    }
}

void cMagneticWnd::EndMoveSession()
{
    // Needed when called directly: a timeout still pending would otherwise cut the next session
    // short.
    m_quiet->stop();
    const int self = m_session;
    if (self == 0)
        return;
    // Cleared before anything below can return, so a window destroyed during the drag does not
    // leave its session open.
    m_session = 0;
    QWidget *w = m_windows[size_t(self - 1)].widget;
    if (!w)
        return;
    // A window system that kept its own place for the window while the
    // user was dragging it gets the snapped place now.
    if (Present(self) && !(WindowRect(w) == m_wanted))
        Place(self, m_wanted, m_wantedResize);
    bool handled = false;
    qint32 result = 0;
    zSubclass_Proc(false, handled, result, w, WM_EXITSIZEMOVE, 0, nullptr);
}

void cMagneticWnd::HandleChange(int index, QWidget *top)
{
    Entry &e = m_windows[size_t(index - 1)];
    const Rect C = WindowRect(top);
    if (e.knownTop != top) {
        // Shown in another window since last seen (a bar floated): only
        // its place is taken.
        NoteNow(e);
        return;
    }
    // Where the window was, framed as it is framed now: a window manager
    // frames a window after it is shown, which changes the size of its
    // frame, not of the window.
    const Rect K = Rect::fromQRect(e.knownClient.marginsAdded(rf::FrameMargins(top)));
    // The late report of a Place call normally ends here: Place has already noted the position it
    // asked for, so nothing differs, and NoteNow clears `placed`.
    if (C == K) {
        NoteNow(e);
        return;
    }
    // Only what the user does with the pointer over the window snaps.
    const QRect reach = C.toQRect().adjusted(-8, -8, 8, 8);
    // The pointer may be up to 8 pixels outside the frame and still count as dragging it.
    if (m_placing > 0 || !top->isVisible() || !reach.contains(QCursor::pos())) {
        NoteNow(e);
        return;
    }
    int message = WM_MOVING;
    int edge = 0;
    // The sizes inside the frame are compared, so a frame that grew or shrank does not pass for a
    // resize.
    if (top->geometry().size() != e.knownClient.size()) {
        const bool l = C.left != K.left, r = C.right != K.right;
        const bool t = C.top != K.top, b = C.bottom != K.bottom;
        if ((l && r) || (t && b)) {
            // Not one edge dragged (maximised, restored, placed anew).
            NoteNow(e);
            return;
        }
        using namespace rf::magnet;
        static const int kEdges[3][3] = {
            // none, top, bottom
            {0, Top, Bottom},                 // no horizontal edge
            {Left, TopLeft, BottomLeft},      // left
            {Right, TopRight, BottomRight},   // right
        };
        // The row comes from the left or right edge, the column from the top or bottom one. If
        // only the left edge went from 100 to 90, this is kEdges[1][0], Left; if the top moved as
        // well, kEdges[1][1], TopLeft.
        edge = kEdges[l ? 1 : r ? 2 : 0][t ? 1 : b ? 2 : 0];
        message = WM_SIZING;
    }
    bool handled = false;
    qint32 result = 0;
    if (m_session != index) {
        EndMoveSession();
        m_session = index;
        // Must stand between the two calls. The end step of the previous session may have noted
        // this window at its new place, and the start step copies `known` into m_rects. Without K
        // there, the first offset would be counted from the new place and the glued children would
        // lag behind.
        e.known = K;
        zSubclass_Proc(false, handled, result, e.widget, WM_ENTERSIZEMOVE, 0, nullptr);
    }
    Rect R = C;
    // Noted before the step, because Place may then overwrite it with the snapped position.
    NoteNow(e);
    zSubclass_Proc(true, handled, result, e.widget, message, edge, &R);
    m_quiet->start();
}

bool cMagneticWnd::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::Move || t == QEvent::Resize) && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Only windows matter; the many moves of child widgets inside their parents are passed
        // over. The event is merely observed and goes on to its receiver.
        if (w->isWindow()) {
            if (const int index = EntryOfWindow(w))
                HandleChange(index, w);
        }
    }
    return QObject::eventFilter(watched, event);
}
