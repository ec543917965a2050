#pragma once
// The part of the page an edit larger than the window's view left to draw
// later (render::KeptPage::Owed).
//
// A redraw whose region reaches far beyond what the window shows (every box
// moved, its Ctrl+Z, many boxes deleted or brought back) draws the part in
// sight first, with a margin around it. What comes into sight later (a
// scroll, the window made larger) is drawn as it comes, with its margin,
// before the window shows it; so is what an edit made meanwhile reaches in
// sight. The rest is drawn once the window has been idle for a moment, a
// band at a time, nearest to the view first, each band sized by the time
// the last ones took so that a key pressed meanwhile waits for one short
// band at most. Whatever reads the page picture or draws on it (an export,
// a flattening, printing, a thumbnail, the backup, a plug-in's page picture
// or surface) has all of it drawn at once first.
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
    // window is hidden; the band of an idle step.
    QRect DrawFirst(int NumOpt, bool SinCuadricula, bool SinFondo) const;
    // A redraw is over: what it left is drawn once the window is idle.
    void Redrawn();
    // `r` (page pixels) is about to be read or drawn on (`showing` false):
    // all that is owed is drawn first. Or it is being shown (a paint, where
    // nothing is drawn): what is owed in sight is drawn as soon as the
    // window is free.
    void BeforeUse(const QRect &r, bool showing);
    // The window's view of the page moved or grew (a scroll, the window
    // made larger): what is owed in sight now is drawn, with its margin,
    // before the window shows it; the rest waits for an idle moment.
    void ViewMoved();
    // Something is owed; what (page pixels).
    bool Pending() const;
    QRegion Owed() const { return m_host.owed(); }
    // How many times what was owed was drawn all at once, by one redraw of
    // its own, before a use.
    int DrawnAtOnce() const { return m_drawnAtOnce; }
    // The idle bands drawn so far, and the pixels the next one covers.
    int BandsDrawn() const { return m_bands; }
    double BandArea() const { return m_bandArea; }

    // How long the window is idle before the rest is drawn, ms.
    static constexpr int kIdleMs = 100;
    // How late the timer comes when the window was busy rather than idle.
    static constexpr int kLateMs = 25;
    // How long an idle band should take, ms: a key waits for one at most.
    static constexpr double kBandMs = 8.0;
    // The smallest and the largest band, in page pixels.
    static constexpr double kMinBandArea = 256.0 * 256.0;
    static constexpr double kMaxBandArea = 2048.0 * 2048.0;

private:
    // The rest is drawn once the window has been idle for kIdleMs.
    void WaitIdle();
    void Step();
    void DrawAll();
    // Draws what is owed within the view and its margin.
    void DrawInSight();
    // The band the next idle step draws.
    QRect NextBand() const;

    Host m_host;
    QTimer m_timer;
    // Since the wait for an idle moment began (invalid: no such wait), and
    // whether the timer already came late once in it.
    QElapsedTimer m_idleSince;
    bool m_lateOnce = false;
    // The band the next redraw draws first, or all (m_all).
    QRect m_band;
    bool m_all = false;
    // The next step draws what is owed in sight (a part of it was shown).
    bool m_inSightNext = false;
    bool m_drawing = false;
    int m_drawnAtOnce = 0;
    int m_bands = 0;
    // The pixels of the next band: grown or shrunk by the time the last
    // band took against kBandMs.
    double m_bandArea = 512.0 * 512.0;
};
