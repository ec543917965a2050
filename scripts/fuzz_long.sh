#!/usr/bin/env bash
# Runs every libFuzzer target for a long time, by hand (CI keeps its short
# runs in scripts/test.sh). FUZZ_SECONDS per target (default 600), FUZZ_JOBS
# workers per target (default 3). An input that runs longer than FUZZ_TIMEOUT
# seconds (default 5) is a finding, as in scripts/test.sh: a hang is a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/sanitized_build.sh
sanitized_configure
cmake --build build-fuzz --target ramifloxia_fuzzers
# No allocation stacks, no fill of new blocks and a small quarantine: the
# sanitizer's bookkeeping otherwise takes most of each run. A fault found is
# run again on its saved input with the full defaults for its stacks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0:max_malloc_fill_size=0:quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
for f in build-fuzz/tests/fuzz/*_fuzz; do
  name=$(basename "$f")
  run="build-fuzz/corpus-long/$name"
  mkdir -p "$run"
  [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$run/"
  echo "fuzzing $name for ${FUZZ_SECONDS:-600}s on ${FUZZ_JOBS:-3} workers"
  "$f" -max_total_time="${FUZZ_SECONDS:-600}" -fork="${FUZZ_JOBS:-3}" -timeout="${FUZZ_TIMEOUT:-5}" -rss_limit_mb=2048 "$run" \
    >"build-fuzz/$name.long.log" 2>&1 || { echo "$name found a fault: build-fuzz/$name.long.log"; exit 1; }
done
