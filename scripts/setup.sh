#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need, only those missing.
# Safe to run again; needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev
  libpng-dev zlib1g-dev
  libsndfile1-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libx11-dev xvfb xdotool
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "--tools" ]; then
  # Only the offline design tools in tools/ need these.
  packages+=(python3 python3-numpy python3-scipy python3-pil python3-matplotlib)
fi
if [ "${1:-}" = "--format" ]; then
  # Only scripts/format.sh needs it.
  packages+=(clang-format)
fi
if [ "${1:-}" = "--with" ]; then
  # Further packages listed in a file, one a line ('#' starts a comment).
  while read -r p _; do
    case "$p" in "" | "#"*) ;; *) packages+=("$p") ;; esac
  done <"$2"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
