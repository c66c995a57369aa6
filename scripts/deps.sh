#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when all are there.
# apt-get's output goes to build/deps.log; each phase shows one line.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libgtest-dev libgmock-dev
  libbenchmark-dev libsdl2-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libevdev-dev libmtdev-dev libevemu-dev fonts-dejavu-extra libyaml-dev
  xvfb xauth xdotool x11-apps x11-utils weston imagemagick scdoc man-db libinput-tools python3-libevdev
  evemu-tools dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
log=build/deps.log
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
updated=false

# install WHAT PACKAGE...: one apt-get install, the package lists updated first once.
install() {
  local what=$1
  shift
  mkdir -p build
  [ -f "$log" ] || : >"$log"
  echo "Debian packages missing: $* (apt-get's output: $log)"
  if { ! $updated && ! step "updating package lists" "$log" "${sudo_cmd[@]}" apt-get update; } ||
     ! step "installing $what" "$log" "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
       apt-get install -y --no-install-recommends "$@"; then
    echo "deps.sh: error: installing the Debian packages failed: see $log" >&2
    exit 1
  fi
  updated=true
}

if [ ${#missing[@]} -ne 0 ]; then
  what="${#missing[@]} packages"
  [ ${#missing[@]} -eq 1 ] && what="1 package"
  install "$what" "${missing[@]}"
fi

# The browser the report pages are tested in (headless), a step of its own: it is large,
# and only those tests need it.
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  install "chromium" chromium
fi
