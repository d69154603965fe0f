#!/usr/bin/env bash
# Checks that installing the Debian package offers Deckweld for presentations
# under "Open With" and leaves the default program of every one of its types as
# it was. A scratch tree stands in for the system: LibreOffice Impress's
# desktop entry, then the package unpacked over it and its postinst run there
# (DPKG_ROOT), the desktop database rebuilt after each step as the
# desktop-file-utils trigger does; xdg-mime is asked with its data and config
# folders pointing into the tree. Then a second configure (an upgrade) changes
# nothing, and purging takes the stated defaults away again.
# Usage: scripts/check-open-with.sh PACKAGE.deb
set -euo pipefail
deb=${1:?usage: $0 PACKAGE.deb}
impress=/usr/share/applications/libreoffice-impress.desktop
ours=example.deckweld.Deckweld.desktop
for tool in xdg-mime update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh --for-tests)"; exit 1; }
done
[ -f "$impress" ] || { echo "LibreOffice Impress's desktop entry is missing ($impress)"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
apps="$root/usr/share/applications"
mkdir -p "$apps" "$root/home"
cp "$impress" "$apps/"
update-desktop-database "$apps"

# xdg-mime outside any desktop session, reading only the scratch tree.
default_for() {
  env -i PATH=/usr/bin:/bin HOME="$root/home" XDG_DATA_DIRS="$root/usr/share" \
    XDG_CONFIG_DIRS="$root/etc/xdg" xdg-mime query default "$1"
}

dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$root/control"
mapfile -t types < <(sed -n 's/^MimeType=//p' "$apps/$ours" | tr ';' '\n' | sed '/^$/d')
for wanted in application/vnd.openxmlformats-officedocument.presentationml.presentation \
  application/vnd.ms-powerpoint application/vnd.oasis.opendocument.presentation; do
  printf '%s\n' "${types[@]}" | grep -qxF "$wanted" || { echo "the desktop entry does not offer $wanted"; exit 1; }
done

# The defaults before the package, taken with its desktop entry kept aside.
mv "$apps/$ours" "$root/ours.desktop"
update-desktop-database "$apps"
declare -A before
for type in "${types[@]}"; do before[$type]=$(default_for "$type"); done
mv "$root/ours.desktop" "$apps/$ours"

compare_defaults() {
  local failed=0
  for type in "${types[@]}"; do
    local now
    now=$(default_for "$type")
    if [ -n "${before[$type]}" ] && [ "$now" != "${before[$type]}" ]; then
      echo "$1: the default for $type is $now, was ${before[$type]}"
      failed=1
    fi
    grep -q "^$type=\(.*;\)\?$ours;" "$apps/mimeinfo.cache" || { echo "$1: $ours is not a handler of $type"; failed=1; }
  done
  return $failed
}

update-desktop-database "$apps"
echo "the database alone would open .pptx with: $(default_for application/vnd.openxmlformats-officedocument.presentationml.presentation)"
DPKG_ROOT="$root" sh "$root/control/postinst" configure
compare_defaults "install"
[ "${before[application/vnd.ms-powerpoint]}" = libreoffice-impress.desktop ] ||
  { echo "the .ppt default before was '${before[application/vnd.ms-powerpoint]}', not Impress"; exit 1; }

cp "$root/etc/xdg/mimeapps.list" "$root/stated-once"
DPKG_ROOT="$root" sh "$root/control/postinst" configure 1.0.0
cmp -s "$root/etc/xdg/mimeapps.list" "$root/stated-once" || { echo "an upgrade stated the defaults again"; exit 1; }
compare_defaults "upgrade"

DPKG_ROOT="$root" sh "$root/control/postrm" purge
[ ! -e "$root/etc/xdg/mimeapps.list" ] || { echo "purging left the stated defaults behind"; exit 1; }
echo "Deckweld is offered under Open With; the defaults stayed: ${before[application/vnd.ms-powerpoint]} for .ppt"
