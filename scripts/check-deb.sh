#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it as a
# user would meet it: lintian finds no errors, and the programs unpacked from
# it into a temporary folder answer --version and join the packaged samples;
# the desktop entry and the AppStream metainfo validate; Deckweld never becomes
# the program that opens presentations, installed from the package or with
# `cmake --install`, before or after LibreOffice (scripts/check-open-with.sh).
# Usage: scripts/check-deb.sh [BUILD_FOLDER]   (default build-tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}

rm -f "$build"/deckweld_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/deckweld_*.deb)
echo "Built $deb"

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/unpacked"
usr="$root/unpacked/usr"

echo "-- the unpacked programs"
"$usr/bin/deckweld-join" --version
"$usr/bin/deckweld" --version
mkdir -p "$root/out" "$root/home"
# LibreOffice stays out of the way: the samples are Open XML presentations.
HOME="$root/home" PATH=/usr/bin:/bin "$usr/bin/deckweld-join" --out "$root/out" "$usr/lib/deckweld/Samples"
test -s "$root/out/joined.ppt" || { echo "no joined.ppt from the packaged samples"; exit 1; }
echo "joined.ppt: $(stat -c %s "$root/out/joined.ppt") bytes"

echo "-- desktop entry, metainfo, manual pages"
desktop-file-validate "$usr/share/applications/example.deckweld.Deckweld.desktop"
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml
for page in deckweld deckweld-join; do
  gzip -t "$usr/share/man/man1/$page.1.gz"
  LC_ALL=C.UTF-8 man --warnings -l "$usr/share/man/man1/$page.1.gz" >/dev/null
done
xmllint --noout "$usr/share/icons/hicolor/scalable/apps/deckweld.svg"
dpkg-deb -f "$deb" Depends | grep -q 'qt6-qpa-plugins' || { echo "no dependency on the Qt platform plugins"; exit 1; }

echo "-- offered for presentations, never their program"
scripts/check-open-with.sh "$deb" "$build"
echo "The package is sound."
