# Steps the bench scripts share. Sourced after the script has gone to the
# repository's root and set `bench` to its own name (for messages):
#
#   bench=bench/NAME.sh
#   source bench/lib.sh
#
# It makes the scratch folder $work; at exit the processes handed to
# stop_at_exit are stopped, newest first, after the script's own
# extra_cleanup (when it defines one), and $work goes.

# printf reads and writes figures with a decimal point, as awk does.
export LC_NUMERIC=C

fail() { echo "$bench: $*" >&2; exit 1; }
bad_usage() { echo "$bench: $*" >&2; exit 2; }

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
  done
}

# Unless --binary named one, builds the app's target in build/release and
# sets binary to it.
default_binary() {
  [ -n "$binary" ] && return
  local build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target "$1" >/dev/null
  binary=$build/apps/$1/$1
}

stop_process() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

bench_stop_pids=""
stop_at_exit() { bench_stop_pids="$1 $bench_stop_pids"; }

bench_exit() {
  local pid
  if declare -F extra_cleanup >/dev/null; then extra_cleanup; fi
  for pid in $bench_stop_pids; do stop_process "$pid"; done
  rm -rf "$work"
}
work=$(mktemp -d)
trap bench_exit EXIT

# Starts Xvfb on a free display with a WxH screen and exports DISPLAY and
# SDL's X11 driver for what runs next; sets xvfb_pid.
start_xvfb() {
  # Xvfb picks the display and writes its number to descriptor 3.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  stop_at_exit "$xvfb_pid"
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11
}

# CPU time (user and system) of a process so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# How often a process has been switched out so far.
context_switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"; }
uptime_seconds() { awk '{ print $1 }' /proc/uptime; }

# Watches the processes for SECONDS. Sets elapsed (seconds, to 10 ms) and,
# a value per process in the order given, cpu_share (% of one core; CPU
# time comes in clock ticks, so small shares want a long watch) and
# wakeups (context switches a second).
watch_processes() {
  local seconds=$1; shift
  local pid start end i ticks_before=() switches_before=() ticks_after=() switches_after=()
  for pid in "$@"; do ticks_before+=("$(cpu_ticks "$pid")"); switches_before+=("$(context_switches "$pid")"); done
  start=$(uptime_seconds)
  sleep "$seconds"
  for pid in "$@"; do ticks_after+=("$(cpu_ticks "$pid")"); switches_after+=("$(context_switches "$pid")"); done
  end=$(uptime_seconds)
  elapsed=$(awk -v start="$start" -v end="$end" 'BEGIN { print end - start }')
  cpu_share=(); wakeups=()
  for i in "${!ticks_before[@]}"; do
    cpu_share+=("$(awk -v ticks=$((ticks_after[i] - ticks_before[i])) -v hz="$(getconf CLK_TCK)" -v elapsed="$elapsed" \
      'BEGIN { print 100 * ticks / hz / elapsed }')")
    wakeups+=("$(awk -v n=$((switches_after[i] - switches_before[i])) -v elapsed="$elapsed" 'BEGIN { print n / elapsed }')")
  done
}
