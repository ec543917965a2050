#include "app/owed_page.h"

#include "model/codes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounds down to a multiple of `step` (> 0), below zero too.
int FloorTo(int v, int step)
{
    const int q = v / step;
    return (q * step > v ? q - 1 : q) * step;
}

} // namespace

OwedPage::OwedPage(Host host, QObject *parent) : QObject(parent), m_host(std::move(host))
{
    m_timer.setSingleShot(true);
    // A child, found by its name.
    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("pageOwed"));
    connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
}

QRect OwedPage::DrawFirst(int NumOpt, bool SinCuadricula, bool SinFondo) const
{
    if (m_all)
        return QRect();
    if (!m_band.isEmpty())
        return m_band;
    // A page drawn to be read is drawn whole.
    if (NumOpt == rf::kRedrawForPrint || SinCuadricula || SinFondo)
        return QRect();
    const QRect view = m_host.view();
    if (view.isEmpty())
        return QRect();
    // A margin around the view: a small scroll finds the page drawn.
    const int mx = std::max(64, view.width() / 4);
    const int my = std::max(64, view.height() / 4);
    return view.adjusted(-mx, -my, mx, my);
}

bool OwedPage::Pending() const
{
    return !m_host.owed().isEmpty();
}

void OwedPage::Redrawn()
{
    if (m_drawing)
        return;
    // Each redraw puts the rest off again: keys held down draw what is in
    // sight only, the rest once they are let go.
    if (Pending())
        WaitIdle();
    else
        m_timer.stop();
}

void OwedPage::WaitIdle()
{
    m_timer.start(kIdleMs);
    m_idleSince.start();
    m_lateOnce = false;
}

QRect OwedPage::NextBand() const
{
    const QRegion owed = m_host.owed();
    const QRect view = m_host.view();
    const QRect bounds = owed.boundingRect();
    const QPoint c = view.isEmpty() ? bounds.topLeft() : view.center();
    // The owed pixel nearest to the view's centre: the page near what the
    // window shows is drawn first, what a small scroll brings into sight.
    QPoint nearest = bounds.topLeft();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect &r : owed) {
        const QPoint q(std::clamp(c.x(), r.left(), r.right()), std::clamp(c.y(), r.top(), r.bottom()));
        const qint64 dx = q.x() - c.x(), dy = q.y() - c.y();
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = q;
        }
    }
    // A square of about the band's pixels, on a grid of such squares: what
    // stays owed keeps few pieces, and a square meets fewer faces (each
    // taken in whole) than a strip of the same pixels.
    const int side = std::max(64, int(std::ceil(std::sqrt(m_bandArea) / 64.0)) * 64);
    return QRect(FloorTo(nearest.x(), side), FloorTo(nearest.y(), side), side, side);
}

void OwedPage::Step()
{
    if (!Pending()) {
        m_inSightNext = false;
        return;
    }
    if (m_drawing || m_host.busy()) {
        WaitIdle();
        return;
    }
    if (m_inSightNext) {
        m_inSightNext = false;
        DrawInSight();
        if (Pending())
            WaitIdle();
        return;
    }
    // Come late: the window was busy meanwhile (the redraw was part of a
    // print or an export that went on), not idle. It waits for one idle
    // moment more, once.
    if (m_idleSince.isValid() && !m_lateOnce && m_idleSince.elapsed() > kIdleMs + kLateMs) {
        WaitIdle();
        m_lateOnce = true;
        return;
    }
    m_idleSince.invalidate();
    m_drawing = true;
    m_band = NextBand();
    QElapsedTimer took;
    took.start();
    m_host.redraw();
    const double ms = double(took.nsecsElapsed()) / 1.0e6;
    m_band = QRect();
    m_drawing = false;
    ++m_bands;
    // The next band as large as fits in kBandMs by this one's time, growing
    // or shrinking by half at most (one slow band does not make every later
    // band tiny).
    // A band of an unchanged page finds what it draws near it, without
    // passing over every box: a small band costs little more than what it
    // draws.
    const double factor = std::clamp(kBandMs / std::max(ms, 0.01), 0.5, 2.0);
    m_bandArea = std::clamp(m_bandArea * factor, kMinBandArea, kMaxBandArea);
    // The next band as soon as the events that came meanwhile are handled.
    if (Pending())
        m_timer.start(0);
}

void OwedPage::DrawAll()
{
    if (m_drawing || !Pending())
        return;
    m_drawing = true;
    m_all = true;
    ++m_drawnAtOnce;
    m_host.redraw();
    m_all = false;
    m_drawing = false;
    if (!Pending())
        m_timer.stop();
}

void OwedPage::DrawInSight()
{
    if (m_drawing)
        return;
    m_drawing = true;
    m_host.redraw();
    m_drawing = false;
}

void OwedPage::BeforeUse(const QRect &r, bool showing)
{
    if (m_drawing)
        return;
    const QRegion owed = m_host.owed();
    if (owed.isEmpty() || !owed.intersects(r))
        return;
    if (!showing) {
        DrawAll();
        return;
    }
    // Not drawn within a paint: what is in sight as soon as the window is
    // free.
    m_inSightNext = true;
    m_timer.start(0);
}

void OwedPage::ViewMoved()
{
    if (m_drawing)
        return;
    const QRect view = m_host.view();
    if (view.isEmpty() || !m_host.owed().intersects(view))
        return;
    DrawInSight();
    // The rest waits for the window to be idle again.
    if (Pending())
        WaitIdle();
    else
        m_timer.stop();
}
