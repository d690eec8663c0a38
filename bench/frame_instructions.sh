#!/usr/bin/env bash
# Instructions the game's frame costs, counted by callgrind on a headless
# run: the field by day after the opening story (members bobbing, no input)
# and the story panel open over it. Each scene is run twice on the virtual
# clock, once to where it starts and once for SECONDS more (60 frames a
# second), and the frames' difference is divided by the frames between: the
# start-up, the same in both, cancels out. Counting instructions repeats
# from run to run on a loaded machine, where CPU shares in a window do not;
# it leaves out the X server, the sending and the waking up (see
# game_window_cpu.sh for those). No goal: compare builds with --binary.
# Headless scripts run every frame; in a window the story panel's frames
# wait while nothing they change shows, so there they cost nothing.
#
#   bench/frame_instructions.sh [--seconds N] [--size WxH] [--binary PATH]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench/frame_instructions.sh
source bench/lib.sh

seconds=10
size=1136x640
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) bad_usage "unknown option $1" ;;
  esac
done
require_tools valgrind callgrind_annotate
default_binary kaldora
width=${size%x*}
height=${size#*x}

# The controls' places, in stage points, as game_window_cpu.sh finds them.
read -r centre name_y start_y continue_y < <(awk -v w="$width" -v h="$height" 'BEGIN {
  s = w / 1136 < h / 640 ? w / 1136 : h / 640
  printf "%d %d %d %d\n", w / 2, h / 2 + 100 * s, h / 2 + 167 * s, h - 20 - 24 * s }')
printf 'wait 1500\nclick %d %d\ntype Ugg\nclick %d %d\nwait 2000\nclick %d %d\nwait 1000\n' \
  "$centre" "$name_y" "$centre" "$start_y" "$centre" "$continue_y" >"$work/field.start"
{ cat "$work/field.start"; printf 'key a\nwait 1000\n'; } >"$work/story.start"
for scene in field story; do
  { cat "$work/$scene.start"; echo "wait $((seconds * 1000))"; } >"$work/$scene.long"
done

# Runs the four counts side by side; each is single-threaded.
for run in field.start field.long story.start story.long; do
  KALDORA_DATA_DIR="$work/data.$run" valgrind --tool=callgrind --callgrind-out-file="$work/$run.out" \
    "$binary" --offline --seed 1 --headless --script "$work/$run" --size "$size" >"$work/$run.log" 2>&1 &
done
wait

# The frames' instructions, their own and what they call.
frame_total() {
  callgrind_annotate --inclusive=yes "$work/$1.out" 2>/dev/null |
    awk '!found && /platform::MainLoop::frame\(bool\)/ { gsub(",", "", $1); print $1; found = 1 }'
}
frames=$((seconds * 60))
for scene in field story; do
  start=$(frame_total "$scene.start") long=$(frame_total "$scene.long")
  [ -n "$start" ] && [ -n "$long" ] || fail "no frame counts for $scene (see the logs in $work)"
  printf '%-30s %s  %8d instructions a frame over %d frames\n' \
    "$([ $scene = field ] && echo 'field by day, members bobbing' || echo 'story panel open')" \
    "$size" $(((long - start) / frames)) "$frames"
done
