#!/usr/bin/env bash
# Builds the web edition: the C libraries for WebAssembly (build-deps.sh,
# cached), then the game with emcmake into BUILD (default build/web). The
# page's files end up in BUILD/apps/kaldora-web/site, whose path is printed
# on the last line.
#   build.sh [--build DIR] [--jobs N] [--deps PREFIX]
# --deps takes the libraries from a prefix that build-deps.sh filled before.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/web
jobs=4
prefix=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --deps) prefix=$2; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) echo "web build: unknown argument $1" >&2; exit 2 ;;
  esac
done
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The desktop's compiler cache is not told about emcc.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
[ -n "$prefix" ] || prefix=$("$root/scripts/web/build-deps.sh" --jobs "$jobs" | tail -1)
# emcmake's pkg-config looks in its sysroot and here.
export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
# WebAssembly's own exceptions: a build made with other flags starts again.
cxx_flags="-fwasm-exceptions"
cache=$build/CMakeCache.txt
if [ ! -f "$cache" ] || ! grep -q "^KALDORA_WEB_DEPS:PATH=$prefix\$" "$cache" ||
   ! grep -qx "CMAKE_CXX_FLAGS:STRING=$cxx_flags" "$cache"; then
  rm -rf "$build"
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALDORA_BUILD_TESTS=OFF \
    -DKALDORA_WEB_DEPS="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$cxx_flags" >&2
fi
ninja -C "$build" -j "$jobs" kaldora-web >&2
echo "$build/apps/kaldora-web/site"
