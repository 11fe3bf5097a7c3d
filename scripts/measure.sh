#!/usr/bin/env bash
# Builds the release preset and measures the game from outside on a private Xvfb: start-up to
# the first presented frame (goal: within 300 ms), its CPU share while a release of 50 birds
# flies (goal: under 10 % of one core), its peak memory (goal: under 100 MB) and its exit
# status after Esc (goal: 0). Prints one line per figure with its goal and whether it was met.
# Installs missing Debian packages first (as root; otherwise says which to install).
#   STARTS       start-ups to time (default 5)
#   BREAKDOWN    runs of startup_breakdown, which times each step of the start-up up to the
#                first present, printed as medians before the figures (default 5; 0: none)
#   CPU_SECONDS  seconds of the release over which the CPU share is taken (default 20)
#   JOBS         parallel build jobs (default: the number of cores)
#   SCALE        the desktop scale the game runs at (default 1; 2 is a high-density display)
#   FRAMES       a folder whose n1.png .. n8.png the game flies with instead of its own
#   HOSTILE      claims | one_huge: the game's own frames with that hostile set written over
#                some of them (tests/support/hostile_frames.h); the memory goal is then 400 MB
#   MEMORY_GOAL_MB  the peak memory goal in MB (default 100, or 400 with FRAMES or HOSTILE)
# Exit status: 0 every goal met, 2 a goal missed, 1 a figure could not be measured.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target birdshoot game_figures \
  startup_breakdown make_hostile_frames
args=(--starts "${STARTS:-5}" --breakdown "${BREAKDOWN:-5}" --cpu-seconds "${CPU_SECONDS:-20}" --scale "${SCALE:-1}")
frames="${FRAMES:-}"
if [[ -n "${HOSTILE:-}" ]]; then
  frames="$(mktemp -d)"
  trap 'rm -rf "$frames"' EXIT
  cp build/release/n?.png "$frames"/
  build/release/tests/support/make_hostile_frames "$HOSTILE" "$frames"
fi
if [[ -n "$frames" ]]; then
  args+=(--frames "$frames" --memory-goal-mb "${MEMORY_GOAL_MB:-400}")
else
  args+=(--memory-goal-mb "${MEMORY_GOAL_MB:-100}")
fi
build/release/bench/game_figures "${args[@]}"
