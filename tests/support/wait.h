#pragma once
// Waiting in a test for a condition rather than for a time: the event loop
// runs until the condition holds. The ceiling is generous; it only ends a
// test that hangs, it does not time a slow machine.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace rf::test {

inline constexpr int kHungTestMs = 60000;

// True once `done()` holds; false when the ceiling passed first.
template <class Condition>
bool WaitFor(Condition done, int ceilingMs = kHungTestMs)
{
    const QDeadlineTimer deadline(ceilingMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace rf::test
