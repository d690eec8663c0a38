#!/usr/bin/env bash
# CPU use of the game's window under Xvfb at 60 frames a second, in the
# scenes a player sits in, each for a while: the name screen (nothing moves,
# so nothing should be drawn); the field by day after the opening story,
# members bobbing, no input; the story panel open over the field (members
# bob under it: nothing that shows changes, so no frame should be drawn or
# sent); and play, one action every 2.5 s, the story closed a second after
# it opens. Prints the game's and the X server's CPU time as a share of one
# core (/proc/PID/stat) and how often each woke up.
# Goals: field by day 1.0 % + 0.5 % X at 1136 x 640, 1.5 % + 1.0 % X at
# 1920 x 1080; story panel 0 %; play at 1136 x 640 2 % + 1 % X.
# The machine may be shared: compare builds in interleaved runs (--binary).
#
#   bench/game_window_cpu.sh [--duration SECONDS] [--size WxH] [--binary PATH]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench/game_window_cpu.sh
source bench/lib.sh

duration=10
size=1136x640
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) bad_usage "unknown option $1" ;;
  esac
done
require_tools Xvfb xdotool
default_binary kaldora
width=${size%x*}
height=${size#*x}
start_xvfb "$((width + 64))x$((height + 64))"

# Where the controls are: the layout scales by the shorter side against the
# 1136 x 640 design, centred; the story's button hugs the bottom edge.
read -r centre name_y start_y continue_y < <(awk -v w="$width" -v h="$height" 'BEGIN {
  s = w / 1136 < h / 640 ? w / 1136 : h / 640
  printf "%d %d %d %d\n", w / 2, h / 2 + 100 * s, h / 2 + 167 * s, h - 20 - 24 * s }')

KALDORA_DATA_DIR="$work/data" "$binary" --offline --seed 1 --size "$size" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
stop_at_exit "$game_pid"
window=$(xdotool search --sync --name '^Kaldora$' | head -n1)
sleep 3  # past the one-second start-up, the first frames and font loading

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# Prints the CPU shares over $duration seconds under the given heading.
measure() {
  watch_processes "$duration" "$game_pid" "$xvfb_pid"
  printf '%s, %s at 60 fps for %.1f s\n' "$1" "$size" "$elapsed"
  printf '  kaldora  %5.2f %% of one core, %5.0f wake-ups a second\n' "${cpu_share[0]}" "${wakeups[0]}"
  printf '  Xvfb     %5.2f %% of one core, %5.0f wake-ups a second\n' "${cpu_share[1]}" "${wakeups[1]}"
}

measure "name screen"
click "$centre" "$name_y"
xdotool type --delay 50 "Ugg"
click "$centre" "$start_y"
sleep 2
click "$centre" "$continue_y"  # closes the opening story
sleep 1
measure "field by day, members bobbing, no input"
xdotool key --window "$window" a
sleep 1
measure "story panel open"
click "$centre" "$continue_y"
sleep 1

# One action every 2.5 s, its story read for a second and closed.
play() {
  local keys=(w a s) i=0
  while :; do
    xdotool key --window "$window" "${keys[i % 3]}"
    sleep 1
    click "$centre" "$continue_y"
    sleep 1.5
    i=$((i + 1))
  done
}
play &
player=$!
extra_cleanup() { kill "$player" 2>/dev/null || true; }
measure "playing, one action every 2.5 s"
