#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration, starts the
# leaderboard service in the background on its defaults (127.0.0.1:8080,
# SQLite in the data folder) and then the game in a window; the service
# stops when the game ends. Without a display (no DISPLAY or WAYLAND_DISPLAY)
# the terminal edition kaldora-text is played instead. Arguments go to the
# game.
# With --web, the web edition is built and served instead (scripts/web/run.sh).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --web ]; then exec ./scripts/web/run.sh "${@:2}"; fi
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF
cmake --build "$build" --parallel

service=$build/apps/kaldora-leaderboard/kaldora-leaderboard
game=$build/apps/kaldora/kaldora
text_game=$build/apps/kaldora-text/kaldora-text
log=$build/kaldora-leaderboard.log

"$service" 2>"$log" &
service_pid=$!
stop_service() {
  kill -TERM "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

address=""
for _ in $(seq 100); do
  address=$(sed -n 's/.*listening on \([^ ]*\).*/\1/p' "$log")
  [ -n "$address" ] && break
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "run.sh: kaldora-leaderboard did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -n "$address" ] || { echo "run.sh: kaldora-leaderboard did not start listening; see $log" >&2; exit 1; }
echo "run.sh: kaldora-leaderboard listens on http://$address (log: $log)"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); starting the terminal edition."
  "$text_game" --server "$address" "$@"
else
  "$game" --server "$address" "$@"
fi
