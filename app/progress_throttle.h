#pragma once
// Lets a load's progress through at most once every `intervalMs`: on a big
// diagram a bar repainted for every box costs more than reading the boxes.
#include <QtGlobal>

#include <functional>

// The clock (milliseconds) is the monotonic clock unless one is given.
class ProgressThrottle
{
public:
    explicit ProgressThrottle(qint64 intervalMs, std::function<qint64()> clock = {});
    // The progress starts: the first position is due one interval later.
    void Start();
    // True (and the interval starts again) when a position is due now.
    bool Due();

private:
    qint64 m_interval;
    std::function<qint64()> m_clock;
    qint64 m_last = 0;
};
