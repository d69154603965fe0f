#!/usr/bin/env bash
# Checks that every C++ source of the project is formatted as .clang-format
# says; prints the files that differ and exits 1 when there is one. With
# --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "clang-format is not installed (Debian package clang-format)" >&2
  exit 1
fi
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${sources[@]}"
  exit 0
fi
# One run over every file; its complaints name the file and line.
if ! complaints=$("$formatter" --dry-run --Werror "${sources[@]}" 2>&1); then
  printf '%s\n' "$complaints" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/not formatted: \1/p' | sort -u
  echo "Format: run scripts/check-format.sh --fix"
  exit 1
fi
echo "Format: every source follows .clang-format."
