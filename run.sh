#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and plays the
# game in a window. Unless the player chose a service or none (--server,
# --offline, KALDORA_LEADERBOARD_HOST, KALDORA_OFFLINE=1), it first starts
# the leaderboard service in the background on its defaults (127.0.0.1:8080,
# or KALDORA_LEADERBOARD_LISTEN; SQLite in the data folder), hands its
# address to the game through KALDORA_LEADERBOARD_HOST, and stops it when
# the game ends. Without a display (no DISPLAY or WAYLAND_DISPLAY) the
# terminal edition kaldora-text is played instead. Arguments go to the game
# unchanged; the game checks them (--check) before the service starts.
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
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  game=$text_game
  no_display=1
fi

wants_help() {
  local arg
  for arg in "$@"; do
    case "$arg" in --help | -h) return 0 ;; esac
  done
  return 1
}

usage() {
  cat <<'USAGE'
Usage: ./run.sh [--web] [GAME OPTIONS]

Builds Kaldora (Release) and plays it: the window game kaldora, or the
terminal edition kaldora-text when there is no display, against a local
leaderboard service started for the game (none with --offline, --server
or KALDORA_LEADERBOARD_HOST).

  --web  build the web edition and serve it instead (options after it go
         to the service)
  KALDORA_LEADERBOARD_LISTEN=HOST:PORT
         where the local service listens (default 127.0.0.1:8080)

The game's own options:

USAGE
}

if wants_help "$@"; then
  usage
  exec "$game" "$@"
fi

# Whether the player's arguments or settings already say which service to
# use, or none.
service_chosen() {
  local arg
  for arg in "$@"; do
    case "$arg" in
      --offline | --server | --server=*) return 0 ;;
    esac
  done
  case "${KALDORA_OFFLINE:-}" in 1 | true | yes) return 0 ;; esac
  [ -n "${KALDORA_LEADERBOARD_HOST:-}" ]
}

start_service() {
  # Emptied here, not only by the child's redirection, which may come after
  # the first look below: a last run's "listening on" must not be read.
  : >"$log"
  "$service" 2>"$log" &
  service_pid=$!
  trap stop_service EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  local address=""
  for _ in $(seq 100); do
    address=$(sed -n 's/.*listening on \([^ ]*\).*/\1/p' "$log")
    [ -n "$address" ] && break
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "run.sh: kaldora-leaderboard did not start:" >&2
      cat "$log" >&2
      if grep -q "in use" "$log"; then
        echo "run.sh: choose another address for it, for example" \
          "KALDORA_LEADERBOARD_LISTEN=127.0.0.1:8081 ./run.sh, or play without it: ./run.sh --offline" >&2
      fi
      exit 1
    fi
    sleep 0.1
  done
  [ -n "$address" ] || { echo "run.sh: kaldora-leaderboard did not start listening; see $log" >&2; exit 1; }
  echo "run.sh: kaldora-leaderboard listens on http://$address (log: $log)"
  export KALDORA_LEADERBOARD_HOST=$address
}

stop_service() {
  kill -TERM "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}

# A flag the game refuses is said before anything starts.
if ! service_chosen "$@"; then
  "$game" --check "$@" || exit
  start_service
fi
if [ -n "${no_display:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); starting the terminal edition."
fi
"$game" "$@"
