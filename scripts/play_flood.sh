#!/usr/bin/env bash
# Floods a headless OrvalisView with gesture sessions through `orvalis-ctl play` and
# checks that every run completes and that the statistics lines of the debug log count
# every PAN sent. Prints one table row per run: the screen, the clients, the gestures per
# client, play's own wall time and the handled rate each play read back from the program.
#
#   scripts/play_flood.sh [--bin DIR] [--counts "1000 10000 100000"]
#                         [--screens "800x480 1920x1080 3840x2160"] [--clients "1 4"]
#
# DIR holds orvalisview and orvalis-ctl (default build/release). A session is BEGIN, 98
# PAN and END, so the counts are rounded down to whole sessions. Exit 1 when a run fails.
set -euo pipefail

bin=build/release
counts="1000 10000 100000"
screens="800x480 1920x1080 3840x2160"
clients="1 4"
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --bin=*) bin=${1#*=}; shift ;;
    --counts) counts=$2; shift 2 ;;
    --counts=*) counts=${1#*=}; shift ;;
    --screens) screens=$2; shift 2 ;;
    --screens=*) screens=${1#*=}; shift ;;
    --clients) clients=$2; shift 2 ;;
    --clients=*) clients=${1#*=}; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "play_flood.sh: error: unknown argument \"$1\" (see --help)" >&2; exit 2 ;;
  esac
done
for program in orvalisview orvalis-ctl; do
  if [ ! -x "$bin/$program" ]; then
    echo "play_flood.sh: error: $bin/$program: not found (build it, or give --bin DIR)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
viewer=
cleanup() {
  if [ -n "$viewer" ]; then kill "$viewer" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export ORVALIS_RUNTIME_DIR=$work/run
mkdir -m 0700 "$ORVALIS_RUNTIME_DIR"

# One script of `count` gestures in whole sessions.
make_script() {
  local sessions=$(($1 / 100)) file=$2
  awk -v sessions="$sessions" 'BEGIN {
    for (s = 0; s < sessions; ++s) {
      print "gesture BEGIN 100 100 flags=1"
      for (p = 0; p < 98; ++p) printf "gesture PAN %d 100\n", 100 + p
      print "gesture END 197 100 flags=4"
    }
  }' >"$file"
}

now_ms() { date +%s%3N; }

failed=0
printf '%-10s %7s %9s %9s %12s  %s\n' screen clients gestures wall_ms "handled/s" "statistics"
for screen in $screens; do
  for count in $counts; do
    script=$work/flood-$count.play
    [ -f "$script" ] || make_script "$count" "$script"
    sessions=$((count / 100))
    for n in $clients; do
      root=$work/root-$screen-$count-$n
      mkdir -p "$root"
      log=$root/debug.log
      "$bin/orvalisview" --display headless --screen "$screen" --root "$root" \
        --debug-log "$log" >"$root/viewer.out" 2>&1 &
      viewer=$!
      if ! "$bin/orvalis-ctl" wait --timeout 20 >/dev/null; then
        echo "play_flood.sh: error: $screen: orvalisview did not start: see $root/viewer.out" >&2
        exit 1
      fi
      start=$(now_ms)
      pids=()
      for ((c = 0; c < n; ++c)); do
        "$bin/orvalis-ctl" play "$script" >"$root/play-$c.out" 2>"$root/play-$c.err" &
        pids+=($!)
      done
      rc=0
      for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
      wall=$(($(now_ms) - start))
      "$bin/orvalis-ctl" close >/dev/null || rc=1
      wait "$viewer" || rc=1
      viewer=
      # The statistics lines of all sessions: their PAN counts, summed.
      pans=$(grep -o 'Pan: [0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
      lines=$(grep -c 'Statistics:' "$log" || true)
      want=$((n * sessions * 98))
      rates=$({ grep -ho '([0-9]* handled/s' "$root"/play-*.out || true; } | tr -d '(' |
        awk '{print $1}' | paste -sd/ -)
      verdict="$lines lines, $pans PAN of $want"
      if [ "$rc" -ne 0 ] || [ "$pans" -ne "$want" ] || [ "$lines" -ne $((n * sessions)) ]; then
        verdict="FAILED: $verdict; $(grep -h -m1 error "$root"/play-*.err | head -1 || true)"
        failed=1
      fi
      printf '%-10s %7d %9d %9d %12s  %s\n' "$screen" "$n" "$((sessions * 100))" "$wall" \
        "${rates:-?}" "$verdict"
    done
  done
done
exit "$failed"
