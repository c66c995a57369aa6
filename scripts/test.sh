#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: plain, under ASan+UBSan, the reader
# and queue tests under TSan, and every fuzz target briefly over its corpus. Each phase
# keeps its whole output in build/logs/<phase>.log and shows a few progress lines; a
# failing phase shows its failing part. The run ends with a summary per phase and
# CTest's closing lines.
#
# A run that passed leaves a stamp of the sources it saw; the next run with nothing
# changed only shows that run's summary again (pass --force to run everything anyway).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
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
logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.log
phases=$(mktemp)   # one summary line per phase
closing=$(mktemp)  # CTest's closing lines of each phase
cleanup() { rm -f "$phases" "$closing"; }
trap cleanup EXIT

if [ -z "${ORVALIS_TEST_TMP:-}" ]; then
  ORVALIS_TEST_TMP=$(mktemp -d /tmp/orvalis-test.XXXXXX)
  trap 'cleanup; rm -rf "$ORVALIS_TEST_TMP"' EXIT
fi
export ORVALIS_TEST_TMP

# The summary: one line per phase, where the logs are, CTest's closing lines last.
summary() {
  echo "== summary (full logs in $logs/)"
  printf '   %-12s %6s %7s %7s\n' phase tests failed time
  cat "$phases"
  cat "$closing"
}

phase="" phase_log="" phase_start=0
begin_phase() {  # label, log name
  phase=$1
  phase_log=$logs/$2.log
  phase_start=$SECONDS
  : >"$phase_log"
  echo "== $phase (log: $phase_log)"
}
end_phase() {  # tests run, tests failed
  printf '   %-12s %6s %7s %5s s\n' "$phase" "$1" "$2" $((SECONDS - phase_start)) >>"$phases"
}
# Ends the run after a failing phase: what ran so far and where the logs are.
fail_phase() {
  echo "== $phase failed; the later phases did not run"
  summary
  exit 1
}

configure() {  # preset of CMakePresets.json; it builds in build/<preset>
  configure_preset "$1" "build/$1" "$phase_log" "   " || broken_phase configure
}
build() {  # dir, cmake --build args...
  local dir=$1
  shift
  step "   building $dir" "$phase_log" cmake --build "$dir" -j "$jobs" "$@" || broken_phase build
}
broken_phase() {  # the step that failed before any test ran
  end_phase - "$1"
  fail_phase
}

# The output of the failed tests in a log of ctest --output-on-failure: each failed
# test's status line with its output (without GoogleTest's frame lines), then CTest's
# list of failures.
failed_tests_output() {  # log
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ { show = ($0 !~ / Passed +[0-9.]+ sec$/); gsub(/ \.\.\.\.+/, " ..."); if (show) print; next }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ || /^The following tests FAILED:/ { show = 0 }
    /^(Running main|Note: Google Test filter)|^\[(==========|----------)\]|^\[  PASSED  \] 0 tests|listed below:$|FAILED TESTS?$|^$/ { next }
    show { print }
  ' "$1" | head -n 150
  sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$1"
}

# Runs ctest in a build folder into the phase's log and notes the phase's summary and
# CTest's closing lines.
run_ctest() {  # build dir, ctest args...
  local dir=$1
  shift
  local from rc=0 start=$SECONDS
  from=$(($(wc -l <"$phase_log") + 1))
  printf '   testing ... '
  (cd "$dir" && ctest "$@") >>"$phase_log" 2>&1 </dev/null || rc=$?
  local part
  part=$(mktemp)
  tail -n +"$from" "$phase_log" >"$part"
  local line run=0 failed=0
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$part" || true)
  if [ -n "$line" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    run=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
  fi
  echo "$run tests, $failed failed, $((SECONDS - start)) s"
  { echo "-- $phase"; grep -E "tests passed|tests failed|Total Test time" "$part"; } >>"$closing"
  end_phase "$run" "$failed"
  if [ "$rc" -ne 0 ] || [ -z "$line" ]; then
    if [ "$failed" -gt 0 ]; then failed_tests_output "$part"; else tail -n 30 "$part"; fi
    rm -f "$part"
    fail_phase
  fi
  rm -f "$part"
}

# Source checks that need no build, each a command that exits non-zero on a finding,
# run before the builds. A check is added by adding its command to this list.
checks=(scripts/check_layers.sh)
begin_phase checks checks
checks_failed=0
for check in "${checks[@]}"; do
  step "   $check" "$phase_log" $check || checks_failed=$((checks_failed + 1))
done
end_phase ${#checks[@]} $checks_failed
[ $checks_failed -eq 0 ] || fail_phase

# Unoptimised builds for the tests (they compile in a third less time); the benchmarks
# are built here too, so they keep compiling, but are run by hand on optimised builds.
begin_phase plain plain
configure test
build build/test
run_ctest build/test -j "$jobs" --output-on-failure --timeout 300

begin_phase "ASan+UBSan" asan
configure asan
build build/asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest build/asan -j "$jobs" --output-on-failure --timeout 600

# The ring's SIGBUS guard case is left out under TSan: there its forked child still ends
# by SIGBUS, while a small program's guard under TSan works, so the cause lies in how the
# TSan runtime meets that child and is not found yet. The plain and ASan phases run it.
begin_phase TSan tsan
configure tsan
build build/tsan --target test_platform_kernel test_platform_queue test_touch
TSAN_OPTIONS=halt_on_error=1 \
  run_ctest build/tsan -j "$jobs" --output-on-failure --timeout 600 \
  -R '^(Kernel|Queue|Reader|PacketQueue)' -E 'AResizedFileIsRefusedNeverFaults'

begin_phase fuzz fuzz
configure fuzz
build build/fuzz --target fuzz_all
targets=0
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  targets=$((targets + 1))
  printf '   %s ... ' "$name"
  rc=0
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    "$f" -max_total_time=5 -rss_limit_mb=2048 "$work" >"$work.log" 2>&1 </dev/null || rc=$?
  { echo "-- $name"; cat "$work.log"; } >>"$phase_log"
  if [ "$rc" -ne 0 ]; then
    echo "failed"
    tail -n 60 "$work.log"
    echo "$name failed: the input that broke it is in the lines above"
    rm -rf "$work" "$work.log"
    end_phase "$targets" 1
    fail_phase
  fi
  tail -n 1 "$work.log"
  rm -rf "$work" "$work.log"
done
end_phase "$targets" 0

summary >"$summary_file"
echo "$stamp" >"$stamp_file"
echo "== all tests passed"
cat "$summary_file"
