#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, benchmark and fuzz.
# Idempotent: installs only what is missing. As root it runs apt-get itself; otherwise it prints
# the apt-get line to run and fails.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake make pkg-config clang libclang-rt-14-dev
  # picture decoding and text
  libpng-dev zlib1g-dev libjpeg-dev libfreetype-dev libfontconfig-dev fontconfig
  # a CJK-capable sans face for the game's Chinese texts, and a Latin one
  fonts-wqy-microhei fonts-dejavu-core
  # the window, input, cursors and sound; Xlib for the window manager hints, libasound to
  # keep ALSA quiet when there is no sound card
  libsdl2-dev libsdl2-mixer-dev libx11-dev libasound2-dev
  # vector drawing for the media generator
  libcairo2-dev
  # tests and benchmarks: a virtual X display with pointer control and read-back, and pixman
  # as the benchmarks' reference compositor, giflib as the GIF decoder's reference
  libgtest-dev libbenchmark-dev xvfb xauth libxtst-dev libxfixes-dev libpixman-1-dev
  libgif-dev
  # a real window manager on the private Xvfb, for the window manager hints' tests
  openbox
  # setting X resources (Xft.dpi) on the private display for the scaled-window tests
  x11-xserver-utils
  # installing and packaging: the validators of the desktop entry and the AppStream metadata,
  # and what cpack's Debian generator runs to find the package's library dependencies
  desktop-file-utils appstream dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
