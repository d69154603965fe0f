#!/usr/bin/env bash
# Installs the Debian packages Deckweld needs to build, run and test, leaving
# out those already installed. Run as root on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libzip-dev libpugixml-dev libxml2-dev libdeflate-dev libeot-dev
  libgtest-dev libgmock-dev
  xvfb xauth
)
if [ "${1:-}" = "--for-tests" ]; then
  # LibreOffice opens and writes the 97-2003 format and checks our output
  # (poppler-utils turns its PDF pages into pictures);
  # clang builds the fuzz targets; clang-format checks the sources' format;
  # dpkg-dev, lintian, desktop-file-utils, appstream, man-db, xdg-utils,
  # libglib2.0-bin (gio), mailcap and libxml2-utils build and check the Debian
  # package.
  packages+=(libreoffice-impress poppler-utils clang libclang-rt-14-dev clang-format
    dpkg-dev lintian desktop-file-utils appstream man-db xdg-utils libglib2.0-bin mailcap libxml2-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
