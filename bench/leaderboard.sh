#!/usr/bin/env bash
# Load on kaldora-leaderboard (Release build, rate limits off), all on
# loopback, for SQLite (synchronous=FULL unless told otherwise) and for
# PostgreSQL (a temporary cluster, when its server programs are installed).
#
# The machine's load swings between runs, so every round measures nginx
# answering `return 200` (the yardstick) and then each request of the
# service, one after the other: /healthz, the first page of the fetch,
# pages at random depths over the players stored, the same pages while
# 100 submits a second go in beside them, and the submit (a new player each
# time, which also fills the table). Each ratio (to nginx for /healthz, to
# /healthz for the rest) is taken within its round; the table shows the
# minimum and the median of --rounds rounds (at least 5), the median p99,
# and whether the goal is met (by the medians).
#
# Then, on SQLite, a run across 2^20 players (the table prefilled to just
# below it): the longest submit while the number of players crosses it,
# and how long the start took to read the newest games. Then what clients
# that attack it cost: the longest /healthz while 200 connections trickle
# one header byte each 0.5 s, and the status and growth of peak memory for
# one request with 32 MB of headers.
#
#   bench/leaderboard.sh [--duration SECONDS] [--rounds N] [--connections N]
#                        [--threads N] [--service-threads N] [--players N]
#                        [--sqlite-sync full|normal] [--binary PATH]
#                        [--backends "sqlite postgresql"] [--no-crossing]
#
# --threads is wrk's; --service-threads the service's (default: its own,
# one per core). --binary runs another build (an older one, for figures
# before a change). With the defaults a backend takes about 3 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench/leaderboard.sh
source bench/lib.sh

duration=5
rounds=5
crossing=yes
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
    --rounds) rounds=$2; shift 2 ;;
    --no-crossing) crossing=no; shift ;;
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

require_tools wrk python3
default_binary kaldora-leaderboard
[ "$rounds" -ge 5 ] || bad_usage "--rounds must be at least 5 for a median worth the name"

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

source bench/wrk_lib.sh
write_wrk_scripts b 0

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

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

# Submits at a steady rate on one kept-alive connection for a while;
# prints how many were answered 200 and how many not.
cat >"$work/pace.py" <<'EOF'
import http.client, sys, time
port, rate, seconds, prefix = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
ok = bad = 0
start = time.monotonic()
i = 0
while time.monotonic() - start < seconds:
    body = "username=pace&actions=abab&liveDays=4&livePlayers=2&userGuid=p-%s-%d" % (prefix, i)
    try:
        conn.request("POST", "/game/kaldora/v1.1/submitPlayer.php", body,
                     {"Content-Type": "application/x-www-form-urlencoded"})
        r = conn.getresponse()
        r.read()
        ok += r.status == 200
        bad += r.status != 200
    except OSError:
        bad += 1
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    i += 1
    time.sleep(max(0.0, start + i / rate - time.monotonic()))
print(ok, bad)
EOF

yardstick() {  # one nginx figure, "rps p99"
  if [ -n "$nginx_port" ]; then measure "http://127.0.0.1:$nginx_port/"; else echo "1 nan"; fi
}
first() { cut -d' ' -f1 <<<"$1"; }

# One round of a backend: appends "round request rps p99 ratio" lines.
bench_round() {  # round, label
  local round=$1 label=$2 nginx health fetch depth written submit h paced pacer
  nginx=$(yardstick)
  health=$(measure "$base/healthz")
  fetch=$(measure "$base/game/kaldora/v1.1/getPlayers.php?startIndex=0&len=10")
  depth=$(BENCH_PLAYERS=$games measure -s "$work/depth.lua" "$base")
  python3 "$work/pace.py" "$port" 100 "$duration" "$round-$RANDOM" >"$work/pace.out" &
  pacer=$!
  written=$(BENCH_PLAYERS=$games measure -s "$work/depth.lua" "$base")
  wait "$pacer"
  paced=$(cat "$work/pace.out")
  submit=$(measure -s "$work/submit.lua" "$base")
  h=$(first "$health")
  {
    echo "$round nginx $nginx 1"
    echo "$round healthz $health $(ratio "$h" "$(first "$nginx")")"
    echo "$round fetch $fetch $(ratio "$(first "$fetch")" "$h")"
    echo "$round depth $depth $(ratio "$(first "$depth")" "$h")"
    echo "$round depth+100/s $written $(ratio "$(first "$written")" "$h")"
    echo "$round submit $submit $(ratio "$(first "$submit")" "$h")"
  } >>"$work/figures"
  echo "  round $round: paced submits beside the deep pages: $paced (200, other)"
}

# Min and median of each request's rate and ratio, median p99, the goal.
summarise() {  # submit goal
  awk -v submit_goal="$1" '
    function median(list, n,   s, i, j, t) {
      for (i = 1; i <= n; i++) s[i] = list[i]
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
      return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
    }
    function minimum(list, n,   i, m) { m = list[1]; for (i = 2; i <= n; i++) if (list[i] < m) m = list[i]; return m }
    {
      k = $2; n[k]++; rps[k, n[k]] = $3; p99[k, n[k]] = $4; r[k, n[k]] = $5
      if (!(k in seen)) { seen[k] = 1; order[++keys] = k }
    }
    END {
      goal["healthz"] = 0.5; goal["fetch"] = 0.8; goal["depth"] = 0.8; goal["depth+100/s"] = 0.8; goal["submit"] = submit_goal
      printf "  %-12s %9s %9s %7s %6s %6s %13s  %s\n", "request", "min rps", "median", "p99 ms", "ratio", "min", "goal", "met"
      for (i = 1; i <= keys; i++) {
        k = order[i]
        for (j = 1; j <= n[k]; j++) { a[j] = rps[k, j]; b[j] = p99[k, j]; c[j] = r[k, j] }
        mr = median(c, n[k]); mp = median(b, n[k])
        if (k == "nginx") {
          printf "  %-12s %9.0f %9.0f %7.2f %6s %6s %13s  %s\n", k, minimum(a, n[k]), median(a, n[k]), mp, "-", "-", "yardstick", "-"
          continue
        }
        met = (mr >= goal[k] && mp < 10) ? "met" : "NOT met"
        printf "  %-12s %9.0f %9.0f %7.2f %6.2f %6.2f %5.2f, <10 ms  %s\n", k, minimum(a, n[k]), median(a, n[k]), mp, mr, minimum(c, n[k]), goal[k], met
      }
    }' "$work/figures"
  echo "  (ratio: /healthz to nginx, the others to /healthz, within each round; $rounds rounds of ${duration} s,"
  echo "   wrk -t$wrk_threads -c$connections; depth+100/s: random deep pages while 100 submits a second go in)"
}

bench_backend() {  # label, submit goal, database URL, extra flags...
  local label=$1 goal=$2 db=$3; shift 3
  start_service "$db" "$@"
  games=$(stored_players)
  while [ "${games:-0}" -lt "$players" ]; do
    wrk -t"$wrk_threads" -c"$connections" -d2s -s "$work/submit.lua" "$base" >/dev/null
    games=$(stored_players)
  done
  echo "$label ($games players at the start)"
  : >"$work/figures"
  for round in $(seq "$rounds"); do bench_round "$round" "$label"; done
  summarise "$goal"
  stop_service
}

# The table prefilled to just below 2^20 players (the service's own schema,
# filled by SQL), then new players submitted across it: the longest submit
# is what a doubling of the writer's table of ids would cost (about 60 ms
# per million players when it was one table).
crossing() {
  local db=$work/crossing.db below=$(((1 << 20) - 5000))
  start_service "sqlite:$db"
  stop_service
  python3 - "$db" "$below" <<'EOF'
import sqlite3, sys
db, n = sys.argv[1], int(sys.argv[2])
c = sqlite3.connect(db)
c.execute("BEGIN")
c.executemany("INSERT INTO games (id, user_guid, username, actions, live_days, live_players, stored_at) "
              "VALUES (?, ?, 'fill', 'abab', 4, 2, '2027-01-01T00:00:00.000Z')", ((i, "f-%d" % i) for i in range(1, n + 1)))
c.execute("INSERT INTO newest_games SELECT id, user_guid, username, actions FROM games")
c.execute("INSERT INTO newest_buckets (bucket, players) SELECT id >> 9, count(*) FROM games GROUP BY id >> 9")
c.execute("UPDATE statistics SET players = ?, survivors = 0, live_days_sum = ?, chiefs = 0, newest_players = ? WHERE id = 1",
          (n, 4 * n, n))
c.commit()
c.close()
EOF
  # synchronous=normal: the fsync of a commit, tens of ms on a busy disk,
  # would hide the pause this run looks for.
  start_service "sqlite:$db" --sqlite-sync normal
  local loaded out now max p99
  loaded=$(sed -n 's/.*storage: \(the newest games of .*\)/\1/p' "$work/service.log")
  out=$(wrk -t2 -c8 -d"$((duration * 4))s" --latency -s "$work/submit.lua" "$base")
  now=$(stored_players)
  max=$(awk '$1 == "Latency" { print $4 }' <<<"$out")
  p99=$(awk '$1 == "99%" { print $2 }' <<<"$out")
  echo "SQLite synchronous=normal across 2^20 = $((1 << 20)) players ($below -> $now, wrk -t2 -c8)"
  echo "  at start: $loaded"
  local verdict
  verdict=$(awk -v v="$max" 'BEGIN { if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) }
    else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print (v < 10 ? "met" : "NOT met") }')
  echo "  submit p99 $p99, longest $max (goal: no submit over 10 ms: $verdict)"
  [ "$now" -gt $((1 << 20)) ] || echo "  it did not cross 2^20: run longer (--duration)"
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

echo "kaldora-leaderboard $binary, wrk -t$wrk_threads -c$connections -d${duration}s, $rounds rounds, $(nproc) cores"

nginx_port=""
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
else
  echo "nginx is not installed: no yardstick (scripts/install-deps.sh installs it)"
fi

for backend in $backends; do
  case "$backend" in
    sqlite)
      bench_backend "SQLite synchronous=$sync" 0.30 "sqlite:$work/leaderboard.db" --sqlite-sync "$sync" ;;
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
      bench_backend "PostgreSQL" 0.30 "postgresql://kaldora@127.0.0.1:$pg_port/postgres" --pg-connections 32 ;;
    *) bad_usage "unknown backend $backend" ;;
  esac
done

if [ "$crossing" = yes ]; then crossing; fi

echo "Attacks (SQLite)"
attacks
