#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ramifloxia (optionally on a document).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAMIFLOXIA_TESTS=OFF -DRAMIFLOXIA_BENCH=OFF >/dev/null
cmake --build build --target ramifloxia ramifloxia_resources
exec ./build/ramifloxia "$@"
