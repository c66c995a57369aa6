#!/usr/bin/env bash
# Installs what is needed and builds the programs into build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=OFF >/dev/null
fi
cmake --build build/release -j "$(nproc)" --target orvalisview orvalis-ctl orvalis-touch
