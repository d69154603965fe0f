#!/usr/bin/env bash
# Checks that no source file includes a header of a higher layer, nor of a
# sibling library on its own layer. The layers, bottom to top (README, Layout):
#   platform/              interfaces to the outside world
#   platform/qt|posix      their implementations;  engine/  the presentation engine
#   core/                  what every command shares
#   scan/                  folder picker, walk and listing, Add All
#   filelist/ join/ samples/ help/   the other commands
#   app/                   start-up and the output folder
#   app/listview/ console/ the list view; the console front end
#   app/window/            the main window
#   tools/                 the executables and build tools
# The engine stacks its own libraries the same way, inside its layer:
#   engine/package/ engine/legacy/   the package; the legacy formats
#   engine/model/ engine/preview/    the presentation over a package; a look
#                                    at a file for the file list
#   engine/drawing/ engine/transfer/ backgrounds, fills, slide images; moving
#                                    slides and designs between presentations
#   engine/automation/               the automation objects
#   engine/                          the automation server
# tests/ and bench/ may include anything. Prints each offending include and
# exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The library (folder) a path belongs to, its layer and its rank inside the
# engine (0 outside it).
library_of() {
  case "$1" in
    platform/qt/*) echo "platform/qt 1 0" ;;
    platform/posix/*) echo "platform/posix 1 0" ;;
    platform/*) echo "platform 0 0" ;;
    engine/package/*) echo "engine/package 1 1" ;;
    engine/legacy/*) echo "engine/legacy 1 1" ;;
    engine/model/*) echo "engine/model 1 2" ;;
    engine/preview/*) echo "engine/preview 1 2" ;;
    engine/drawing/*) echo "engine/drawing 1 3" ;;
    engine/transfer/*) echo "engine/transfer 1 3" ;;
    engine/automation/*) echo "engine/automation 1 4" ;;
    engine/fuzz/*) echo "engine/fuzz 1 6" ;;
    engine/*) echo "engine 1 5" ;;
    core/*) echo "core 2 0" ;;
    scan/*) echo "scan 3 0" ;;
    filelist/*) echo "filelist 4 0" ;;
    join/*) echo "join 4 0" ;;
    samples/*) echo "samples 4 0" ;;
    help/*) echo "help 4 0" ;;
    app/listview/*) echo "app/listview 6 0" ;;
    app/window/*) echo "app/window 7 0" ;;
    app/*) echo "app 5 0" ;;
    console/*) echo "console 6 0" ;;
    tools/deckbuilder/*) echo "tools/deckbuilder 1 0" ;;
    tools/*) echo "tools 9 0" ;;
    *) echo "other 99 0" ;;
  esac
}

# Whether library (layer, rank) `to` lies below library `from`: within the
# engine by rank, elsewhere by layer.
below() {
  local to_layer=$1 to_rank=$2 from_layer=$3 from_rank=$4
  if [ "$to_layer" = "$from_layer" ] && [ "$to_rank" -gt 0 ] && [ "$from_rank" -gt 0 ]; then
    [ "$to_rank" -lt "$from_rank" ]
  else
    [ "$to_layer" -lt "$from_layer" ]
  fi
}

status=0
while IFS= read -r file; do
  read -r from_lib from_layer from_rank <<<"$(library_of "$file")"
  [ "$from_layer" = 99 ] && continue
  while IFS= read -r included; do
    [ -e "$included" ] || continue  # a header of the same folder named without its folder, or a system one
    read -r to_lib to_layer to_rank <<<"$(library_of "$included")"
    [ "$to_lib" = "$from_lib" ] && continue
    if ! below "$to_layer" "$to_rank" "$from_layer" "$from_rank" && [ "$from_lib" != tools ]; then
      echo "$file includes $included: $to_lib (layer $to_layer.$to_rank) is not below $from_lib (layer $from_layer.$from_rank)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.h' '*.cpp' | grep -vE '^(tests|bench)/')
if [ $status -eq 0 ]; then echo "Layers: no include runs back up."; fi
exit $status
