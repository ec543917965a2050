#!/usr/bin/env bash
# Installs what is missing; then, in a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer, builds everything (the program, its plug-ins,
# the tests, the benchmarks and the fuzz targets), runs every test, runs the
# tests that decode pictures again as the timing check, and briefly runs
# each fuzz target; last, it builds the tests of the code that runs threads
# of ours with ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
# A line at the start of each phase, with the time since the start.
start=$SECONDS
phase() { printf '== %d:%02d %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$*"; }
phase "installing what is missing"
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
source scripts/sanitized_build.sh

# The ThreadSanitizer build (below) runs from the start beside the other
# phases, at the lowest priority: it takes the processor time that they
# leave unused (a program linked alone, a test waiting for its pictures)
# and delays none of them, and nothing it does reaches their results. Its
# output goes to build-tsan/build.log, shown if it fails.
mkdir -p build-tsan
set -m  # its own process group, so that an early end stops all of it
(
  renice -n 19 -p "$BASHPID" >/dev/null
  tsan_configure
  cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]}" ramifloxia-picdecode
) </dev/null >build-tsan/build.log 2>&1 &
tsan_build=$!
set +m
trap 'kill -- "-$tsan_build" 2>/dev/null || true' EXIT

# The sanitized build (build-fuzz/, shared with scripts/fuzz_long.sh): the
# libraries are compiled once for the fuzz targets and the tests. It is the
# one build of the tests: an optimised build of everything beside it took a
# third of the command's time on two cores. The benchmarks are built here
# too, so that none stops building unseen; they are timed in an optimised
# build of their own (README).
phase "sanitized build"
sanitized_configure -DRAMIFLOXIA_BENCH=ON
cmake --build build-fuzz -j "$jobs"
phase "tests"
# No allocation stacks, no fill of new blocks and a small quarantine: the
# sanitizer's bookkeeping otherwise takes most of each run. Leaks are not
# looked for: the toolkit's own caches stay allocated at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0:max_malloc_fill_size=0:quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
(cd build-fuzz && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest -j "$jobs" --output-on-failure)
# The timing check: the test programs that decode pictures (label
# "pictures") once more, with every picture decoded off the window's thread
# starting late and the page's redraws waiting for none (honoured by the
# test programs only, tests/support/slow_pictures.cpp). A test that reads
# such a picture without waiting for it fails here on any machine, not only
# on a slow or busy one.
phase "timing check: the tests that decode pictures, again, with late pictures"
(cd build-fuzz && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" RAMIFLOXIA_SLOW_PICTURES="${SLOW_PICTURES_MS:-300}" \
  ctest -j "$jobs" --output-on-failure -L '^pictures$')

# The fuzz targets run side by side, two a processor: each runs for its
# time with half a processor.
fuzz_one() {
  local f=$1 name run
  name=$(basename "$f")
  run="build-fuzz/corpus/$name"
  mkdir -p "$run"
  [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$run/"
  echo "fuzzing $name for ${FUZZ_SECONDS:-20}s"
  "$f" -max_total_time="${FUZZ_SECONDS:-20}" -timeout="${FUZZ_TIMEOUT:-5}" -rss_limit_mb=2048 "$run" >"build-fuzz/$name.log" 2>&1 \
    || { echo "$name found a fault:"; tail -50 "build-fuzz/$name.log"; return 1; }
}
export -f fuzz_one
phase "fuzzing"
ls build-fuzz/tests/fuzz/*_fuzz | xargs -P "$((jobs * 2))" -I{} bash -c 'fuzz_one "$1"' _ {}

# ---- ThreadSanitizer ----
# The tests whose code runs threads of ours (the worker and band pools, the
# page picture filled in bands, the picture pool and its arrivals with two
# windows decoding, the undo store's writer and the windows' undo levels)
# built with ThreadSanitizer in build-tsan/ and run there. The toolkit's
# libraries are not built for the race detector: scripts/tsan.supp leaves
# out what they do under their own locks, and why.
phase "ThreadSanitizer: waiting for its build"
if ! wait "$tsan_build"; then
  echo "The ThreadSanitizer build failed:"; tail -50 build-tsan/build.log; exit 1
fi
phase "ThreadSanitizer: tests"
(cd build-tsan && \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/../scripts/tsan.supp" \
  ctest -j "$jobs" --output-on-failure -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$")
phase "done"
