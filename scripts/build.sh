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
configure_preset release build/release "$log"
step "building the programs into build/release" "$log" \
  cmake --build build/release -j "$(nproc)" --target orvalisview orvalis-ctl orvalis-touch
