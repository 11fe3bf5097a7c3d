#!/usr/bin/env bash
# Builds everything and starts the game in a window of its own (it needs a display: DISPLAY or
# WAYLAND_DISPLAY). The game reads its flight frames n1.png .. n8.png from beside its program,
# where the build puts them.
# Installs missing Debian packages first (as root; otherwise says which to install).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target birdshoot
exec build/release/birdshoot
