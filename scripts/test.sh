#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test and briefly
# runs each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
# Fuzz targets: a separate clang build, each target run for a short while.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DRAMIFLOXIA_TESTS=OFF -DRAMIFLOXIA_BENCH=OFF -DRAMIFLOXIA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target ramifloxia_fuzzers
# No allocation stacks, no fill of new blocks and a small quarantine: the
# sanitizer's bookkeeping otherwise takes most of each run. A fault found is
# run again on its saved input with the full defaults for its stacks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0:max_malloc_fill_size=0:quarantine_size_mb=16}"
for f in build-fuzz/tests/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  run="build-fuzz/corpus/$name"
  mkdir -p "$run"
  [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$run/"
  echo "fuzzing $name for ${FUZZ_SECONDS:-20}s"
  "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 "$run" >"build-fuzz/$name.log" 2>&1 \
    || { tail -50 "build-fuzz/$name.log"; exit 1; }
done
cd build && ctest -j "$jobs" --output-on-failure
