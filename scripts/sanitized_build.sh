# Sourced by scripts/test.sh and scripts/fuzz_long.sh: configures build-fuzz/,
# a clang build with AddressSanitizer and UndefinedBehaviorSanitizer (an
# undefined operation stops the program) whose libraries carry the fuzzers'
# coverage, for the fuzz targets and a run of the tests. Optimised lightly,
# with line tables only, so that it compiles and links fast; benchmarks off.
sanitized_configure() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DRAMIFLOXIA_TESTS=ON -DRAMIFLOXIA_TEST_TIMEOUT=2400 -DRAMIFLOXIA_BENCH=OFF -DRAMIFLOXIA_FUZZ=ON >/dev/null
}
