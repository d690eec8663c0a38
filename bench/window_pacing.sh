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
    *) echo "bench/window_pacing.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

command -v Xvfb >/dev/null || { echo "bench/window_pacing.sh: Xvfb is missing; run scripts/install-deps.sh" >&2; exit 1; }
if [ -z "$binary" ]; then
  build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target kaldora-demo >/dev/null
  binary=$build/apps/kaldora-demo/kaldora-demo
fi

work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
cleanup() {
  for pid in $demo_pid $xvfb_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

width=${size%x*}
height=${size#*x}
# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 "$((width + 64))x$((height + 64))x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "bench/window_pacing.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

env DISPLAY="$display" SDL_VIDEODRIVER=x11 ${renderer:+SDL_RENDER_DRIVER=$renderer} \
  "$binary" --size "$size" >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
for _ in $(seq 300); do grep -q '^ready' "$work/demo.out" && break; sleep 0.1; done
grep -q '^ready' "$work/demo.out" || { echo "bench/window_pacing.sh: the demo did not start" >&2; cat "$work/demo.err" >&2; exit 1; }
sleep 1  # past the first frames and font loading

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)
now() { awk '{ print $1 }' /proc/uptime; }
demo_before=$(ticks "$demo_pid"); xvfb_before=$(ticks "$xvfb_pid"); wakeups_before=$(switches "$demo_pid")
start=$(now)
sleep "$duration"
demo_after=$(ticks "$demo_pid"); xvfb_after=$(ticks "$xvfb_pid"); wakeups_after=$(switches "$demo_pid")
end=$(now)

read -r _ _ _ renderer_name < "$work/demo.out"
awk -v size="$size" -v renderer="$renderer_name" -v hz="$hz" -v start="$start" -v end="$end" \
    -v demo=$((demo_after - demo_before)) -v xvfb=$((xvfb_after - xvfb_before)) \
    -v wakeups=$((wakeups_after - wakeups_before)) 'BEGIN {
  elapsed = end - start
  printf "idle window %s at 60 fps for %.1f s, renderer %s\n", size, elapsed, renderer
  printf "  kaldora-demo  %5.1f %% of one core (goal: under 0.5 %%)\n", 100 * demo / hz / elapsed
  printf "  Xvfb          %5.1f %% of one core\n", 100 * xvfb / hz / elapsed
  printf "  wake-ups      %5.0f a second\n", wakeups / elapsed
}'
