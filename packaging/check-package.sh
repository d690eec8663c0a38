#!/usr/bin/env bash
# Builds the .deb packages of a build folder into a scratch folder and checks
# them as Debian would: lintian (errors and warnings fail; overrides in
# packaging/debian), desktop-file-validate and appstreamcli on what the
# package installs. Meant for a Release build (a Debug one carries the
# sanitizers and takes lintian minutes):
#
#   packaging/check-package.sh build/release
set -euo pipefail
build=${1:?usage: packaging/check-package.sh BUILD_FOLDER}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cmake --build "$build"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
debs=("$out"/*.deb)
echo "check-package: ${debs[*]##*/}"

echo "== lintian"
lintian --fail-on error,warning "${debs[@]}"

echo "== desktop-file-validate, appstreamcli validate"
mkdir "$out/root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$out/root"; done
desktop-file-validate "$out/root/usr/share/applications/kaldora.desktop"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/org.example.kaldora.metainfo.xml"
echo "check-package: clean"
