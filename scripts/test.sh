#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: plain, under ASan+UBSan, the reader
# and queue tests under TSan, and every fuzz target briefly over its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  fi
}

export ORVALIS_TEST_TMP=${ORVALIS_TEST_TMP:-$(mktemp -d /tmp/orvalis-test.XXXXXX)}

# Unoptimised builds for the tests (they compile in a third less time); the benchmarks
# are built here too, so they keep compiling, but are run by hand on optimised builds.
echo "== plain build"
configure build/test -DCMAKE_BUILD_TYPE=Debug
cmake --build build/test -j "$jobs"
(cd build/test && ctest -j "$jobs" --output-on-failure --timeout 300)

echo "== ASan+UBSan build"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BENCH=OFF
cmake --build build/asan -j "$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/../../tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j "$jobs" --output-on-failure --timeout 600)

echo "== TSan build (threads and queues)"
configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DORV_TSAN=ON -DORV_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target test_platform_kernel test_platform_queue test_touch
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 \
  ctest -j "$jobs" --output-on-failure --timeout 600 -R '^(Kernel|Queue|Reader|PacketQueue)')

echo "== fuzz targets"
configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DORV_FUZZ=ON -DORV_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
cmake --build build/fuzz -j "$jobs" --target fuzz_all
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "-- $name"
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    "$f" -max_total_time=5 -rss_limit_mb=2048 "$work" 2>&1 | tail -n 1
  rm -rf "$work"
done
echo "== all tests passed"
