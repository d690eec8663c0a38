#!/usr/bin/env bash
# Load on one running kaldora-leaderboard (Release build, SQLite in a
# temporary folder, rate limits off): wrk against /healthz, the submit and
# the fetch, in that order, each for the same time. Prints requests per
# second and each request's ratio to /healthz.
#
#   bench/leaderboard.sh [--duration SECONDS] [--connections N] [--threads N]
#                        [--sqlite-sync full|normal] [--binary PATH]
set -euo pipefail
cd "$(dirname "$0")/.."

duration=10
connections=64
wrk_threads=4
sync=full
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --threads) wrk_threads=$2; shift 2 ;;
    --sqlite-sync) sync=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    *) echo "bench/leaderboard.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

command -v wrk >/dev/null || { echo "bench/leaderboard.sh: wrk is missing; run scripts/install-deps.sh" >&2; exit 1; }
if [ -z "$binary" ]; then
  build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target kaldora-leaderboard >/dev/null
  binary=$build/apps/kaldora-leaderboard/kaldora-leaderboard
fi

work=$(mktemp -d)
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then kill -TERM "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The pool must hold every wrk connection at once.
"$binary" --listen 127.0.0.1:0 --db "sqlite:$work/leaderboard.db" --sqlite-sync "$sync" \
  --threads $((connections + 16)) --keep-alive-max 100000 \
  --fetch-limit 0 --submit-limit 0 --healthz-limit 0 2>"$work/service.log" &
service_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service.log")
  [ -n "$port" ] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$work/service.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "bench/leaderboard.sh: the service did not start" >&2; cat "$work/service.log" >&2; exit 1; }
base="http://127.0.0.1:$port"

# Every submit a new player, so the fetch afterwards reads a full table.
cat >"$work/submit.lua" <<'EOF'
local counter = 0
local prefix = tostring(math.random(1, 1e9))
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
request = function()
  counter = counter + 1
  local body = "username=bench&actions=abcdabcdab&liveDays=5&livePlayers=3&userGuid=b-" .. prefix .. "-" .. counter
  return wrk.format(nil, "/game/kaldora/v1.1/submitPlayer.php", nil, body)
end
EOF

# Prints the requests per second of one wrk run, after checking that every
# answer was a 2xx.
rate() {
  local out
  out=$(wrk -t"$wrk_threads" -c"$connections" -d"${duration}s" "$@")
  if grep -q "Non-2xx" <<<"$out"; then echo "$out" >&2; echo "bench/leaderboard.sh: some answers failed" >&2; exit 1; fi
  sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out"
}

echo "kaldora-leaderboard on $base, SQLite synchronous=$sync, wrk -t$wrk_threads -c$connections -d${duration}s"
health=$(rate "$base/healthz")
submit=$(rate -s "$work/submit.lua" "$base")
fetch=$(rate "$base/game/kaldora/v1.1/getPlayers.php?startIndex=0&len=10")
games=$(curl -s "$base/healthz" | sed -n 's/.*"games":\([0-9]*\).*/\1/p' || true)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-10s %12s %10s %8s\n' request "requests/s" "/healthz" goal
printf '%-10s %12.0f %10s %8s\n' healthz "$health" 1.00 ""
printf '%-10s %12.0f %10s %8s\n' fetch "$fetch" "$(ratio "$fetch" "$health")" ">=0.50"
printf '%-10s %12.0f %10s %8s\n' submit "$submit" "$(ratio "$submit" "$health")" ">=0.20"
echo "games stored: ${games:-?}"
