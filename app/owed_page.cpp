#include "app/owed_page.h"

#include "model/codes.h"

#include <algorithm>

namespace {

// The band a step draws: the owed part's top rows, the page's width, as
// many rows as make about twice the view's area (at least 64).
QRect NextBand(const QRegion &owed, const QRect &view)
{
    const QRect bounds = owed.boundingRect();
    const double area = view.isEmpty() ? 1024.0 * 768.0 : double(view.width()) * view.height();
    const int rows = std::max(64, int(2 * area / std::max(1, bounds.width())));
    return QRect(bounds.left(), bounds.top(), bounds.width(), std::min(rows, bounds.height()));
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

void OwedPage::Step()
{
    if (!Pending()) {
        m_allNext = false;
        return;
    }
    if (m_drawing || m_host.busy()) {
        WaitIdle();
        return;
    }
    // Come late: the window was busy meanwhile (the redraw was part of a
    // print or an export that went on), not idle. It waits for one idle
    // moment more, once.
    if (!m_allNext && m_idleSince.isValid() && !m_lateOnce && m_idleSince.elapsed() > kIdleMs + kLateMs) {
        WaitIdle();
        m_lateOnce = true;
        return;
    }
    m_idleSince.invalidate();
    if (m_allNext) {
        m_allNext = false;
        DrawAll();
        return;
    }
    m_drawing = true;
    m_band = NextBand(m_host.owed(), m_host.view());
    m_host.redraw();
    m_band = QRect();
    m_drawing = false;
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
    // Not drawn within a paint: all of it as soon as the window is free.
    m_allNext = true;
    m_timer.start(0);
}

void OwedPage::ViewMoved()
{
    if (m_drawing)
        return;
    const QRect view = m_host.view();
    if (!view.isEmpty() && m_host.owed().intersects(view))
        DrawAll();
}
