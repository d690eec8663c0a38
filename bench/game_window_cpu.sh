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
bench=bench/game_window_cpu.sh
source bench/lib.sh

duration=10
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) bad_usage "unknown option $1" ;;
  esac
done
require_tools Xvfb xdotool
default_binary kaldora
start_xvfb 1280x800

KALDORA_DATA_DIR="$work/data" "$binary" --offline --seed 1 >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
stop_at_exit "$game_pid"
window=$(xdotool search --sync --name '^Kaldora$' | head -n1)
sleep 3  # past the one-second start-up, the first frames and font loading

# Prints the CPU shares over $duration seconds under the given heading.
measure() {
  watch_processes "$duration" "$game_pid" "$xvfb_pid"
  printf '%s, 1136 x 640 at 60 fps for %.1f s\n' "$1" "$elapsed"
  printf '  kaldora  %5.1f %% of one core\n' "${cpu_share[0]}"
  printf '  Xvfb     %5.1f %% of one core\n' "${cpu_share[1]}"
}

measure "name screen"
xdotool mousemove --window "$window" 568 420 click 1
xdotool type --delay 50 "Ugg"
xdotool mousemove --window "$window" 568 487 click 1
sleep 2
xdotool mousemove --window "$window" 568 596 click 1  # closes the opening story
sleep 1
measure "in play"
