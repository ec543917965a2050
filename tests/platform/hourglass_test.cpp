// The hourglass pointer.
#include "platform/hourglass.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(HourGlass, NestedCallsRestoreThePointerOnlyAtTheOutermostEnd)
{
    // The depth and Qt's override cursor outlive a single test, so both must start clean; a call
    // left unbalanced earlier fails here instead of confusing the checks below.
    ASSERT_EQ(HourGlassDepth(), 0);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    HourGlass(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    HourGlass(true);
    HourGlass(false);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr); // still busy
    HourGlass(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    HourGlass(false); // unmatched: no effect
    EXPECT_EQ(HourGlassDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HourGlass, LetsPendingEventsRunOnce)
{
    int ran = 0;
    // A zero timer fires only when events are processed, and no event loop runs here, so ran
    // reaches 1 only if HourGlass(true) processes them itself.
    QTimer::singleShot(0, [&] { ++ran; });
    HourGlass(true);
    EXPECT_EQ(ran, 1);
    QTimer::singleShot(0, [&] { ++ran; });
    HourGlass(false);
    EXPECT_EQ(ran, 2);
}

} // namespace
