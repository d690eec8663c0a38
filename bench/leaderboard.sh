#!/usr/bin/env bash
# Load on kaldora-leaderboard (Release build, rate limits off), all on
# loopback: nginx answering `return 200` as the machine's yardstick, then
# for SQLite (synchronous=FULL unless told otherwise) and for PostgreSQL
# (a temporary cluster, when its server programs are installed): the
# submit (a new player each time, which also fills the table), /healthz,
# the first page of the fetch and pages at random depths over the players
# stored. Prints requests per second, p99 latency, the ratios to /healthz
# and the goals.
#
# Then, on SQLite, what clients that attack it cost: the longest /healthz
# while 200 connections trickle one header byte each 0.5 s, and the status
# and growth of peak memory for one request with 32 MB of headers.
#
#   bench/leaderboard.sh [--duration SECONDS] [--connections N] [--threads N]
#                        [--service-threads N] [--players N]
#                        [--sqlite-sync full|normal]
#                        [--binary PATH] [--backends "sqlite postgresql"]
#
# --threads is wrk's; --service-threads the service's (default: its own,
# one per core). --binary runs another build (an older one, for figures
# before a change).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench/leaderboard.sh
source bench/lib.sh

duration=10
connections=64
wrk_threads=4
service_threads=""
players=100000
sync=full
binary=""
backends="sqlite postgresql"
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --threads) wrk_threads=$2; shift 2 ;;
    --service-threads) service_threads=$2; shift 2 ;;
    --players) players=$2; shift 2 ;;
    --sqlite-sync) sync=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    --backends) backends=$2; shift 2 ;;
    *) bad_usage "unknown option $1" ;;
  esac
done

require_tools wrk
default_binary kaldora-leaderboard

chmod 755 "$work"
service_pid=""
nginx_conf=""
pg_data=""
as_pg=()
[ "$(id -u)" -eq 0 ] && as_pg=(runuser -u nobody --)  # PostgreSQL refuses to run as root
stop_service() {
  [ -n "$service_pid" ] && stop_process "$service_pid"
  service_pid=""
}
extra_cleanup() {
  stop_service
  [ -n "$nginx_conf" ] && nginx -p "$work/nginx" -c "$nginx_conf" -s stop 2>/dev/null || true
  [ -n "$pg_data" ] && "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w stop >/dev/null 2>&1 || true
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Per wrk thread, its own prefix and random seed: every thread's Lua state
# starts from the same seed, so math.random alone names the same players.
cat >"$work/threads.lua" <<'EOF'
local next_thread = 1
local run = tostring(os.time()) .. tostring(math.floor(os.clock() * 1e6))
function setup(thread)
  thread:set("prefix", run .. "-" .. next_thread)
  thread:set("seed", next_thread * 7919 + os.time())
  next_thread = next_thread + 1
end
EOF
cat "$work/threads.lua" - >"$work/submit.lua" <<'EOF'
local counter = 0
function init(args) end
request = function()
  counter = counter + 1
  local body = "username=bench&actions=abcdabcdab&liveDays=5&livePlayers=3&userGuid=b-" .. prefix .. "-" .. counter
  return wrk.format("POST", "/game/kaldora/v1.1/submitPlayer.php",
                    {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
EOF
# The random pages are drawn and formatted before the run (50,000 a
# thread): formatting each request as it is sent cost wrk about 15 % of
# the rate, which the fixed URLs of /healthz and the first page never pay.
cat "$work/threads.lua" - >"$work/depth.lua" <<'EOF'
local players = tonumber(os.getenv("BENCH_PLAYERS"))
local requests = {}
local sent = 0
function init(args)
  math.randomseed(seed)
  for i = 1, 50000 do
    requests[i] = wrk.format("GET", "/game/kaldora/v1.1/getPlayers.php?startIndex=" .. math.random(0, players - 1) .. "&len=10")
  end
end
request = function()
  sent = sent % #requests + 1
  return requests[sent]
end
EOF

# "requests/s p99-ms" of one wrk run, after checking that every answer was a 2xx.
measure() {
  local out
  out=$(wrk -t"$wrk_threads" -c"$connections" -d"${duration}s" --latency "$@")
  if grep -q "Non-2xx\|Socket errors" <<<"$out"; then echo "$out" >&2; echo "$bench: some requests failed" >&2; fi
  local rps p99
  rps=$(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out")
  p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print v }' <<<"$out")
  echo "$rps ${p99:-nan}"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() {  # name, "rps p99", ratio base rps, goal text
  local rps p99
  read -r rps p99 <<<"$2"
  printf '  %-16s %12.0f %9.2f %10s %8s\n' "$1" "$rps" "$p99" "$(ratio "$rps" "$3")" "$4"
}

start_service() {  # database URL, extra flags...
  local db=$1; shift
  "$binary" --listen 127.0.0.1:0 --db "$db" ${service_threads:+--threads "$service_threads"} --keep-alive-max 100000 \
    --fetch-limit 0 --submit-limit 0 --healthz-limit 0 --max-connections-per-address 0 "$@" 2>"$work/service.log" &
  service_pid=$!
  port=""
  for _ in $(seq 300); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service.log")
    [ -n "$port" ] && break
    kill -0 "$service_pid" 2>/dev/null || { cat "$work/service.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$work/service.log" >&2; fail "the service did not start"; }
  base="http://127.0.0.1:$port"
}

stored_players() { curl -s "$base/healthz" | sed -n 's/.*"games":\([0-9]*\).*/\1/p'; }

bench_backend() {  # label, database URL, extra flags...
  local label=$1 db=$2; shift 2
  start_service "$db" "$@"
  local submit health fetch depth games
  submit=$(measure -s "$work/submit.lua" "$base")
  # Every submit was a new player: top up to the depth asked for.
  games=$(stored_players)
  while [ "${games:-0}" -lt "$players" ]; do
    wrk -t"$wrk_threads" -c"$connections" -d2s -s "$work/submit.lua" "$base" >/dev/null
    games=$(stored_players)
  done
  health=$(measure "$base/healthz")
  fetch=$(measure "$base/game/kaldora/v1.1/getPlayers.php?startIndex=0&len=10")
  depth=$(BENCH_PLAYERS=$games measure -s "$work/depth.lua" "$base")
  local h
  h=$(cut -d' ' -f1 <<<"$health")
  echo "$label ($games players)"
  printf '  %-16s %12s %9s %10s %8s\n' request "requests/s" "p99 ms" "/healthz" goal
  row healthz "$health" "$nginx_rps" ">=0.50"
  row fetch "$fetch" "$h" ">=0.80"
  row "fetch at depth" "$depth" "$h" ">=0.80"
  row submit "$submit" "$h" ">=0.30"
  echo "  (healthz's ratio is to nginx; p99 goal: under 10 ms at 64 connections)"
  stop_service
}

attacks() {
  start_service "sqlite:$work/attack.db" --read-timeout 5
  python3 - "$port" "$service_pid" <<'EOF'
import socket, sys, threading, time
port, pid = int(sys.argv[1]), sys.argv[2]

def peak():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    return 0

def healthz():
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            status = s.recv(100)[9:12].decode() or "none"
    except OSError:
        status = "none in 10 s"
    return time.monotonic() - start, status

tricklers = [socket.create_connection(("127.0.0.1", port)) for _ in range(200)]
stop = False
def trickle():
    for byte in b"POST /game/kaldora/v1.1/submitPlayer.php HTTP/1.1\r\nX-Slow: " + b"s" * 100:
        if stop:
            return
        for t in tricklers:
            try:
                t.send(bytes([byte]))
            except OSError:
                pass
        time.sleep(0.5)
thread = threading.Thread(target=trickle)
thread.start()
time.sleep(1)
waits = [healthz() for _ in range(10)]
stop = True
thread.join()
print("  200 slow clients: longest /healthz %.3f s, statuses %s" % (max(w for w, _ in waits), sorted({s for _, s in waits})))

before = peak()
with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
    line = b"X-Pad: " + b"h" * 8000 + b"\r\n"
    try:
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + line * 4000 + b"\r\n")
    except OSError:
        pass  # refused before the end: the answer may be waiting
    try:
        status = s.recv(100)[9:12].decode() or "none"
    except OSError as e:
        status = "connection " + (e.strerror or "error")
time.sleep(0.5)
print("  32 MB of headers: answer %s, peak memory +%.1f MB" % (status, (peak() - before) / 2**20))
EOF
  stop_service
}

echo "kaldora-leaderboard $binary, wrk -t$wrk_threads -c$connections -d${duration}s, $(nproc) cores"

if command -v nginx >/dev/null; then
  mkdir -p "$work/nginx"
  nginx_port=$(free_port)
  nginx_conf=$work/nginx/nginx.conf
  cat >"$nginx_conf" <<EOF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  server { listen 127.0.0.1:$nginx_port; location / { return 200 "ok"; } }
}
EOF
  nginx -p "$work/nginx" -c "$nginx_conf"
  sleep 0.3
  nginx_figures=$(measure "http://127.0.0.1:$nginx_port/")
  nginx_rps=$(cut -d' ' -f1 <<<"$nginx_figures")
  printf 'nginx return 200: %.0f requests/s, p99 %s ms\n' "$nginx_rps" "$(cut -d' ' -f2 <<<"$nginx_figures")"
else
  echo "nginx is not installed: no yardstick (scripts/install-deps.sh installs it)"
  nginx_rps=1
fi

for backend in $backends; do
  case "$backend" in
    sqlite)
      bench_backend "SQLite synchronous=$sync" "sqlite:$work/leaderboard.db" --sqlite-sync "$sync" ;;
    postgresql)
      pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
      if [ -z "$pg_bin" ]; then echo "PostgreSQL: no server installed, skipped"; continue; fi
      pg_data=$work/pg
      mkdir -p "$pg_data" && chown nobody "$pg_data" 2>/dev/null || true
      "${as_pg[@]}" "$pg_bin/initdb" -D "$pg_data" -U kaldora --auth=trust -E UTF8 --locale=C >/dev/null
      pg_port=$(free_port)
      # A new cluster makes its log files as it goes, and zero-filling each
      # 16 MB file stalls every commit for ~20 ms (p99 22 ms); a running
      # server reuses its files. wal_init_zero=off leaves that out.
      "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -l "$pg_data/server.log" -w -o \
        "-p $pg_port -k $pg_data -c listen_addresses=127.0.0.1 -c max_connections=200 -c wal_init_zero=off" start >/dev/null
      bench_backend "PostgreSQL" "postgresql://kaldora@127.0.0.1:$pg_port/postgres" --pg-connections 32 ;;
    *) bad_usage "unknown backend $backend" ;;
  esac
done

echo "Attacks (SQLite)"
attacks
