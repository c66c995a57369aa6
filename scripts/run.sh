#!/usr/bin/env bash
# The main job: builds the programs, then runs OrvalisView on the display, or, where
# there is none, the headless demo session (scripts/demo.sh). Any step that fails ends
# it with a non-zero exit, after naming the step and its log.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! scripts/build.sh; then
  echo "run.sh: error: building the programs failed: see build/release.log" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || ls /dev/dri/card* >/dev/null 2>&1; then
  exec build/release/orvalisview "$@"
fi
echo "no display here: running the headless demo session"
if ! scripts/demo.sh; then
  echo "run.sh: error: the demo failed: see the step named above and out/" >&2
  exit 1
fi
