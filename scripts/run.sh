#!/usr/bin/env bash
# The main job: builds the programs, then runs OrvalisView on the display, or, where
# there is none, the headless demo session (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || ls /dev/dri/card* >/dev/null 2>&1; then
  exec build/release/orvalisview "$@"
fi
echo "no display here: running the headless demo session"
exec scripts/demo.sh
