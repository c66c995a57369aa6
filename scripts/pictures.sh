#!/usr/bin/env bash
# Makes the README's pictures again: builds the programs, runs the headless demo session
# and copies its picture of each DisplayMode to docs/mode-N.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
scripts/demo.sh
mkdir -p docs
for mode in 1 2 3 4 5; do
  cp "out/mode-$mode.png" "docs/mode-$mode.png"
done
echo "copied out/mode-1.png ... out/mode-5.png to docs/"
