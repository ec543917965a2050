#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ramifloxia (optionally on a document).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# A folder of its own: the tests build into build/ with other settings, so
# running one script after the other rebuilds nothing that is up to date.
# clang, the compiler the tests' builds check the sources with.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DRAMIFLOXIA_TESTS=OFF -DRAMIFLOXIA_BENCH=OFF >/dev/null
cmake --build build-run --target ramifloxia ramifloxia_resources
exec ./build-run/ramifloxia "$@"
