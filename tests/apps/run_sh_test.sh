#!/usr/bin/env bash
# run.sh as a player calls it, against stand-ins: the build steps do
# nothing, the service and the two games are small scripts that write down
# how they were started. Checks that run.sh starts the service only when
# the player chose none and the game took the flags, adds nothing to the
# game's arguments, and says how to choose another port when its own is
# taken.
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

repo=$work/repo
apps=$repo/build/release/apps
mkdir -p "$repo/scripts" "$work/bin" "$apps/kaldora" "$apps/kaldora-text" "$apps/kaldora-leaderboard"
cp "$source_dir/run.sh" "$repo/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$repo/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
cat >"$apps/kaldora-leaderboard/kaldora-leaderboard" <<STUB
#!/usr/bin/env bash
echo started >>"$work/service"
if [ -n "\${STUB_BUSY:-}" ]; then
  echo "cannot run: cannot listen on 127.0.0.1:8080: Address already in use" >&2
  exit 1
fi
trap 'echo stopped >>"$work/service"; exit 0' TERM
echo "listening on 127.0.0.1:5555 with 1 threads" >&2
while :; do sleep 0.05; done
STUB
for game in kaldora kaldora-text; do
  cat >"$apps/$game/$game" <<STUB
#!/usr/bin/env bash
if [ "\$1" = --check ]; then
  echo "\$*" >>"$work/checked"
  case " \$* " in *" --bogus "*) echo "$game: unknown option \"--bogus\" (see --help)" >&2; exit 2 ;; esac
  exit 0
fi
{ echo "$game"; echo "args:\$*"; echo "host:\${KALDORA_LEADERBOARD_HOST:-}"; } >"$work/game"
STUB
done
chmod +x "$repo/run.sh" "$repo/scripts/install-deps.sh" "$work/bin/cmake" "$apps"/*/*

# Runs run.sh with the arguments under `env -i` plus the given variables.
play() {
  rm -f "$work/service" "$work/game" "$work/checked"
  env -i PATH="$work/bin:$PATH" HOME="$work" "$@" >"$work/out" 2>&1
}
expect() {  # description, then a test expression
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}
no_service() { [ ! -e "$work/service" ]; }
game_got() { grep -qxF -- "$1" "$work/game"; }

play DISPLAY=:9 "$repo/run.sh" --offline
expect "--offline starts no service" no_service
expect "--offline reaches the game alone" game_got "args:--offline"
expect "--offline: no host handed over" game_got "host:"

play DISPLAY=:9 KALDORA_OFFLINE=1 "$repo/run.sh"
expect "KALDORA_OFFLINE=1 starts no service" no_service
expect "KALDORA_OFFLINE=1: nothing added" game_got "args:"

play DISPLAY=:9 "$repo/run.sh" --server other:81
expect "--server starts no service" no_service
expect "the player's --server stays alone" game_got "args:--server other:81"

play DISPLAY=:9 KALDORA_LEADERBOARD_HOST=far:82 "$repo/run.sh"
expect "KALDORA_LEADERBOARD_HOST starts no service" no_service
expect "the player's host is kept" game_got "host:far:82"

play DISPLAY=:9 "$repo/run.sh" --seed 3
expect "plain: the service started and stopped" [ "$(cat "$work/service" 2>/dev/null)" = "$(printf 'started\nstopped')" ]
expect "plain: the window game" game_got "kaldora"
expect "plain: the arguments unchanged" game_got "args:--seed 3"
expect "plain: the service's address handed over" game_got "host:127.0.0.1:5555"

play "$repo/run.sh" --offline
expect "no display: the terminal edition" game_got "kaldora-text"

play DISPLAY=:9 "$repo/run.sh" --help
expect "--help starts no service" no_service
expect "--help: the game's help" game_got "args:--help"
expect "--help tells run.sh's own options first" grep -q -- "--web" "$work/out"
expect "--help names the service's address setting" grep -q "KALDORA_LEADERBOARD_LISTEN" "$work/out"

play DISPLAY=:9 "$repo/run.sh" --seed 3 --bogus
status=$?
expect "a bad flag: the game's own status" [ "$status" -eq 2 ]
expect "a bad flag: checked before anything starts" no_service
expect "a bad flag: the game says which" grep -q 'unknown option "--bogus"' "$work/out"
expect "a bad flag: no game" [ ! -e "$work/game" ]

play DISPLAY=:9 "$repo/run.sh" --seed 3
expect "the flags are checked as the game gets them" [ "$(cat "$work/checked" 2>/dev/null)" = "--check --seed 3" ]

play DISPLAY=:9 STUB_BUSY=1 "$repo/run.sh"
status=$?
expect "a taken port fails" [ "$status" -ne 0 ]
expect "a taken port tells how to choose another" grep -q "KALDORA_LEADERBOARD_LISTEN=" "$work/out"
expect "a taken port: no game" [ ! -e "$work/game" ]

[ "$failures" -eq 0 ] && echo "run.sh: all cases passed"
exit $((failures > 0))
