#!/usr/bin/env bash
# One against three kaldora-leaderboard instances (Release build, rate
# limits off) on one PostgreSQL (a temporary cluster), each behind the
# shipped deploy/nginx.conf (its rate limits lifted), all on loopback.
#
# Every round measures nginx answering `return 200` (the yardstick), then
# the submit (a new player each time) and random deep pages through the
# nginx of one instance and through the nginx of three, in turns (the
# round's first pair alternates), and the CPU that PostgreSQL, the
# instances and nginx used during each three-instance run. The table
# shows min and median of --rounds rounds (at least 5) of each figure and
# of the three-to-one ratio taken within its round; the scale is met when
# three instances give at least 1.5 times one (the median). Where the CPU
# went says what limits it: on one machine everything shares its cores.
#
#   bench/leaderboard_instances.sh [--duration SECONDS] [--rounds N]
#       [--connections N] [--threads N] [--players N] [--pg-connections N]
#       [--service-threads N] [--binary PATH]
#
# --pg-connections is each instance's pool (default 16), --service-threads
# each instance's threads (default: its own). With the defaults it takes
# about two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=bench/leaderboard_instances.sh
source bench/lib.sh

duration=2
rounds=5
connections=64
wrk_threads=4
players=100000
pg_connections=16
service_threads=""
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --threads) wrk_threads=$2; shift 2 ;;
    --players) players=$2; shift 2 ;;
    --pg-connections) pg_connections=$2; shift 2 ;;
    --service-threads) service_threads=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) bad_usage "unknown option $1" ;;
  esac
done

require_tools wrk python3 nginx
[ "$rounds" -ge 5 ] || bad_usage "--rounds must be at least 5 for a median worth the name"
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pg_bin" ] || fail "no PostgreSQL server under /usr/lib/postgresql; run scripts/install-deps.sh"
default_binary kaldora-leaderboard

chmod 755 "$work"
as_pg=()
[ "$(id -u)" -eq 0 ] && as_pg=(runuser -u nobody --)  # PostgreSQL refuses to run as root
pg_data=$work/pg
instance_pids=()
nginx_confs=()
extra_cleanup() {
  local pid conf
  for pid in "${instance_pids[@]}"; do stop_process "$pid"; done
  for conf in "${nginx_confs[@]}"; do nginx -p "$(dirname "$conf")" -c "$conf" -s stop 2>/dev/null || true; done
  [ -d "$pg_data" ] && "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w stop >/dev/null 2>&1 || true
}

source bench/wrk_lib.sh

# The cluster as bench/leaderboard.sh makes it (new log files not zero-filled).
mkdir -p "$pg_data" && chown nobody "$pg_data" 2>/dev/null || true
"${as_pg[@]}" "$pg_bin/initdb" -D "$pg_data" -U kaldora --auth=trust -E UTF8 --locale=C >/dev/null
pg_port=$(free_port)
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -l "$pg_data/server.log" -w -o \
  "-p $pg_port -k $pg_data -c listen_addresses=127.0.0.1 -c max_connections=200 -c wal_init_zero=off" start >/dev/null
postmaster=$(head -n 1 "$pg_data/postmaster.pid")
db_url="postgresql://kaldora@127.0.0.1:$pg_port/postgres"

start_instance() {  # sets instance_port
  local log=$work/instance-${#instance_pids[@]}.log
  "$binary" --listen 127.0.0.1:0 --db "$db_url" --pg-connections "$pg_connections" \
    ${service_threads:+--threads "$service_threads"} --keep-alive-max 100000 --fetch-limit 0 --submit-limit 0 \
    --healthz-limit 0 --max-connections-per-address 0 --trusted-proxy 127.0.0.1 2>"$log" &
  instance_pids+=("$!")
  instance_port=""
  for _ in $(seq 300); do
    instance_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
    [ -n "$instance_port" ] && return
    kill -0 "${instance_pids[-1]}" 2>/dev/null || { cat "$log" >&2; fail "an instance ended at start"; }
    sleep 0.1
  done
  fail "an instance did not start"
}

# The shipped configuration with its upstream on the given ports, its rate
# limits out of the way, listening on a port of its own; with the yardstick
# beside it when asked. Sets nginx_port.
start_nginx() {  # name, yardstick port or "", instance ports...
  local name=$1 yardstick=$2; shift 2
  local folder=$work/nginx-$name port
  port=$(free_port)
  mkdir -p "$folder"
  python3 - deploy/nginx.conf "$folder/server.conf" "$port" "$@" <<'EOF'
import re, sys
shipped, out, port, instances = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
conf = open(shipped).read()
first = re.search(r"\n(\s*)server 127\.0\.0\.1:8080 ([^\n]*)", conf)
servers = "".join("\n%sserver 127.0.0.1:%s %s" % (first.group(1), p, first.group(2)) for p in instances)
conf = re.sub(r"\n\s*server 127\.0\.0\.1:808[01] [^\n]*", "", conf)
conf = conf.replace("upstream kaldora_leaderboard {", "upstream kaldora_leaderboard {" + servers)
conf = conf.replace("listen 80;", "listen 127.0.0.1:%s;" % port)
conf = re.sub(r"rate=\d+r/m", "rate=100000000r/m", conf)
conf = re.sub(r"burst=\d+", "burst=100000", conf)
open(out, "w").write(conf)
EOF
  {
    echo "worker_processes auto;"
    echo "pid $folder/nginx.pid;"
    echo "error_log $folder/error.log;"
    echo "events { worker_connections 4096; }"
    echo "http {"
    echo "  access_log off;"
    echo "  client_body_temp_path $folder/body;"
    echo "  proxy_temp_path $folder/proxy;"
    echo "  include $folder/server.conf;"
    [ -n "$yardstick" ] && echo "  server { listen 127.0.0.1:$yardstick; location / { return 200 \"ok\"; } }"
    echo "}"
  } >"$folder/nginx.conf"
  nginx_confs+=("$folder/nginx.conf")
  nginx -p "$folder" -c "$folder/nginx.conf"
  nginx_port=$port
}

start_instance; one=$instance_port
start_instance; two=$instance_port
start_instance; three=$instance_port
yardstick_port=$(free_port)
start_nginx single "$yardstick_port" "$one"; single=$nginx_port
start_nginx triple "" "$one" "$two" "$three"; triple=$nginx_port
sleep 0.3

write_wrk_scripts i 512

# CPU ticks so far of PostgreSQL (the postmaster and its backends), of the
# instances, and of nginx (masters and workers): "pg service nginx".
cpu_now() {
  python3 - "$postmaster" "${instance_pids[*]}" "$work" <<'EOF'
import glob, os, sys
postmaster, instances, work = int(sys.argv[1]), {int(p) for p in sys.argv[2].split()}, sys.argv[3]
nginx = set()
for pidfile in glob.glob(work + "/nginx-*/nginx.pid"):
    nginx.add(int(open(pidfile).read()))
totals = {"pg": 0, "service": 0, "nginx": 0}
for stat in glob.glob("/proc/[0-9]*/stat"):
    try:
        fields = open(stat).read().rsplit(")", 1)[1].split()
    except OSError:
        continue
    pid, ppid, ticks = int(stat.split("/")[2]), int(fields[1]), int(fields[11]) + int(fields[12])
    if pid == postmaster or ppid == postmaster:
        totals["pg"] += ticks
    elif pid in instances:
        totals["service"] += ticks
    elif pid in nginx or ppid in nginx:
        totals["nginx"] += ticks
print(totals["pg"], totals["service"], totals["nginx"])
EOF
}
hz=$(getconf CLK_TCK)
# Cores used by each part over a run: "pg service nginx".
cores_between() {  # before, after, seconds
  awk -v b="$1" -v a="$2" -v s="$3" -v hz="$hz" 'BEGIN {
    split(b, x, " "); split(a, y, " ")
    printf "%.1f %.1f %.1f", (y[1] - x[1]) / hz / s, (y[2] - x[2]) / hz / s, (y[3] - x[3]) / hz / s }'
}

stored_players() { curl -s "http://127.0.0.1:$one/healthz" | sed -n 's/.*"games":\([0-9]*\).*/\1/p'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
first() { cut -d' ' -f1 <<<"$1"; }

echo "kaldora-leaderboard $binary: 1 against 3 instances on one PostgreSQL behind the shipped nginx,"
echo "  each instance --pg-connections $pg_connections; wrk -t$wrk_threads -c$connections -d${duration}s, $rounds rounds, $(nproc) cores"
games=$(stored_players)
while [ "${games:-0}" -lt "$players" ]; do
  wrk -t"$wrk_threads" -c"$connections" -d2s -s "$work/submit.lua" "http://127.0.0.1:$triple" >/dev/null
  games=$(stored_players)
done
echo "  $games players at the start"

: >"$work/figures"
: >"$work/cpu"
# One measurement of a request through one nginx; appends its line, and
# the CPU split for three instances.
run() {  # round, request, instances, nginx port, wrk args...
  local round=$1 request=$2 count=$3 port=$4; shift 4
  local before after figure
  before=$(cpu_now)
  figure=$(BENCH_PLAYERS=$games measure "$@" "http://127.0.0.1:$port")
  after=$(cpu_now)
  echo "$round $request $count $figure" >>"$work/figures"
  [ "$count" = 3 ] && echo "$request $(cores_between "$before" "$after" "$duration")" >>"$work/cpu"
  return 0
}
for round in $(seq "$rounds"); do
  echo "$round nginx 0 $(measure "http://127.0.0.1:$yardstick_port/")" >>"$work/figures"
  for request in submit depth; do
    script=$work/$request.lua
    if [ $((round % 2)) -eq 1 ]; then
      run "$round" "$request" 1 "$single" -s "$script"; run "$round" "$request" 3 "$triple" -s "$script"
    else
      run "$round" "$request" 3 "$triple" -s "$script"; run "$round" "$request" 1 "$single" -s "$script"
    fi
  done
  games=$(stored_players)
done

awk '
  function median(list, n,   s, i, j, t) {
    for (i = 1; i <= n; i++) s[i] = list[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  function minimum(list, n,   i, m) { m = list[1]; for (i = 2; i <= n; i++) if (list[i] < m) m = list[i]; return m }
  FNR == NR {
    k = $2 " " $3; n[k]++; rps[k, n[k]] = $4; p99[k, n[k]] = $5; at[$1, k] = $4
    if ($2 != "nginx") rounds[$1] = 1
    next
  }
  { c = $1; nc[c]++; pg[c, nc[c]] = $2; sv[c, nc[c]] = $3; ng[c, nc[c]] = $4 }
  END {
    printf "  %-8s %9s %9s %9s %7s\n", "request", "instances", "min rps", "median", "p99 ms"
    split("nginx 0|submit 1|submit 3|depth 1|depth 3", keys, "|")
    for (i = 1; i <= 5; i++) {
      k = keys[i]
      for (j = 1; j <= n[k]; j++) { a[j] = rps[k, j]; b[j] = p99[k, j] }
      split(k, kk, " ")
      printf "  %-8s %9s %9.0f %9.0f %7.2f\n", kk[1], (kk[2] == 0 ? "yardstick" : kk[2]), minimum(a, n[k]), median(a, n[k]), median(b, n[k])
    }
    printf "  three to one, within each round (goal: at least 1.5):\n"
    split("submit depth", reqs, " ")
    for (i = 1; i <= 2; i++) {
      m = 0
      for (r in rounds) { m++; q[m] = at[r, reqs[i] " 3"] / at[r, reqs[i] " 1"] }
      med = median(q, m)
      printf "  %-8s min %.2f, median %.2f  %s\n", reqs[i], minimum(q, m), med, (med >= 1.5 ? "met" : "NOT met")
    }
    printf "  cores used during the three-instance runs (median): PostgreSQL, the instances, nginx\n"
    for (i = 1; i <= 2; i++) {
      c = reqs[i]
      for (j = 1; j <= nc[c]; j++) { x[j] = pg[c, j]; y[j] = sv[c, j]; z[j] = ng[c, j] }
      printf "  %-8s %.1f, %.1f, %.1f of %d\n", c, median(x, nc[c]), median(y, nc[c]), median(z, nc[c]), cores
    }
  }' cores="$(nproc)" "$work/figures" "$work/cpu"
echo "  (wrk itself runs on the same cores; the machine may be shared, so compare within rounds)"
