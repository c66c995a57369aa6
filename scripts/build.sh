#!/usr/bin/env bash
# Installs what is needed and builds the programs into build/release. The build's output
# goes to build/release.log; only a failing build shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
scripts/deps.sh
mkdir -p build
log=build/release.log
: >"$log"
if [ ! -f build/release/build.ninja ]; then
  step "configuring build/release" "$log" \
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=OFF
fi
step "building the programs into build/release" "$log" \
  cmake --build build/release -j "$(nproc)" --target orvalisview orvalis-ctl orvalis-touch
