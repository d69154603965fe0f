#!/usr/bin/env bash
# Checks that no source file includes a header of a higher layer, nor of a
# sibling library on its own layer. The layers, bottom to top (README, Layout):
#   platform/              interfaces to the outside world
#   platform/qt|posix      their implementations;  engine/  the presentation engine
#   core/                  what every command shares
#   scan/                  folder picker, walk and listing, Add All
#   filelist/ join/ samples/   the other commands
#   app/                   start-up and the output folder
#   app/listview/ console/ the list view; the console front end
#   app/window/            the main window
#   tools/                 the executables and build tools
# tests/ and bench/ may include anything. Prints each offending include and
# exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The library (folder) a path belongs to and its layer.
library_of() {
  case "$1" in
    platform/qt/*) echo "platform/qt 1" ;;
    platform/posix/*) echo "platform/posix 1" ;;
    platform/*) echo "platform 0" ;;
    engine/*) echo "engine 1" ;;
    core/*) echo "core 2" ;;
    scan/*) echo "scan 3" ;;
    filelist/*) echo "filelist 4" ;;
    join/*) echo "join 4" ;;
    samples/generator/*|samples/resources/*) echo "tools 9" ;;
    samples/*) echo "samples 4" ;;
    app/listview/*) echo "app/listview 6" ;;
    app/window/*) echo "app/window 7" ;;
    app/*) echo "app 5" ;;
    console/*) echo "console 6" ;;
    tools/deckbuilder/*) echo "tools/deckbuilder 1" ;;
    tools/*) echo "tools 9" ;;
    *) echo "other 99" ;;
  esac
}

status=0
while IFS= read -r file; do
  read -r from_lib from_layer <<<"$(library_of "$file")"
  [ "$from_layer" = 99 ] && continue
  while IFS= read -r included; do
    [ -e "$included" ] || continue  # a header of the same folder named without its folder, or a system one
    read -r to_lib to_layer <<<"$(library_of "$included")"
    [ "$to_lib" = "$from_lib" ] && continue
    case "$from_lib/" in "$to_lib"/*) continue ;; esac  # the engine's own sub-folders
    if [ "$to_layer" -ge "$from_layer" ] && [ "$from_lib" != tools ]; then
      echo "$file includes $included: layer $to_layer ($to_lib) is not below layer $from_layer ($from_lib)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.h' '*.cpp' | grep -vE '^(tests|bench)/')
if [ $status -eq 0 ]; then echo "Layers: no include runs back up."; fi
exit $status
