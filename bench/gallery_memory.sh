#!/usr/bin/env bash
# Resident memory of the gallery switched through all six pages many times:
# kaldora-demo (Release build) on the headless backend clicks each tab in
# turn, ROUNDS times, with two frames after each click (the page left behind
# is torn down in the next pass). Prints the peak resident size after one
# round and after ROUNDS rounds (from getrusage of the finished run) and the
# time each run took. A gallery that tears its pages down completely ends
# near its first round's figure.
#
#   bench/gallery_memory.sh [--rounds N] [--binary PATH]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench/gallery_memory.sh
source bench/lib.sh

rounds=2000
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) bad_usage "unknown option $1" ;;
  esac
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || bad_usage "--rounds takes a positive whole number"

require_tools python3
default_binary kaldora-demo

# The tabs of a 1136 × 640 stage (scale 640 / 768): a column at the top
# right, 200 × 56 design units each, 10 apart, 10 from the edges.
write_script() {
  local file=$1 n=$2 i
  : >"$file"
  for ((r = 0; r < n; r++)); do
    for i in 0 1 2 3 4 5; do
      printf 'click 1044 %s\nframe 2\n' "$(awk -v i="$i" 'BEGIN { printf "%.1f", (10 + i * 66 + 28) * 640 / 768 }')" >>"$file"
    done
  done
}

# Runs the demo on the script; prints "PEAK_KIB SECONDS".
measure() {
  python3 - "$binary" "$1" <<'EOF'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run([sys.argv[1], "--headless", "--script", sys.argv[2]], check=True, stdout=subprocess.DEVNULL)
seconds = time.monotonic() - start
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, f"{seconds:.1f}")
EOF
}

write_script "$work/one.txt" 1
write_script "$work/many.txt" "$rounds"
read -r one_kib one_s < <(measure "$work/one.txt")
read -r many_kib many_s < <(measure "$work/many.txt")
awk -v a="$one_kib" -v b="$many_kib" -v n="$rounds" -v ta="$one_s" -v tb="$many_s" 'BEGIN {
  printf "peak resident, 1 round:     %8.1f MiB  (%s s)\n", a / 1024, ta
  printf "peak resident, %d rounds: %8.1f MiB  (%s s)\n", n, b / 1024, tb
  printf "growth: %+.1f %%\n", (b - a) * 100 / a
}'
