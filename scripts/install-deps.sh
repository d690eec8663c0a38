#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Kaldora need.
# Idempotent: asks dpkg first and calls apt-get only for what is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  libsqlite3-dev libpq-dev postgresql
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libboost-dev robin-map-dev
  libsdl2-dev libcairo2-dev libpango1.0-dev libstb-dev
  fonts-wqy-microhei
  xvfb xauth xdotool libx11-dev nginx
  wrk valgrind python3 clang libclang-rt-14-dev
  help2man lintian desktop-file-utils appstream iproute2
  emscripten meson gperf autoconf automake libtool dpkg-dev chromium python3-websocket
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
