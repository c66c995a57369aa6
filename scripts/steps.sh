# Sourced by the set-up scripts: runs a step with its output in a log file and shows one
# line for it, so that a run where everything works stays short and a failing step shows
# what went wrong and where its whole log is.

# step LABEL LOG COMMAND...: prints "LABEL ... done" (or "failed"), appends the command's
# output to LOG; on failure shows the failing part of this step's output and returns the
# command's exit status.
step() {
  local label=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  touch "$log"
  local from rc=0
  from=$(($(wc -l <"$log") + 1))
  printf '%s ... ' "$label"
  "$@" >>"$log" 2>&1 </dev/null || rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "done"
    return 0
  fi
  echo "failed (exit $rc)"
  show_failure "$log" "$from"
  echo "the whole log: $log"
  return "$rc"
}

# show_failure LOG FIRST_LINE: the part of LOG from FIRST_LINE on that explains a
# failure: a build's failed commands and their errors (without its progress lines), else
# the last 30 lines.
show_failure() {
  local log=$1 from=$2
  if tail -n +"$from" "$log" | grep -q '^FAILED: '; then
    tail -n +"$from" "$log" | sed -n '/^FAILED: /,$p' | grep -Ev '^\[[0-9]+/[0-9]+\] ' | head -n 80
  else
    tail -n +"$from" "$log" | tail -n 30
  fi
}

# configure_preset PRESET DIR LOG [INDENT]: configures DIR from the preset PRESET of
# CMakePresets.json as a step ("configuring DIR", after INDENT), unless DIR is configured
# already.
configure_preset() {
  [ -f "$2/build.ninja" ] || step "${4:-}configuring $2" "$3" cmake --preset "$1" -B "$2"
}
