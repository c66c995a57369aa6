#!/usr/bin/env bash
# A fuzz campaign, longer than the few seconds scripts/test.sh gives each target: builds
# the fuzz targets as the test suite does, runs them in parallel until each has made at
# least 10 million runs (or for a time budget), then prints the runs per target and every
# crash with the command that reproduces it.
#
# The grown corpora stay out of the repository, in build/fuzz-corpus/<target>/, and the
# seeds of fuzz/corpus/<target>/ are read beside them; crash files go to
# build/fuzz-crashes/<target>/ and each target's output to build/fuzz-logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh

usage() {
  cat <<'EOF'
usage: scripts/fuzz.sh [options] [TARGET...]

Builds the fuzz targets (clang, -DORV_FUZZ=ON, as scripts/test.sh does) and runs every
target, or only the TARGETs named (e.g. touch_frame or fuzz_touch_frame), in parallel.

  -j, --jobs N       targets run at once (default: the number of processors)
  --runs N           runs per target (default: 10000000)
  --time SECONDS     stop each target after SECONDS, even short of its runs
  --build-dir DIR    the build folder (default: build/fuzz)
  --no-build         run the targets as they were last built
  -h, --help         this text

Undefined behaviour stops a target like a crash, and the leak check runs after every
input. Exits 1 when a target crashed, leaked, ran out of time or memory on an input, or
had its leak check turned off by libFuzzer ("target accumulates allocated memory");
2 for bad options or a failed build.
EOF
}

jobs=$(nproc)
runs=10000000
time_budget=""
build_dir=build/fuzz
build=1
wanted=()
while [ $# -gt 0 ]; do
  case $1 in
    -j | --jobs) jobs=${2:?"$1 needs a number"}; shift ;;
    -j*) jobs=${1#-j} ;;
    --runs) runs=${2:?"--runs needs a number"}; shift ;;
    --time) time_budget=${2:?"--time needs a number of seconds"}; shift ;;
    --build-dir) build_dir=${2:?"--build-dir needs a folder"}; shift ;;
    --no-build) build=0 ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "scripts/fuzz.sh: unknown option: $1 (see --help)" >&2; exit 2 ;;
    *) wanted+=("${1#fuzz_}") ;;
  esac
  shift
done
for n in "$jobs" "$runs" ${time_budget:+"$time_budget"}; do
  if ! [[ $n =~ ^[1-9][0-9]*$ ]]; then
    echo "scripts/fuzz.sh: not a positive number: $n" >&2
    exit 2
  fi
done

corpora=build/fuzz-corpus
crashes=build/fuzz-crashes
logs=build/fuzz-logs
mkdir -p "$corpora" "$crashes" "$logs"

if [ "$build" -eq 1 ]; then
  configure_preset fuzz "$build_dir" "$logs/build.log" || exit 2
  step "building $build_dir" "$logs/build.log" cmake --build "$build_dir" -j "$(nproc)" \
    --target fuzz_all || exit 2
fi

targets=()
if [ ${#wanted[@]} -eq 0 ]; then
  for f in "$build_dir"/fuzz/fuzz_*; do
    [ -x "$f" ] && targets+=("$(basename "$f")")
  done
else
  for name in "${wanted[@]}"; do
    if [ ! -x "$build_dir/fuzz/fuzz_$name" ]; then
      echo "scripts/fuzz.sh: no fuzz target $name in $build_dir/fuzz" >&2
      exit 2
    fi
    targets+=("fuzz_$name")
  done
fi

# Crash files newer than this are the campaign's own.
stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT

declare -A target_of=() started=() rc_of=()
stopping=0
stop_all() {
  stopping=1
  for pid in "${!target_of[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
}
trap stop_all INT TERM

start() {  # target
  local name=$1 short=${1#fuzz_}
  mkdir -p "$corpora/$short" "$crashes/$short"
  local seeds=()
  [ -d "fuzz/corpus/$short" ] && seeds=("fuzz/corpus/$short")
  local limits=(-runs="$runs")
  [ -n "$time_budget" ] && limits+=(-max_total_time="$time_budget")
  # New inputs are written to the first folder only: the seeds stay as they are.
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    "$build_dir/fuzz/$name" "${limits[@]}" -detect_leaks=1 -rss_limit_mb=2048 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$crashes/$short/" \
    "$corpora/$short" "${seeds[@]}" >"$logs/$short.log" 2>&1 </dev/null &
  target_of[$!]=$name
  started[$name]=$SECONDS
  echo "   started $name"
}

runs_of() {  # log: the runs made, from the final statistics or the last status line
  local log=$1 n
  n=$(sed -n 's/^stat::number_of_executed_units: \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  [ -n "$n" ] || n=$(sed -n 's/^#\([0-9][0-9]*\)[[:space:]].*/\1/p' "$log" | tail -n 1)
  echo "${n:-0}"
}

declare -A seconds_of=()
finish() {  # pid exit-status
  local name=${target_of[$1]}
  unset "target_of[$1]"
  rc_of[$name]=$2
  seconds_of[$name]=$((SECONDS - started[$name]))
  local n
  n=$(runs_of "$logs/${name#fuzz_}.log")
  echo "   finished $name: $n runs in ${seconds_of[$name]} s (exit $2)"
}

# Waits for one target to end and notes it.
reap() {
  local rc=0 done_pid=""
  wait -n -p done_pid || rc=$?
  [ -z "$done_pid" ] || finish "$done_pid" "$rc"
}

echo "== ${#targets[@]} targets, $jobs at a time, $runs runs each${time_budget:+ or $time_budget s}" \
  "(logs: $logs/)"
for name in "${targets[@]}"; do
  [ "$stopping" -eq 1 ] && break
  while [ ${#target_of[@]} -ge "$jobs" ]; do reap; done
  start "$name"
done
while [ ${#target_of[@]} -gt 0 ]; do reap; done

echo "== runs per target"
printf '   %-24s %12s %8s %10s  %s\n' target runs seconds runs/s outcome
failed=0 short_of_runs=0
findings=()
for name in "${targets[@]}"; do
  short=${name#fuzz_} log=$logs/${name#fuzz_}.log
  if [ -z "${rc_of[$name]+set}" ]; then
    printf '   %-24s %12s %8s %10s  %s\n' "$name" - - - "not run"
    continue
  fi
  n=$(runs_of "$log")
  s=${seconds_of[$name]}
  outcome=ok
  [ "$n" -lt "$runs" ] && outcome="stopped short" && short_of_runs=1
  if grep -q "libFuzzer disabled leak detection" "$log"; then
    outcome="leak check turned off"
    failed=1
  fi
  kind=""
  # Slow inputs (slow-unit-*) are noted by libFuzzer but are no fault.
  while IFS= read -r file; do
    findings+=("$name $file")
    [ -n "$kind" ] || kind=$(basename "$file" | sed 's/-.*//')
  done < <(find "$crashes/$short" -type f -newer "$stamp" ! -name 'slow-unit-*' | sort)
  if [ -n "$kind" ]; then
    outcome=$kind
  elif [ "${rc_of[$name]}" -ne 0 ] && [ "$stopping" -eq 0 ]; then
    outcome="failed (exit ${rc_of[$name]})"
    failed=1
  fi
  printf '   %-24s %12s %8s %10s  %s\n' "$name" "$n" "$s" $((n / (s > 0 ? s : 1))) "$outcome"
done

if [ ${#findings[@]} -gt 0 ]; then
  failed=1
  echo "== crash files (the reason is in build/fuzz-logs/<target>.log)"
  for finding in "${findings[@]}"; do
    name=${finding%% *} file=${finding#* }
    echo "   $file"
    echo "     reproduce: UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1" \
      "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp $build_dir/fuzz/$name $file"
  done
fi
if [ "$stopping" -eq 1 ]; then
  echo "== stopped before the end"
  exit 1
fi
if [ "$failed" -ne 0 ]; then
  echo "== the campaign found faults"
  exit 1
fi
if [ "$short_of_runs" -ne 0 ]; then
  echo "== no faults; some targets ended short of $runs runs (the time budget)"
else
  echo "== no faults; every target made at least $runs runs"
fi
