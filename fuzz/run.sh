#!/usr/bin/env bash
# Builds the leaderboard fuzz target with clang and runs it for a bounded
# time on a copy of the seed corpus. Exits non-zero on any finding; the
# crashing input is left in the build folder.
#
#   fuzz/run.sh [--seconds N] [--build-dir DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=30
build="$here/../build/fuzz"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    *) echo "fuzz/run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is missing; run scripts/install-deps.sh" >&2; exit 1; }

mkdir -p "$build"
if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug &&
       cmake --build "$build"; } >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "fuzz/run.sh: the fuzz target did not build" >&2
  exit 1
fi

corpus="$build/corpus"
mkdir -p "$corpus"
cp -n "$here"/corpus/* "$corpus"/ 2>/dev/null || true
cd "$build"
# Leaks in one input would be real leaks of the service; keep them findings.
set +e
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
  ./leaderboard_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -dict="$here/form.dict" "$corpus" >fuzz.log 2>&1
status=$?
set -e
tail -n 25 fuzz.log
exit "$status"
