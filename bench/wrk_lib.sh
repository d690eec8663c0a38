# The wrk side of the leaderboard benchmarks, sourced after bench/lib.sh
# (it writes into $work; `measure` reads wrk_threads, connections and
# duration).

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Writes $work/submit.lua and $work/depth.lua: submits of new players whose
# ids start with TAG, and random pages from FIRST_INDEX to the player count
# in BENCH_PLAYERS.
write_wrk_scripts() {
  local tag=$1 first_index=$2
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
  cat "$work/threads.lua" - >"$work/submit.lua" <<EOF
local counter = 0
function init(args) end
request = function()
  counter = counter + 1
  local body = "username=bench&actions=abcdabcdab&liveDays=5&livePlayers=3&userGuid=$tag-" .. prefix .. "-" .. counter
  return wrk.format("POST", "/game/kaldora/v1.1/submitPlayer.php",
                    {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
EOF
  # The random pages are drawn and formatted before the run (50,000 a
  # thread): formatting each request as it is sent cost wrk about 15 % of
  # the rate, which the fixed URLs of /healthz and the first page never pay.
  cat "$work/threads.lua" - >"$work/depth.lua" <<EOF
local players = tonumber(os.getenv("BENCH_PLAYERS"))
local requests = {}
local sent = 0
function init(args)
  math.randomseed(seed)
  for i = 1, 50000 do
    requests[i] = wrk.format("GET", "/game/kaldora/v1.1/getPlayers.php?startIndex=" .. math.random($first_index, players - 1) .. "&len=10")
  end
end
request = function()
  sent = sent % #requests + 1
  return requests[sent]
end
EOF
}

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
