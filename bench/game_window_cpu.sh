#!/usr/bin/env bash
# CPU use of the game's window under Xvfb at 60 frames a second: first on
# the name screen (nothing moves, so nothing should be drawn), then in play
# (the tribe bobbing around the fire), each for a while. Prints the game's
# and the X server's CPU time as a share of one core (/proc/PID/stat).
# Goals: under 3 % on the name screen, under 10 % in play.
#
#   bench/game_window_cpu.sh [--duration SECONDS] [--binary PATH]
set -euo pipefail
cd "$(dirname "$0")/.."

duration=10
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) echo "bench/game_window_cpu.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "bench/game_window_cpu.sh: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
if [ -z "$binary" ]; then
  build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target kaldora >/dev/null
  binary=$build/apps/kaldora/kaldora
fi

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  for pid in $game_pid $xvfb_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "bench/game_window_cpu.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11

KALDORA_DATA_DIR="$work/data" "$binary" --offline --seed 1 >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(xdotool search --sync --name '^Kaldora$' | head -n1)
sleep 3  # past the one-second start-up, the first frames and font loading

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
now() { awk '{ print $1 }' /proc/uptime; }
# Prints the CPU shares over $duration seconds under the given heading.
measure() {
  local game_before xvfb_before start game_after xvfb_after end
  game_before=$(ticks "$game_pid"); xvfb_before=$(ticks "$xvfb_pid"); start=$(now)
  sleep "$duration"
  game_after=$(ticks "$game_pid"); xvfb_after=$(ticks "$xvfb_pid"); end=$(now)
  awk -v what="$1" -v hz="$hz" -v start="$start" -v end="$end" \
      -v game=$((game_after - game_before)) -v xvfb=$((xvfb_after - xvfb_before)) 'BEGIN {
    elapsed = end - start
    printf "%s, 1136 x 640 at 60 fps for %.1f s\n", what, elapsed
    printf "  kaldora  %5.1f %% of one core\n", 100 * game / hz / elapsed
    printf "  Xvfb     %5.1f %% of one core\n", 100 * xvfb / hz / elapsed
  }'
}

measure "name screen"
xdotool mousemove --window "$window" 568 420 click 1
xdotool type --delay 50 "Ugg"
xdotool mousemove --window "$window" 568 487 click 1
sleep 2
xdotool mousemove --window "$window" 568 596 click 1  # closes the opening story
sleep 1
measure "in play"
