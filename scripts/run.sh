#!/usr/bin/env bash
# Installs what is missing, builds Deckweld and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDECKWELD_TESTS=OFF -DDECKWELD_BENCHMARKS=OFF \
  -DDECKWELD_SANITIZE=OFF -DDECKWELD_WERROR=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Deckweld inside a virtual X server (xvfb-run)."
  exec xvfb-run -a build/bin/deckweld "$@"
fi
exec build/bin/deckweld "$@"
