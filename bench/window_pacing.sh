#!/usr/bin/env bash
# CPU use of an idle window: kaldora-demo (Release build) under Xvfb at the
# stage's 60 frames a second, nothing moving, for a while. Prints the
# demo's and the X server's CPU time as a share of one core (from
# /proc/PID/stat, in clock ticks: use a long --duration for small shares)
# and how often the demo woke up (context switches). Nothing changes on an
# idle stage, so no frame is composited or sent to the window.
#
#   bench/window_pacing.sh [--duration SECONDS] [--size WxH]
#                          [--renderer software|opengl|...] [--binary PATH]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench/window_pacing.sh
source bench/lib.sh

duration=10
size=1136x640
renderer=""
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --renderer) renderer=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) bad_usage "unknown option $1" ;;
  esac
done

require_tools Xvfb
default_binary kaldora-demo

width=${size%x*}
height=${size#*x}
start_xvfb "$((width + 64))x$((height + 64))"

env ${renderer:+SDL_RENDER_DRIVER=$renderer} "$binary" --size "$size" >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
stop_at_exit "$demo_pid"
for _ in $(seq 300); do grep -q '^ready' "$work/demo.out" && break; sleep 0.1; done
grep -q '^ready' "$work/demo.out" || { cat "$work/demo.err" >&2; fail "the demo did not start"; }
sleep 1  # past the first frames and font loading

watch_processes "$duration" "$demo_pid" "$xvfb_pid"

# "ready W H RENDERER", after the demo's other lines ("page window").
renderer_name=$(sed -n 's/^ready [0-9]* [0-9]* //p' "$work/demo.out" | head -n1)
printf 'idle window %s at 60 fps for %.1f s, renderer %s\n' "$size" "$elapsed" "$renderer_name"
printf '  kaldora-demo  %5.1f %% of one core (goal: under 0.5 %%)\n' "${cpu_share[0]}"
printf '  Xvfb          %5.1f %% of one core\n' "${cpu_share[1]}"
printf '  wake-ups      %5.0f a second\n' "${wakeups[0]}"
