#!/usr/bin/env bash
# The demo session for a machine without a display: for each DisplayMode 1 to 5 one
# headless run that plays demo/gestures.play (modes 1 and 3, which show raw contacts,
# in companion mode and then with a real touch screen's recording replayed as raw
# contacts and gestures), written to out/mode-N.png, with the debug output of all runs in
# out/debug.log and each step's output in out/<step>-N.log. A step that fails ends the
# demo with a non-zero exit after naming the step and its log.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${ORVALIS_BIN:-build/release}
out=out
recordings=${ORVALIS_RECORDINGS:-data/recordings}
recording=$recordings/Wacom_ISDv4_E6_Finger.double-center-circle.events
desc=$recordings/Wacom_ISDv4_E6_Finger.desc
for f in "$bin/orvalisview" "$bin/orvalis-ctl" "$bin/orvalis-touch" "$recording" "$desc"; do
  if [ ! -e "$f" ]; then
    echo "demo.sh: error: cannot start the demo: $f does not exist" >&2
    exit 1
  fi
done
rm -rf "$out"
mkdir -p "$out"
export ORVALIS_RUNTIME_DIR
ORVALIS_RUNTIME_DIR=$(mktemp -d /tmp/orvalis-demo.XXXXXX)
viewer_pid=""
holder_pid=""
cleanup() {
  for pid in $viewer_pid $holder_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$ORVALIS_RUNTIME_DIR"
}
trap cleanup EXIT

mode=""
# fail STEP LOG...: ends the demo, naming the step of this DisplayMode that failed and
# its logs.
fail() {
  local what=$1
  shift
  echo "failed"
  echo "demo.sh: error: DisplayMode $mode: $what failed: see $*" >&2
  exit 1
}
raw_contacts() { grep -c 'TP\[' "$out/debug.log" || true; }

for mode in 1 2 3 4 5; do
  root=$out/root-$mode
  raw=$([ "$mode" = 1 ] || [ "$mode" = 3 ] && echo yes || echo no)
  printf 'DisplayMode %s ... ' "$mode"
  printf '\n== DisplayMode %s\n' "$mode" >>"$out/debug.log"
  contacts_before=$(raw_contacts)
  # The settings key with this DisplayMode; the start writes every other default.
  mkdir -p "$root/registry"
  chmod 700 "$root/registry"
  printf '[HKEY_LOCAL_MACHINE\\Software\\Kestrin\\Quillmere]\n"DisplayMode"=dword:0000000%s\n' \
    "$mode" >"$root/registry/HKLM.reg"
  "$bin/orvalisview" --root "$root" --print-settings >"$out/settings-$mode.log" 2>&1 ||
    fail "orvalisview --print-settings" "$out/settings-$mode.log"
  if [ "$raw" = yes ]; then
    # The companion must hold its event before OrvalisView starts; the mode is fixed then.
    "$bin/orvalis-touch" --companion --wait-window 20 --script demo/companion.script \
      >"$out/companion-$mode.log" 2>&1 &
    holder_pid=$!
    sleep 0.5
  fi
  # The debug output goes to the log; warnings and errors to stderr, kept aside.
  "$bin/orvalisview" --display headless --root "$root" --debug-log "$out/debug.log" \
    --snapshot "$out/mode-$mode.png" 2>"$out/stderr-$mode.log" &
  viewer_pid=$!
  ctl_log=$out/ctl-$mode.log
  "$bin/orvalis-ctl" wait --timeout 20 >"$ctl_log" 2>&1 ||
    fail "starting orvalisview (orvalis-ctl wait)" "$ctl_log" "$out/stderr-$mode.log"
  if [ -n "$holder_pid" ]; then
    wait "$holder_pid" || { holder_pid=""; fail "orvalis-touch --companion" "$out/companion-$mode.log"; }
    holder_pid=""
  fi
  "$bin/orvalis-ctl" play demo/gestures.play >>"$ctl_log" 2>&1 || fail "orvalis-ctl play" "$ctl_log"
  if [ "$raw" = yes ]; then
    # A real touch screen's recording, as raw contacts and as gestures together.
    "$bin/orvalis-touch" --gestures --evemu "$recording" --desc "$desc" \
      >"$out/touch-$mode.log" 2>&1 || fail "orvalis-touch --gestures --evemu" "$out/touch-$mode.log"
  fi
  "$bin/orvalis-ctl" close >>"$ctl_log" 2>&1 || fail "orvalis-ctl close" "$ctl_log"
  wait "$viewer_pid" || { viewer_pid=""; fail "orvalisview" "$out/stderr-$mode.log"; }
  viewer_pid=""
  [ -s "$out/mode-$mode.png" ] || fail "the snapshot $out/mode-$mode.png" "$out/stderr-$mode.log"
  if [ "$raw" = yes ] && [ "$(raw_contacts)" -le "$contacts_before" ]; then
    fail "drawing the raw contacts (none reached OrvalisView)" "$out/debug.log"
  fi
  echo "$out/mode-$mode.png"
done
echo "demo done: pictures, debug.log and each step's log in $out/"
