#!/usr/bin/env bash
# ./run.sh --web: builds the web edition and the service (Release), starts
# the service with the page as its web root on 127.0.0.1:8080 (or
# KALDORA_LEADERBOARD_LISTEN) and prints the address to open; Ctrl-C stops it.
# Further arguments go to the service.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kaldora-leaderboard --parallel
site=$(./scripts/web/build.sh | tail -1)
log=$build/kaldora-leaderboard-web.log
"$build/apps/kaldora-leaderboard/kaldora-leaderboard" --web-root "$site" "$@" 2>"$log" &
service=$!
trap 'kill -TERM "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq 100); do
  address=$(sed -n 's/.*listening on \([^ ]*\).*/\1/p' "$log")
  [ -n "$address" ] && break
  kill -0 "$service" 2>/dev/null || { echo "run.sh: kaldora-leaderboard did not start:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
[ -n "${address:-}" ] || { echo "run.sh: kaldora-leaderboard did not start listening; see $log" >&2; exit 1; }
echo "run.sh: the web edition is at http://$address/ (log: $log; Ctrl-C stops the service)"
wait "$service"
