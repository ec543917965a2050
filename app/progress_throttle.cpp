/*
 * Start and Due share one time mark, which Due moves forward only when it lets a position through.
 */
#include "app/progress_throttle.h"

#include <QElapsedTimer>

#include <memory>

ProgressThrottle::ProgressThrottle(qint64 intervalMs, std::function<qint64()> clock)
    : m_interval(intervalMs), m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        // The captured shared pointer keeps the timer alive with every copy of the function.
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void ProgressThrottle::Start()
{
    m_last = m_clock();
}

bool ProgressThrottle::Due()
{
    const qint64 now = m_clock();
    if (now - m_last < m_interval)
        return false;
    m_last = now;
    return true;
}
