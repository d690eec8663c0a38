#!/usr/bin/env bash
# Unpacks the Debian source packages of the web edition's C libraries into
# $1/src/<package>-<version> (once per version). Source entries are added for
# the machine's own Debian sources when there are none, so the sources are the
# very versions the desktop edition links against.
set -euo pipefail
cache=${1:?usage: fetch-sources.sh CACHE_DIR PACKAGE...}
shift

ensure_deb_src() {
  # Whole outputs, not pipes that stop early: with pipefail a reader that
  # leaves early fails the writer.
  local known
  known=$(apt-cache showsrc zlib 2>/dev/null || true)
  if grep -q '^Package:' <<<"$known"; then
    return
  fi
  local src=/etc/apt/sources.list.d/debian.sources
  [ -f "$src" ] || { echo "fetch-sources: no $src to take the Debian mirrors from" >&2; exit 1; }
  echo "fetch-sources: adding deb-src entries beside $src"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  sed 's/^Types: deb$/Types: deb-src/' "$src" | "${sudo[@]}" tee /etc/apt/sources.list.d/kaldora-deb-src.sources >/dev/null
  "${sudo[@]}" apt-get update -q
}

# The version apt would give for a source package, e.g. 0.42.2-1.
source_version() {
  local record
  record=$(apt-cache showsrc "$1")
  awk '/^Version:/ {print $2; exit}' <<<"$record"
}

ensure_deb_src
mkdir -p "$cache/src"
for pkg in "$@"; do
  version=$(source_version "$pkg")
  [ -n "$version" ] || { echo "fetch-sources: no source package $pkg" >&2; exit 1; }
  # Without the epoch: a colon upsets make.
  dest="$cache/src/$pkg-${version#*:}"
  [ -d "$dest" ] && continue
  work=$(mktemp -d "$cache/src/.fetch-XXXXXX")
  (cd "$work" && apt-get source -q --download-only "$pkg=$version" >/dev/null &&
     dpkg-source --no-check -x ./*.dsc tree >/dev/null)
  mv "$work/tree" "$dest"
  rm -rf "$work"
  echo "fetch-sources: $pkg $version"
done
