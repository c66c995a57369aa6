#!/usr/bin/env bash
# The demo session for a machine without a display: for each DisplayMode 1 to 5 one
# headless run that plays demo/gestures.play (modes 1 and 3, which show raw contacts,
# in companion mode and then with a real touch screen's recording replayed as raw
# contacts and gestures), written to out/mode-N.png, with the debug output of all runs in
# out/debug.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${ORVALIS_BIN:-build/release}
out=out
recordings=${ORVALIS_RECORDINGS:-../shared/recordings}
recording=$recordings/Wacom_ISDv4_E6_Finger.double-center-circle.events
desc=$recordings/Wacom_ISDv4_E6_Finger.desc
rm -rf "$out"
mkdir -p "$out"
export ORVALIS_RUNTIME_DIR
ORVALIS_RUNTIME_DIR=$(mktemp -d /tmp/orvalis-demo.XXXXXX)
trap 'rm -rf "$ORVALIS_RUNTIME_DIR"' EXIT

for mode in 1 2 3 4 5; do
  root=$out/root-$mode
  echo "== DisplayMode $mode"
  printf '\n== DisplayMode %s\n' "$mode" >>"$out/debug.log"
  "$bin/orvalisview" --root "$root" --print-settings >/dev/null
  sed -i "s/^\"DisplayMode\"=dword:.*/\"DisplayMode\"=dword:0000000$mode/" "$root/registry/HKLM.reg"
  holder_pid=""
  if [ "$mode" = 1 ] || [ "$mode" = 3 ]; then
    # The companion must hold its event before OrvalisView starts; the mode is fixed then.
    "$bin/orvalis-touch" --companion --wait-window 20 --script demo/companion.script \
      >"$out/companion-$mode.log" 2>&1 &
    holder_pid=$!
    sleep 0.5
  fi
  # The debug output goes to the log (and, like any complaint, to stderr, kept aside).
  "$bin/orvalisview" --display headless --root "$root" --debug-log "$out/debug.log" \
    --snapshot "$out/mode-$mode.png" 2>"$out/stderr-$mode.log" &
  viewer_pid=$!
  "$bin/orvalis-ctl" wait --timeout 20
  [ -z "$holder_pid" ] || wait "$holder_pid" || echo "   the companion failed, see $out/companion-$mode.log"
  "$bin/orvalis-ctl" play demo/gestures.play
  if [ -n "$holder_pid" ]; then
    # A real touch screen's recording, as raw contacts and as gestures together.
    "$bin/orvalis-touch" --gestures --evemu "$recording" --desc "$desc" \
      >"$out/touch-$mode.log" 2>&1 || echo "   orvalis-touch failed, see $out/touch-$mode.log"
  fi
  "$bin/orvalis-ctl" close
  wait "$viewer_pid"
  echo "   wrote $out/mode-$mode.png"
done
echo "demo done: pictures and debug.log in $out/"
