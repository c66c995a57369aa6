#!/usr/bin/env bash
# Handled gestures per second of `orvalis-ctl play` against a headless orvalisview, at
# each screen size, for each script length, with one client and with four at once (each
# playing the whole script; the rate is all gestures over the time until the last ends).
# Sessions of 64 gestures (BEGIN, PANs, END), so every session repaints the background.
# The ratios against the first size and against one client are printed beside each row.
# Usage: bench/play_rates.sh [BUILD_DIR] [COUNTS] [SIZES]
#   (defaults: build/bench "1000 10000 100000" "800x480 1920x1080 3840x2160")
set -euo pipefail
build=${1:-"$(dirname "$0")/../build/bench"}
counts=${2:-"1000 10000 100000"}
sizes=${3:-"800x480 1920x1080 3840x2160"}
work=$(mktemp -d)
trap 'kill "${viewer:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/rt"
export ORVALIS_ROOT=$work/root ORVALIS_RUNTIME_DIR=$work/rt SDL_AUDIODRIVER=dummy

script() {  # COUNT FILE
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++) {
      if (i % 64 == 0) print "gesture BEGIN 200 200";
      else if (i % 64 == 63 || i == n - 1) print "gesture END 200 200";
      else printf "gesture PAN %d %d seq=%d\n", 200 + i % 300, 200 + i % 100, i;
    }
  }' >"$2"
}

now_ns() { date +%s%N; }

# Prints the handled rate of CLIENTS clients each playing FILE of COUNT gestures.
play() {  # CLIENTS COUNT FILE
  local start end pids=()
  start=$(now_ns)
  for ((c = 0; c < $1; c++)); do
    "$build/orvalis-ctl" play "$3" >/dev/null &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  end=$(now_ns)
  awk -v n="$(($1 * $2))" -v ns="$((end - start))" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'
}

declare -A rate
printf '%-10s %7s %12s %12s %9s %9s\n' size gestures "1 client/s" "4 clients/s" "4c/1c" "1c/first"
for size in $sizes; do
  "$build/orvalisview" --display headless --screen "$size" 2>"$work/viewer.err" &
  viewer=$!
  "$build/orvalis-ctl" wait --timeout 10 >/dev/null
  for n in $counts; do
    script "$n" "$work/play.$n"
    one=$(play 1 "$n" "$work/play.$n")
    four=$(play 4 "$n" "$work/play.$n")
    first=${rate[$n]:-$one}
    rate[$n]=$first
    printf '%-10s %7d %12d %12d %9.2f %9.2f\n' "$size" "$n" "$one" "$four" \
      "$(awk -v a="$four" -v b="$one" 'BEGIN { print a / b }')" \
      "$(awk -v a="$one" -v b="$first" 'BEGIN { print a / b }')"
  done
  "$build/orvalis-ctl" close >/dev/null
  wait "$viewer" || true
  viewer=
done
