#!/usr/bin/env bash
# Pictures of the window at 100 % and 200 % and of a message box, for docs/,
# taken on Xvfb with the openbox window manager so that title bars show.
# Usage: scripts/screenshots.sh [BUILD_FOLDER]   (default build-dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-dev}
cmake --build "$build" -j2 --target window_screenshots >/dev/null
program="$PWD/$build/bin/window_screenshots"
docs="$PWD/docs"
xvfb-run -a -s "-screen 0 1400x1000x24" bash -c "
  openbox >/dev/null 2>&1 &
  sleep 1
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 '$program' '$docs/window.png' '$docs/message-box.png'
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 '$program' '$docs/window-200-percent.png'
"
ls -l docs/*.png
