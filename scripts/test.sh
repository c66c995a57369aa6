#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: plain, under ASan+UBSan, the reader
# and queue tests under TSan, and every fuzz target briefly over its corpus.
#
# A run that passed leaves a stamp of the sources it saw; the next run with nothing
# changed only shows that run's summary again (pass --force to run everything anyway).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

stamp_file=build/last-passing-run
summary_file=build/last-passing-summary
source_stamp() {
  {
    git rev-parse HEAD 2>/dev/null || true
    git diff HEAD 2>/dev/null || true
    git ls-files --others --exclude-standard -z 2>/dev/null | xargs -0 -r sha1sum 2>/dev/null || true
  } | sha1sum | cut -d' ' -f1
}
stamp=$(source_stamp)
if [ "${1:-}" != "--force" ] && [ -f "$stamp_file" ] && [ "$(cat "$stamp_file")" = "$stamp" ] &&
   [ -f "$summary_file" ]; then
  echo "nothing changed since the last passing run; its summary (scripts/test.sh --force runs again):"
  cat "$summary_file"
  exit 0
fi
rm -f "$stamp_file" "$summary_file"
mkdir -p build
summaries=$(mktemp)
fuzz_summaries=$(mktemp)
trap 'rm -f "$summaries" "$fuzz_summaries"' EXIT

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  fi
}

if [ -z "${ORVALIS_TEST_TMP:-}" ]; then
  ORVALIS_TEST_TMP=$(mktemp -d /tmp/orvalis-test.XXXXXX)
  trap 'rm -f "$summaries" "$fuzz_summaries"; rm -rf "$ORVALIS_TEST_TMP"' EXIT
fi
export ORVALIS_TEST_TMP

# Runs ctest in a build folder and keeps its closing lines for the stamp's summary.
run_ctest() {  # label, dir, ctest args...
  local label=$1 dir=$2; shift 2
  local log
  log=$(mktemp)
  local rc=0
  (cd "$dir" && ctest "$@") 2>&1 | tee "$log" || rc=$?
  { echo "-- $label"; grep -E "tests passed|tests failed|Total Test time" "$log"; } >>"$summaries"
  rm -f "$log"
  return $rc
}

# Unoptimised builds for the tests (they compile in a third less time); the benchmarks
# are built here too, so they keep compiling, but are run by hand on optimised builds.
echo "== plain build"
configure build/test -DCMAKE_BUILD_TYPE=Debug
cmake --build build/test -j "$jobs"
run_ctest plain build/test -j "$jobs" --output-on-failure --timeout 300

echo "== ASan+UBSan build"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "ASan+UBSan" build/asan -j "$jobs" --output-on-failure --timeout 600

echo "== TSan build (threads and queues)"
configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DORV_TSAN=ON -DORV_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target test_platform_kernel test_platform_queue test_touch
TSAN_OPTIONS=halt_on_error=1 \
  run_ctest TSan build/tsan -j "$jobs" --output-on-failure --timeout 600 \
  -R '^(Kernel|Queue|Reader|PacketQueue)'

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
  if ! LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    "$f" -max_total_time=5 -rss_limit_mb=2048 "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "$name failed: the input that broke it is in the lines above"
    exit 1
  fi
  { echo "-- $name"; tail -n 1 "$work.log"; } | tee -a "$fuzz_summaries"
  rm -rf "$work" "$work.log"
done
# The fuzz runs first, CTest's closing lines last.
cat "$fuzz_summaries" "$summaries" >"$summary_file"
echo "$stamp" >"$stamp_file"
echo "== all tests passed"
cat "$summary_file"
