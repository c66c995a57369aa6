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
[ ${#missing[@]} -eq 0 ] && exit 0

log=build/deps.log
mkdir -p build
: >"$log"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
what="${#missing[@]} packages"
[ ${#missing[@]} -eq 1 ] && what="1 package"
echo "Debian packages missing: ${missing[*]} (apt-get's output: $log)"
if ! step "updating package lists" "$log" "${sudo_cmd[@]}" apt-get update ||
   ! step "installing $what" "$log" "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
     apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "deps.sh: error: installing the Debian packages failed: see $log" >&2
  exit 1
fi
