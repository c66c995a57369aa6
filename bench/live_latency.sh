#!/usr/bin/env bash
# Input-to-paint latency of orvalisview --live-contacts, headless (60 Hz refresh): a
# script source of RATE messages per second for SECONDS, then the median and 99th
# percentile that orvalisview prints at its end, and the paints per refresh from its
# latency log.
# Usage: bench/live_latency.sh [BUILD_DIR] [RATE] [SECONDS]   (defaults: build/release 240 5)
set -euo pipefail
build=${1:-"$(dirname "$0")/../build/release"}
rate=${2:-240}
seconds=${3:-5}
work=$(mktemp -d)
trap 'kill "${viewer:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/rt"
export ORVALIS_ROOT=$work/root ORVALIS_RUNTIME_DIR=$work/rt SDL_AUDIODRIVER=dummy

step=$((1000 / rate))
count=$((rate * seconds))
{
  echo "frame x=400,y=800,id=1,flags=DN"
  for ((i = 1; i < count - 1; i++)); do
    echo "+$step frame x=$((400 + (i % 800) * 4)),y=800,id=1,flags=MV"
  done
  echo "+$step frame x=400,y=800,id=1,flags=UP"
} >"$work/source.script"

"$build/orvalisview" --display headless --live-contacts --latency-log "$work/latency.log" \
  --debug-log "$work/debug.log" 2>"$work/viewer.err" &
viewer=$!
"$build/orvalis-ctl" wait --timeout 10 >/dev/null
"$build/orvalis-touch" --script "$work/source.script" 2>/dev/null
until [ "$(grep -c '^TP\[' "$work/debug.log")" -ge "$count" ]; do sleep 0.05; done
"$build/orvalis-ctl" close
wait "$viewer"
echo "source: $count messages at $rate/s (one every $step ms)"
grep 'input-to-paint latency' "$work/viewer.err"
awk '{ if ($4 == last) twice++; last = $4; paints++; shown += $6 }
     END { printf "paints: %d, packets shown: %d, refreshes with two paints: %d\n", paints, shown, twice }' \
  "$work/latency.log"
