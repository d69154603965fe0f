#!/usr/bin/env bash
# Checks that Deckweld never becomes the program that opens presentations,
# however it is installed and whatever is installed after it, while KDE's
# file managers still offer it on them. Each case is a scratch tree standing
# in for the system, its desktop database rebuilt as the desktop-file-utils
# trigger does, without running any maintainer script:
#   - the package alone, no presentation program installed;
#   - the package, then LibreOffice Impress installed after it;
#   - `cmake --install` into /usr/local only (no package), Impress in /usr.
# In each, for every presentation type, neither xdg-mime nor GLib (gio) names
# Deckweld's entry as the default, and the mailcap that Debian's update-mime
# trigger would make from the tree does not make deckweld the viewer
# (run-mailcap --action=view). Where Impress is installed it is the default.
# Usage: scripts/check-open-with.sh PACKAGE.deb [BUILD_FOLDER]
set -euo pipefail
deb=${1:?usage: $0 PACKAGE.deb [BUILD_FOLDER]}
build=${2:-}
impress=/usr/share/applications/libreoffice-impress.desktop
impress_mime=/usr/lib/mime/packages/libreoffice-impress
ours=example.deckweld.Deckweld.desktop
earlier=deckweld.desktop
for tool in xdg-mime gio update-desktop-database update-mime run-mailcap; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh --for-tests)"; exit 1; }
done
[ -f "$impress" ] && [ -f "$impress_mime" ] ||
  { echo "LibreOffice Impress's desktop entry or mailcap entries are missing"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/package"
menu="$scratch/package/usr/share/kio/servicemenus/deckweld-join-with.desktop"
[ -f "$menu" ] || { echo "the package has no service menu for presentations"; exit 1; }
mapfile -t types < <(sed -n 's/^MimeType=//p' "$menu" | tr ';' '\n' | sed '/^$/d')
for wanted in application/vnd.openxmlformats-officedocument.presentationml.presentation \
  application/vnd.ms-powerpoint application/vnd.oasis.opendocument.presentation; do
  printf '%s\n' "${types[@]}" | grep -qxF "$wanted" || { echo "the service menu does not offer $wanted"; exit 1; }
done
grep -q '^Exec=deckweld %F$' "$menu" || { echo "the service menu does not start deckweld with the files"; exit 1; }

# The mailcap Debian's update-mime makes from a tree's /usr/lib/mime/packages
# and /usr/share/applications (its own copy, reading and writing the tree).
mailcap_of() {
  local root=$1
  mkdir -p "$root/etc" "$root/usr/lib/mime/packages"
  sed -e "s|\"/etc/|\"$root/etc/|" -e "s|\"/usr/lib/mime/packages\"|\"$root/usr/lib/mime/packages\"|" \
    -e "s|\"/usr/share/applications\"|\"$root/usr/share/applications\"|" "$(command -v update-mime)" >"$root/update-mime"
  env -u DPKG_RUNNING_VERSION perl "$root/update-mime"
  [ -f "$root/etc/mailcap" ] || { echo "update-mime made no mailcap in the tree"; exit 1; }
}

# The program each desktop would take for TYPE, reading only the tree.
in_tree() {
  local root=$1
  shift
  env -i PATH=/usr/bin:/bin HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" \
    XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_DIRS="$root/usr/local/share:$root/usr/share" \
    XDG_CONFIG_DIRS="$root/etc/xdg" "$@"
}
xdg_default() { in_tree "$1" xdg-mime query default "$2"; }
gio_default() { in_tree "$1" gio mime "$2" 2>/dev/null | sed -n "s/^Default application for .*: //p"; }

failed=0
check() {
  local case=$1 root=$2 expected=$3
  mkdir -p "$root/home"
  for dir in "$root/usr/share/applications" "$root/usr/local/share/applications"; do
    [ -d "$dir" ] && update-desktop-database "$dir"
  done
  mailcap_of "$root"
  for type in "${types[@]}"; do
    local xdg glib
    xdg=$(xdg_default "$root" "$type")
    glib=$(gio_default "$root" "$type")
    for answer in "$xdg" "$glib"; do
      if [ "$answer" = "$ours" ] || [ "$answer" = "$earlier" ]; then
        echo "$case: $type opens with Deckweld (xdg-mime: '$xdg', gio: '$glib')"
        failed=1
      fi
    done
    case "$type" in
      application/vnd.ms-powerpoint | application/vnd.openxmlformats-officedocument.presentationml.presentation)
        if [ -n "$expected" ] && { [ "$xdg" != "$expected" ] || [ "$glib" != "$expected" ]; }; then
          echo "$case: $type opens with xdg-mime: '$xdg', gio: '$glib', not $expected"
          failed=1
        fi
        ;;
    esac
  done
  for name in x.pptx x.ppt x.odp; do
    : >"$root/$name"
    local viewer
    viewer=$(cd "$root" && env DISPLAY=:0 MAILCAPS="$root/etc/mailcap" run-mailcap --action=view --norun "$name" 2>&1 || true)
    if printf '%s' "$viewer" | grep -q deckweld; then
      echo "$case: run-mailcap views $name with: $viewer"
      failed=1
    fi
    if [ -n "$expected" ] && ! printf '%s' "$viewer" | grep -q soffice; then
      echo "$case: run-mailcap views $name with '$viewer', not LibreOffice"
      failed=1
    fi
  done
  echo "$case: $(xdg_default "$root" application/vnd.ms-powerpoint) for .ppt (xdg-mime), $(gio_default "$root" application/vnd.ms-powerpoint) (gio)"
}

add_impress() {
  mkdir -p "$1/usr/share/applications" "$1/usr/lib/mime/packages"
  cp "$impress" "$1/usr/share/applications/"
  cp "$impress_mime" "$1/usr/lib/mime/packages/"
}

# No MimeType in any application entry the package installs: a type an
# application names may become its default on any desktop.
while IFS= read -r entry; do
  if grep -q '^MimeType=' "$entry"; then
    echo "${entry#"$scratch"/package} names types: it can become their default"
    failed=1
  fi
done < <(find "$scratch/package" -path '*/share/applications/*.desktop')

root="$scratch/alone"
dpkg-deb -x "$deb" "$root"
check "no presentation program" "$root" ""

root="$scratch/impress-after"
dpkg-deb -x "$deb" "$root"
check "the package before Impress" "$root" ""
add_impress "$root"
check "Impress installed after the package" "$root" libreoffice-impress.desktop

if [ -n "$build" ]; then
  root="$scratch/cmake-install"
  add_impress "$root"
  cmake --install "$build" --prefix "$root/usr/local" >/dev/null
  check "cmake --install into /usr/local" "$root" libreoffice-impress.desktop
fi

[ "$failed" = 0 ] || exit 1
echo "Deckweld never became the program for presentations; KDE's file managers offer it on them"
