#!/usr/bin/env bash
# A campaign against the built programs, longer than the test suite's own runs: kill -9 in
# every part of their work, every fuzz seed as a real input, and a descriptor flood on the
# message port. Prints the counts of each part with their outcomes; not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh

usage() {
  cat <<'EOF'
usage: scripts/campaign.sh [--rounds N] [--build-dir DIR] [--no-build]

  kills        the kill tests with ORVALIS_KILL_ROUNDS=N: first runs killed at each
               write of the settings file, orvalis-touch floods of "TouchInput" and
               long orvalis-ctl plays killed at seeded random moments; N/10 recordings
               from the emulated device killed while it is idle, FILE.partial replayed
  malformed    every file of fuzz/corpus/ fed to the input of the programs that its
               target fuzzes: settings files, wallpapers, gesture metrics, recordings,
               touch scripts, threshold files, play files, port frames and touch
               frames (sent raw to the message port), queue files (written over the
               live one)
  connections  300 connections held against orvalisview under ulimit -n 128: an
               orvalis-ctl call meanwhile succeeds or says "busy", one after them
               succeeds, the program does not spin and closes with exit 0
  second user  (as root) another user plants a link to a root-owned 0600 file, a link
               at FILE.partial, or a FIFO of theirs at the target of every file the
               programs write (--record in both formats, --check --json, --snapshot,
               orvalis-ctl snapshot, --latency-log) in a shared sticky folder: the
               file linked to is never changed, nothing is written into their FIFO

  --rounds N       kill rounds per kill test (default: 100)
  --build-dir DIR  the build folder (default: build/asan, the asan preset)
  --no-build       use the programs and tests as they were last built
  -h, --help       this text

The programs run under the sanitizers of the build; a sanitizer report, a signal, a
time-out or a program that stops answering is a failure. Logs: build/campaign-logs/.
Exit status 1 when anything failed, 2 for bad options or a failed build.
EOF
}

rounds=100
build_dir=build/asan
build=1
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=${2:?"--rounds needs a number"}; shift ;;
    --build-dir) build_dir=${2:?"--build-dir needs a folder"}; shift ;;
    --no-build) build=0 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "scripts/campaign.sh: unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "scripts/campaign.sh: not a positive number of rounds: $rounds" >&2
  exit 2
fi
if ! command -v python3 >/dev/null; then
  echo "scripts/campaign.sh: python3 not found (scripts/deps.sh installs it)" >&2
  exit 2
fi

logs=build/campaign-logs
mkdir -p "$logs"
if [ "$build" -eq 1 ]; then
  configure_preset asan "$build_dir" "$logs/build.log" || exit 2
  step "building $build_dir" "$logs/build.log" cmake --build "$build_dir" -j "$(nproc)" || exit 2
fi
bin=$(cd "$build_dir" && pwd)
for f in orvalisview orvalis-ctl orvalis-touch tests/test_settings tests/test_e2e; do
  if [ ! -x "$bin/$f" ]; then
    echo "scripts/campaign.sh: $bin/$f: not found (build it, or give --build-dir DIR)" >&2
    exit 2
  fi
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

work=$(mktemp -d /tmp/orvalis-campaign.XXXXXX)
viewer=""
cleanup() {
  if [ -n "$viewer" ]; then kill "$viewer" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export ORVALIS_TEST_TMP=$work
failed=0

# ---------------------------------------------------------------- kills
# A recorded property of a test case in a gtest XML report.
property() {  # xml test name
  sed -n "/<testcase name=\"$2\"/,/<\/testcase>/p" "$1" |
    sed -n "s/.*<property name=\"$3\" value=\"\([0-9]*\)\".*/\1/p" | head -n 1
}
verdict() {  # xml test: passed, or failed with the first failure line
  if sed -n "/<testcase name=\"$2\"/,/<\/testcase>/p" "$1" | grep -q "<failure"; then
    echo "FAILED (see $logs/kills.log)"
  elif grep -q "<testcase name=\"$2\"" "$1"; then
    echo "passed"
  else
    echo "FAILED: did not run (see $logs/kills.log)"
  fi
}

echo "== kills (ORVALIS_KILL_ROUNDS=$rounds)"
: >"$logs/kills.log"
ORVALIS_KILL_ROUNDS=$rounds "$bin/tests/test_settings" \
  --gtest_filter=SettingsStore.AKilledFirstRunLeavesAWholeFile \
  --gtest_output="xml:$work/settings.xml" >>"$logs/kills.log" 2>&1 || failed=1
ORVALIS_KILL_ROUNDS=$rounds "$bin/tests/test_e2e" --gtest_filter='ToolKillE2E.*' \
  --gtest_output="xml:$work/tools.xml" >>"$logs/kills.log" 2>&1 || failed=1
touch "$work/settings.xml" "$work/tools.xml"
record_rounds=$(((rounds + 9) / 10))
"$bin/tests/test_e2e" --gtest_filter='OutputFilesE2E.ARecordKilledDuringAnIdleDevice*' \
  --gtest_repeat="$record_rounds" --gtest_output="xml:$work/record.xml" \
  >>"$logs/kills.log" 2>&1 || failed=1
record_failures=$(grep -c '^\[  FAILED  \] OutputFilesE2E.ARecordKilled.* (' "$logs/kills.log" || true)
t=AKilledFirstRunLeavesAWholeFile
printf '   %-34s %5s kills: %s\n' "first runs, at a settings write" \
  "$(property "$work/settings.xml" $t kills)" \
  "the hive whole, complete after the next start: $(verdict "$work/settings.xml" $t)"
t=AFloodKilledAnywhereLeavesTheQueueTakingMessages
printf '   %-34s %5s kills of %s rounds (%s ended first), %s messages read: %s\n' \
  "orvalis-touch floods" "$(property "$work/tools.xml" $t killed)" \
  "$(property "$work/tools.xml" $t rounds)" "$(property "$work/tools.xml" $t ended_first)" \
  "$(property "$work/tools.xml" $t messages_read)" \
  "queue, port and close $(verdict "$work/tools.xml" $t)"
t=APlayKilledAnywhereLeavesThePortAndTheStatisticsWhole
printf '   %-34s %5s kills of %s rounds (%s ended first), %s sessions ended first: %s\n' \
  "orvalis-ctl plays" "$(property "$work/tools.xml" $t killed)" \
  "$(property "$work/tools.xml" $t rounds)" "$(property "$work/tools.xml" $t ended_first)" \
  "$(property "$work/tools.xml" $t sessions_before_kill)" \
  "port, statistics and close $(verdict "$work/tools.xml" $t)"
printf '   %-34s %5s kills (evemu and YAML), %s with a FILE.partial short of the device: %s\n' \
  "orvalis-touch --record, idle device" "$((record_rounds * 2))" "$record_failures" \
  "$([ "$record_failures" -eq 0 ] && echo passed || echo "FAILED (see $logs/kills.log)")"

# ---------------------------------------------------------------- malformed inputs
export ORVALIS_RUNTIME_DIR=$work/run
mkdir -m 0700 "$ORVALIS_RUNTIME_DIR"
ctl() { timeout 30 "$bin/orvalis-ctl" "$@"; }

# The sanitizers' reports and the like: what no outcome may show.
sane_output() {  # file
  ! grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|Segmentation fault|Aborted" "$1"
}

viewer_root=$work/viewer-root
start_viewer() {
  mkdir -p "$viewer_root"
  "$bin/orvalisview" --display headless --root "$viewer_root" \
    --debug-log "$work/viewer.log" >>"$logs/viewer.out" 2>&1 &
  viewer=$!
  ctl wait --timeout 30 >/dev/null
}
# Ends the viewer; false unless it closed with exit 0 and no report.
stop_viewer() {
  local rc=0
  ctl close >/dev/null 2>&1 || true
  wait "$viewer" || rc=$?
  viewer=""
  [ "$rc" -eq 0 ]
}

declare -A files=() outcomes=()
failures=()
note() {  # kind outcome [file reason]
  files[$1]=$((${files[$1]:-0} + 1))
  outcomes[$1:$2]=$((${outcomes[$1:$2]:-0} + 1))
  if [ "$2" = failed ]; then
    failures+=("$1 $3: $4")
    failed=1
  fi
}

# One run of a tool on one input, its outcome in $outcome (and $reason): accepted (exit
# 0, or 3: a driver check failed), refused (exit 1 with a line saying why), else failed.
# With the viewer running it must answer afterwards; an input that asks it to close may
# end it with exit 0. feed notes the outcome as well.
run_input() {  # kind file may-close command...
  local kind=$1 may_close=$3
  shift 3
  local out=$work/feed.out rc=0
  (cd "$work/inputs" && timeout 60 "$@") >"$out" 2>&1 || rc=$?
  outcome=failed reason="exit $rc"
  case $rc in
    0 | 3) outcome=accepted ;;
    1) if [ "$(grep -c . "$out")" -ge 1 ]; then outcome=refused; else reason="exit 1 unexplained"; fi ;;
    124) reason="hung (killed after 60 s)" ;;
  esac
  if ! sane_output "$out"; then outcome=failed reason="$(grep -m1 -E "ERROR|runtime error" "$out")"; fi
  if [ -n "$viewer" ]; then
    if [ "$may_close" = yes ] && ! ctl text 102 >/dev/null 2>&1; then
      # Asked to close, it may be on its way out: give it the time a close takes.
      for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
    fi
    if ! kill -0 "$viewer" 2>/dev/null; then
      local vrc=0
      wait "$viewer" || vrc=$?
      viewer=""
      if [ "$may_close" = yes ] && [ "$vrc" -eq 0 ]; then
        outcomes[$kind:closed the program]=$((${outcomes[$kind:closed the program]:-0} + 1))
      else
        outcome=failed reason="orvalisview ended with exit $vrc"
      fi
      start_viewer
    elif ! ctl text 102 >/dev/null 2>&1; then
      outcome=failed reason="orvalisview stopped answering"
    fi
  fi
}
feed() {  # kind file may-close command...
  run_input "$@"
  note "$1" "$outcome" "$(basename "$2")" "$reason"
}

mkdir -p "$work/inputs"
corpus=fuzz/corpus
echo "== malformed inputs (fuzz/corpus/, each file once)"

# Files the programs read at start.
for f in "$corpus"/registry/*; do
  root=$work/reg-root
  rm -rf "$root"
  mkdir -m 0700 -p "$root/registry"
  cp "$f" "$root/registry/HKLM.reg"
  chmod 0600 "$root/registry/HKLM.reg"
  run_input registry "$f" no "$bin/orvalisview" --print-settings --root "$root"
  # Whatever it found, the next start has all 49 values.
  lines=$(timeout 60 "$bin/orvalisview" --print-settings --root "$root" 2>/dev/null |
    grep -c ' = ' || true)
  if [ "$outcome" != failed ] && [ "$lines" -ne 49 ]; then
    outcome=failed reason="the next start printed $lines values, not 49"
  fi
  note registry "$outcome" "$(basename "$f")" "$reason"
done
for f in "$corpus"/bitmap/*; do
  root=$work/bmp-root
  rm -rf "$root"
  mkdir -p "$root/FlashDisk/Fennwick"
  cp "$f" "$root/FlashDisk/Fennwick/WallpaperKestrin.bmp"
  run_input wallpaper "$f" no "$bin/orvalisview" --print-settings --root "$root"
  # A wallpaper that cannot be shown is said and the background made plain.
  if [ "$outcome" = accepted ] && grep -q '^BkMode = 0$' "$work/feed.out"; then outcome=refused; fi
  note wallpaper "$outcome" "$(basename "$f")" "$reason"
done
for f in "$corpus"/gesture_metrics/*; do
  root=$work/metrics-root
  mkdir -p "$root"
  rc=0
  timeout 60 "$bin/orvalisview" --display headless --root "$root" --gesture-metrics "$PWD/$f" \
    >"$work/metrics.out" 2>&1 &
  pid=$!
  ctl wait --timeout 30 >/dev/null 2>&1 && ctl close >/dev/null 2>&1
  wait "$pid" || rc=$?
  if [ "$rc" -eq 0 ] && sane_output "$work/metrics.out"; then
    if grep -q . "$work/metrics.out"; then note metrics refused; else note metrics accepted; fi
  elif [ "$rc" -eq 1 ] && sane_output "$work/metrics.out"; then
    note metrics refused
  else
    note metrics failed "$(basename "$f")" "exit $rc"
  fi
done

# Inputs of the tools, against a running program.
# feed_touch KIND OPTION FOLDER...: each seed of the FOLDERs of fuzz/corpus/ as the file
# of orvalis-touch OPTION FILE --fast, noted as "KIND (FOLDER)".
feed_touch() {
  local kind=$1 option=$2 d f
  shift 2
  for d in "$@"; do
    for f in "$corpus/$d"/*; do
      feed "$kind ($d)" "$f" no "$bin/orvalis-touch" "$option" "$PWD/$f" --fast
    done
  done
}
start_viewer
feed_touch recording --replay evemu record_format
# These seeds start with a byte that picks the device: 0 the first touch screen, else
# the index (byte % 4 - 1).
for f in "$corpus"/yaml_record/*; do
  tail -c +2 "$f" >"$work/inputs/recording.yml"
  index=()
  pick=$(($(od -An -tu1 -N1 "$f") % 4 - 1))
  [ "$pick" -lt 0 ] || index=(--device-index "$pick")
  feed "recording (yaml_record)" "$f" no "$bin/orvalis-touch" --replay \
    "$work/inputs/recording.yml" "${index[@]}" --fast
done
feed_touch "touch script" --script touch_script regular_file
check_source=$PWD/data/recordings/ELAN_CANDO_Windows7.1-finger-drag-up-down.events
check_desc=$PWD/data/recordings/ELAN_CANDO_Windows7.desc
for f in "$corpus"/check_thresholds/*; do
  [ -f "$f" ] || continue
  feed "threshold file" "$f" no "$bin/orvalis-touch" --check --thresholds "$PWD/$f" \
    --replay "$check_source" --desc "$check_desc"
done
for f in "$corpus"/play_script/*; do
  feed "play file" "$f" yes "$bin/orvalis-ctl" play "$PWD/$f"
done

# Raw frames on the message port: each file as one message, and the touch frame seeds as
# the payloads of touch frame requests. The sender says what came back.
cat >"$work/send_frames.py" <<'EOF'
import os, socket, struct, sys
mode, sock_path, path = sys.argv[1:4]
data = open(path, "rb").read()
if mode == "touch":  # payloads back to back, each sized by its own contact count
    frames, at = [], 0
    while len(data) - at >= 4:
        n = struct.unpack_from("<I", data, at)[0]
        if n > 64 or len(data) - at < 4 + 20 * n: break
        frames.append(data[at:at + 4 + 20 * n]); at += 4 + 20 * n
    frames.append(data)  # and the whole file as one payload
    frames = [struct.pack("<HHI", 6, 0, len(f)) + f for f in frames]
else:
    frames = [data]
s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
s.settimeout(10)
s.connect(sock_path)
replies = 0
for f in frames:
    try:
        s.send(f)
        if s.recv(65536): replies += 1
    except OSError:
        break
print("%d frames, %d replies" % (len(frames), replies))
EOF
port_socket() { echo "$ORVALIS_RUNTIME_DIR/ports/$viewer.sock"; }
for f in "$corpus"/port_frame/*; do
  feed "port frame" "$f" yes python3 "$work/send_frames.py" raw "$(port_socket)" "$PWD/$f"
done
for f in "$corpus"/touch_frame/*; do
  feed "touch frame" "$f" no python3 "$work/send_frames.py" touch "$(port_socket)" "$PWD/$f"
done
stop_viewer || note "port frame" failed "-" "orvalisview did not close with exit 0"

# Queue files written over the live one under a running program: the program goes on,
# a writer afterwards gets an answer and the program closes with exit 0.
for f in "$corpus"/queue/*; do
  start_viewer
  cp "$f" "$ORVALIS_RUNTIME_DIR/mq-TouchInput.ring"
  rc=0
  timeout 30 "$bin/orvalis-touch" send x=4,y=4 >"$work/queue.out" 2>&1 || rc=$?
  if ! kill -0 "$viewer" 2>/dev/null || ! ctl text 102 >/dev/null 2>&1; then
    note "queue file" failed "$(basename "$f")" "orvalisview ended or stopped answering"
    wait "$viewer" || true
    viewer=""
    continue
  fi
  if ! stop_viewer; then
    note "queue file" failed "$(basename "$f")" "orvalisview did not close with exit 0"
  elif [ "$rc" -eq 0 ]; then
    note "queue file" accepted
  elif [ "$rc" -eq 1 ] && sane_output "$work/queue.out"; then
    note "queue file" refused
  else
    note "queue file" failed "$(basename "$f")" "orvalis-touch send: exit $rc"
  fi
done

printf '   %-32s %6s %9s %8s %7s %7s\n' input files accepted refused closed failed
for kind in registry wallpaper metrics "recording (evemu)" "recording (record_format)" \
  "recording (yaml_record)" "touch script (touch_script)" "touch script (regular_file)" \
  "threshold file" "play file" "port frame" "touch frame" "queue file"; do
  printf '   %-32s %6s %9s %8s %7s %7s\n' "$kind" "${files[$kind]:-0}" \
    "${outcomes[$kind:accepted]:-0}" "${outcomes[$kind:refused]:-0}" \
    "${outcomes[$kind:closed the program]:-0}" "${outcomes[$kind:failed]:-0}"
done
for f in "${failures[@]:0:20}"; do echo "   FAILED $f"; done
[ ${#failures[@]} -le 20 ] || echo "   ... and $((${#failures[@]} - 20)) more"

# ---------------------------------------------------------------- connections
echo "== connections (300 held, orvalisview under ulimit -n 128)"
cat >"$work/hold.py" <<'EOF'
import os, socket, subprocess, sys, time
sock_path, pid, ctl = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def cpu():  # the program's user and system ticks
    f = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(f[11]) + int(f[12])
def call():
    r = subprocess.run([ctl, "text", "102"], capture_output=True, text=True, timeout=30)
    if r.returncode == 0: return "ok"
    return "busy" if "OrvalisView is busy" in r.stderr else "failed: " + r.stderr.strip()
# 300 connections, each tried again while the program's backlog is full, for 20 s at most.
held, refused, until = [], 0, time.time() + 20
while len(held) < 300 and time.time() < until:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.setblocking(False)
    try:
        s.connect(sock_path); held.append(s)
    except OSError:
        refused += 1; s.close(); time.sleep(0.01)
ticks, start = cpu(), time.time()
time.sleep(2)  # the program's load while the connections are held
load = (cpu() - ticks) / os.sysconf("SC_CLK_TCK") / (time.time() - start) * 100
during = call()
# The connections the program closed itself: reading them finds the end.
closed = 0
for s in held:
    s.setblocking(False)
    try:
        if s.recv(65536) == b"": closed += 1
    except BlockingIOError:
        pass
    except OSError:
        closed += 1
for s in held: s.close()
after = call()
print("connected=%d refused=%d closed_by_program=%d cpu=%.0f during=%s after=%s"
      % (len(held), refused, closed, load, during, after))
EOF
(ulimit -n 128 && exec "$bin/orvalisview" --display headless --root "$viewer_root" \
  >>"$logs/viewer.out" 2>&1) &
viewer=$!
ctl wait --timeout 30 >/dev/null
result=$(python3 "$work/hold.py" "$(port_socket)" "$viewer" "$bin/orvalis-ctl" 2>&1) || true
closed_ok=yes
stop_viewer || closed_ok=no
declare -A r=()
for kv in $result; do r[${kv%%=*}]=${kv#*=}; done
outcome=passed
case ${r[during]:-} in ok | busy) ;; *) outcome=FAILED ;; esac
[ "${r[after]:-}" = ok ] || outcome=FAILED
[ "${r[cpu]:-100}" -lt 50 ] || outcome=FAILED
[ "$closed_ok" = yes ] || outcome=FAILED
[ "$outcome" = passed ] || failed=1
printf '   %s connected (%s attempts refused), %s closed by the program; %s%% CPU while held\n' \
  "${r[connected]:-?}" "${r[refused]:-?}" "${r[closed_by_program]:-?}" "${r[cpu]:-?}"
printf '   orvalis-ctl meanwhile: %s, after: %s; closed with exit 0: %s; %s\n' \
  "${r[during]:-?}" "${r[after]:-?}" "$closed_ok" "$outcome"
[ -n "${r[connected]:-}" ] || echo "   $result"

# ---------------------------------------------------------------- a second user
echo "== a second user (nobody plants at the targets in a shared sticky folder)"
if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
  echo "   skipped: acting as a second user needs root, the user nobody and setpriv"
else
  other() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
  # The other user may pass through the campaign's folder (not list it) to the shared one.
  chmod 0711 "$work"
  shared=$work/shared
  mkdir -m 1777 "$shared"
  victim=$work/victim
  printf 'root-owned, 0600\n' >"$victim"
  chmod 0600 "$victim"
  events=$PWD/data/recordings/EP0430M09.2-finger-scroll-down.events
  desc=$PWD/data/recordings/EP0430M09.desc
  root2=$work/second-root
  mkdir -p "$root2"
  # Runs orvalisview with these options until orvalis-ctl closes it; with "ctl ARGS..."
  # after "--", that orvalis-ctl command runs first.
  viewer_run() {
    local args=() rc=0
    while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    timeout 30 "$bin/orvalisview" --display headless --root "$root2" "${args[@]}" \
      >>"$logs/second.log" 2>&1 &
    local pid=$!
    ctl wait --timeout 20 >/dev/null || rc=1
    if [ $# -gt 0 ]; then ctl "$@" >>"$logs/second.log" 2>&1 || rc=1; fi
    ctl close >/dev/null 2>&1 || true
    wait "$pid" || rc=$?
    return "$rc"
  }
  write_to() {  # writer target
    case $1 in
      record-evemu) timeout 30 "$bin/orvalis-touch" --replay "$events" --desc "$desc" --fast \
        --record "$2" ;;
      record-yaml) timeout 30 "$bin/orvalis-touch" --replay "$events" --desc "$desc" --fast \
        --record "$2" --record-format yaml ;;
      check-json) timeout 30 "$bin/orvalis-touch" --check --json "$2" --replay "$events" \
        --desc "$desc" || [ $? -eq 3 ] ;;
      snapshot) viewer_run --snapshot "$2" ;;
      ctl-snapshot) viewer_run -- snapshot "$2" ;;
      ctl-client) viewer_run -- snapshot --client "$2" ;;
      latency-log) viewer_run --live-contacts --latency-log "$2" ;;
    esac
  }
  declare -A second=()
  for writer in record-evemu record-yaml check-json snapshot ctl-snapshot ctl-client latency-log; do
    for plant in link partial-link fifo; do
      case $writer:$plant in record-*:partial-link) ;; *:partial-link) continue ;; esac
      target=$shared/$writer.$plant
      case $plant in
        link) other ln -s "$victim" "$target" ;;
        partial-link) other ln -s "$victim" "$target.partial" ;;
        fifo) other mkfifo -m 0666 "$target" ;;
      esac
      # A program that opened their FIFO to write would wait there for a reader: the
      # time-out shows it.
      rc=0
      write_to "$writer" "$target" >>"$logs/second.log" 2>&1 || rc=$?
      outcome=written
      [ "$rc" -eq 0 ] || outcome=refused
      if [ "$(cat "$victim")" != "root-owned, 0600" ] || [ "$(stat -c %a "$victim")" != 600 ]; then
        outcome=failed
        failures+=("second user $writer $plant: the linked file was changed")
      elif [ "$rc" -eq 124 ]; then
        outcome=failed
        failures+=("second user $writer $plant: hung (killed after 30 s)")
      elif [ "$outcome" = written ] && { [ -L "$target" ] || [ ! -f "$target" ]; }; then
        outcome=failed
        failures+=("second user $writer $plant: exit 0, but $target is no file of ours")
      fi
      [ "$outcome" = failed ] && failed=1
      second[$outcome]=$((${second[$outcome]:-0} + 1))
      printf '   %-14s at a %-13s %s\n' "$writer" "${plant/-/ }:" "$outcome"
    done
  done
  printf '   %s runs: %s written in place of the plant, %s refused, %s failed\n' \
    "$((${second[written]:-0} + ${second[refused]:-0} + ${second[failed]:-0}))" \
    "${second[written]:-0}" "${second[refused]:-0}" "${second[failed]:-0}"
  for f in "${failures[@]}"; do case $f in "second user"*) echo "   FAILED: $f" ;; esac; done
fi

if [ "$failed" -ne 0 ]; then
  echo "== the campaign found faults (logs: $logs/)"
  exit 1
fi
echo "== no faults"
