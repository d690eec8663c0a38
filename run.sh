#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the
# game against a local leaderboard service.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF
cmake --build "$build" --parallel
echo "run.sh: the libraries are built; the game and the leaderboard service are not there yet."
echo "run.sh: once they are, this starts kaldora-leaderboard on 127.0.0.1:8080 and then kaldora."
