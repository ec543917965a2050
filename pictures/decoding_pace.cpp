/*
 * Keeps the process-wide decoding pace in two separate atomics, so that decoding threads can read
 * it without a lock.
 */
#include "pictures/decoding_pace.h"

#include <atomic>

namespace rf::pictures {

namespace {

// Read on the decoding threads too.
std::atomic<int> g_delayMs{0};
std::atomic<int> g_pageWaitMs{-1};

} // namespace

DecodingPace CurrentDecodingPace()
{
    return {g_delayMs.load(std::memory_order_relaxed), g_pageWaitMs.load(std::memory_order_relaxed)};
}

void SetDecodingPace(const DecodingPace &pace)
{
    // Relaxed order is enough, as neither number publishes other data.
    g_delayMs.store(pace.delayMs, std::memory_order_relaxed);
    g_pageWaitMs.store(pace.pageWaitMs, std::memory_order_relaxed);
}

} // namespace rf::pictures
