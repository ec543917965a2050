# Sourced by scripts/test.sh and scripts/fuzz_long.sh: configures build-fuzz/,
# a clang build with AddressSanitizer and UndefinedBehaviorSanitizer (an
# undefined operation stops the program) whose libraries carry the fuzzers'
# coverage, for the fuzz targets and a run of the tests. Optimised lightly,
# with line tables only, so that it compiles and links fast; benchmarks off
# unless the arguments (cache entries, -D...) turn them on.
sanitized_configure() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DRAMIFLOXIA_TESTS=ON -DRAMIFLOXIA_TEST_TIMEOUT=2400 -DRAMIFLOXIA_BENCH=OFF -DRAMIFLOXIA_FUZZ=ON "$@" >/dev/null
}

# build-tsan/: the tests whose code runs threads of ours, compiled with
# ThreadSanitizer (clang; lightly optimised, line tables only). Only those
# test programs are built, with the libraries they link.
tsan_tests=(
  test_platform_worker_pool_test    # the pool our threads run on
  test_platform_bands_test          # the band pool
  test_platform_large_image_test    # the page picture, filled in bands
  test_pictures_picture_batch_test  # the picture pool
  test_windows_picture_wait_window_test  # the waits on it
  test_app_page_pictures_test       # the arrivals, two windows decoding
  test_docfile_undo_test            # the undo levels and their store
  test_docfile_undo_writer_test     # the undo store's writer
  test_app_undo_window_test         # the undo levels of windows side by side
  test_app_private_folder_window_test  # the undo store when its private folder is swapped for a link
  test_render_kept_page_test        # the page drawn again in part, in bands
)
tsan_configure() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer -fsanitize=thread" \
    -DRAMIFLOXIA_TESTS=ON -DRAMIFLOXIA_TEST_TIMEOUT=2400 -DRAMIFLOXIA_BENCH=OFF -DRAMIFLOXIA_FUZZ=OFF >/dev/null
}
