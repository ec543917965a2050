// Whether this test program is built with ThreadSanitizer, which cannot
// follow a fork: the tests that run in a child process are left to the
// other builds.
#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RF_RACE_DETECTOR 1
#endif
#endif

namespace rf::test {
#ifdef RF_RACE_DETECTOR
constexpr bool kRaceDetector = true;
#else
constexpr bool kRaceDetector = false;
#endif
} // namespace rf::test
