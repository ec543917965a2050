#pragma once
// The part of the page an edit larger than the window's view left to draw
// later (render::KeptPage::Owed).
//
// A redraw whose region reaches far beyond what the window shows (every box
// moved, its Ctrl+Z, many boxes deleted or brought back) draws the part in
// sight first, with a margin around it. The rest is drawn once the window
// has been idle for a moment, a band at a time so that a key pressed
// meanwhile waits for one band at most, and at once before anything reads
// the page picture or draws on it (an export, a flattening, printing, a
// thumbnail, the backup, a plug-in's page picture or surface) and before
// the window shows any of it (a scroll).
#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <functional>

class OwedPage : public QObject
{
public:
    struct Host
    {
        // What the redraws left to draw (device pixels).
        std::function<QRegion()> owed;
        // The part of the page the window shows (empty while hidden).
        std::function<QRect()> view;
        // A redraw of the page is under way, or a modal window is up.
        std::function<bool()> busy;
        // One redraw of the page that records no undo level, planned with
        // DrawFirst.
        std::function<void()> redraw;
    };

    OwedPage(Host host, QObject *parent);

    // What a redraw (RedibujarTodo's NumOpt, SinCuadricula, SinFondo) draws
    // first (RedrawHost::DrawFirst): the view with a margin for an edit on
    // the screen; nothing (all at once) for a page drawn to be read
    // (without the grid or the background, for printing) or while the
    // window is hidden.
    QRect DrawFirst(int NumOpt, bool SinCuadricula, bool SinFondo) const;
    // A redraw is over: what it left is drawn once the window is idle.
    void Redrawn();
    // `r` (page pixels) is about to be read or drawn on (`showing` false),
    // or shown: what is owed is drawn first, all of it (read) or as soon as
    // the window is free (shown, where `r` meets it).
    void BeforeUse(const QRect &r, bool showing);
    // The page moved within the window (a scroll): what is owed in sight
    // now is drawn.
    void ViewMoved();
    // Something is owed; what (page pixels).
    bool Pending() const;
    QRegion Owed() const { return m_host.owed(); }
    // How many times what was owed was drawn all at once, by one redraw of
    // its own, before a use.
    int DrawnAtOnce() const { return m_drawnAtOnce; }

    // How long the window is idle before the rest is drawn, ms.
    static constexpr int kIdleMs = 100;
    // How late the timer comes when the window was busy rather than idle.
    static constexpr int kLateMs = 25;

private:
    // The rest is drawn once the window has been idle for kIdleMs.
    void WaitIdle();
    void Step();
    void DrawAll();

    Host m_host;
    QTimer m_timer;
    // Since the wait for an idle moment began (invalid: no such wait), and
    // whether the timer already came late once in it.
    QElapsedTimer m_idleSince;
    bool m_lateOnce = false;
    // The band the next redraw draws first, or all (m_all).
    QRect m_band;
    bool m_all = false;
    // The next step draws all that is owed (a part of it is to be shown).
    bool m_allNext = false;
    bool m_drawing = false;
    int m_drawnAtOnce = 0;
};
