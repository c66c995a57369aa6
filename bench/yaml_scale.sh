#!/usr/bin/env bash
# Time and peak memory of reading a long recording as libinput YAML against the same
# events as evemu (the baseline, in the same run): the project's largest recording,
# its events repeated (14 s apart each time) to about each size, then `orvalis-touch
# --check --replay FILE` on each, with /usr/bin/time. Prints per size: seconds and peak
# KB of each, and the ratios YAML / evemu.
# Usage: bench/yaml_scale.sh [BUILD_DIR] [SIZES_MB]   (defaults: build/bench "21 63")
set -euo pipefail
build=${1:-"$(dirname "$0")/../build/bench"}
sizes=${2:-"21 63"}
src="$(dirname "$0")/../data/recordings/dell_canvas_touch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVALIS_ROOT=$work/root ORVALIS_RUNTIME_DIR=$work/rt
mkdir -m 700 "$work/rt"

# The events of the file REPS times over, 14 s apart.
grow() {  # KIND REPS OUT
  local kind=$1 reps=$2 out=$3
  if [ "$kind" = yml ]; then
    awk '/^    - \[/ { print; next } !seen { print > "/dev/stderr" } /^  events:/ { seen = 1 }' \
      "$src.yml" 2>"$work/head.yml" >"$work/ev.yml"
    awk -v reps="$reps" -v head="$work/head.yml" -v ev="$work/ev.yml" 'BEGIN {
      while ((getline line < head) > 0) print line
      n = 0; while ((getline line < ev) > 0) lines[n++] = line
      print "  - evdev:"
      for (r = 0; r < reps; r++) {
        for (i = 0; i < n; i++) {
          split(lines[i], f, /[][ ,]+/)
          printf "    - [%3d, %6d, %3d, %3d, %6d]\n", f[3] + 14 * r, f[4], f[5], f[6], f[7]
          if (f[5] == 0 && f[6] == 0 && (i + 1 < n || r + 1 < reps)) print "  - evdev:"
        }
      }
    }' >"$out"
  else
    awk -v reps="$reps" -v src="$src.evemu" 'BEGIN {
      n = 0
      while ((getline line < src) > 0) if (line ~ /^E: /) lines[n++] = line; else print line
      for (r = 0; r < reps; r++) {
        for (i = 0; i < n; i++) {
          split(lines[i], f, /[ .\t]+/)
          printf "E: %d.%s %s %s %s\n", f[2] + 14 * r, f[3], f[4], f[5], f[6]
        }
      }
    }' >"$out"
  fi
}

measure() {  # FILE -> "seconds peakKB"
  /usr/bin/time -f "%e %M" -o "$work/time" "$build/orvalis-touch" --check --replay "$1" \
    >/dev/null 2>&1 || true
  tail -n 1 "$work/time"  # after the exit status line, when the check failed
}

printf '%8s %10s %10s %11s %11s %7s %7s\n' MB yaml_s evemu_s yaml_KB evemu_KB t_ratio
for mb in $sizes; do
  grow yml 1 "$work/big.yml"  # one round, for the size of one
  one=$(stat -c %s "$work/big.yml")
  reps=$(((mb * 1000000 + one - 1) / one))
  grow yml "$reps" "$work/big.yml"
  grow evemu "$reps" "$work/big.evemu"
  read -r ys ykb <<<"$(measure "$work/big.yml")"
  read -r es ekb <<<"$(measure "$work/big.evemu")"
  printf '%8s %10s %10s %11s %11s %7.2f\n' "$(($(stat -c %s "$work/big.yml") / 1000000))" \
    "$ys" "$es" "$ykb" "$ekb" "$(awk -v a="$ys" -v b="$es" 'BEGIN { print (b > 0 ? a / b : 0) }')"
done
