#!/usr/bin/env bash
# Builds everything and starts the program. Until the game's window exists, "the program" is the
# sprite engine's picture tool: it decodes a sample picture and writes its frames out as PNGs.
# Installs missing Debian packages first (as root; otherwise says which to install).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}"

sample=${1:-tests/data/pngsuite/basn6a08.png}
out=build/release/spritedump
echo
build/release/tools/spritedump "$sample" "$out"
echo "frames written to $out/"
