#!/usr/bin/env bash
# Builds everything and starts the program. Until the game's window exists, "the program" is the
# sprite engine's picture tool: it decodes a picture (by default the game's shot bird, turned and
# tinted as an object of the field could be) and writes its frames out as PNGs; the build also
# writes the contact sheet of all the game's media.
# Installs missing Debian packages first (as root; otherwise says which to install).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}"
cmake --build --preset release --target media_contact_sheet >/dev/null

out=build/release/spritedump
echo
if [ $# -gt 0 ]; then
  build/release/tools/spritedump "$@" "$out"
else
  build/release/tools/spritedump --flip 2 --angle 30 --trend FF8000:20 \
    build/release/media/shot_bird.png "$out"
fi
echo "frames written to $out/"
echo "all of the game's media: build/release/media/contact_sheet.png"
