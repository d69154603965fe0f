#!/usr/bin/env bash
# Builds the package-opening fuzz target (scripts/fuzz-build.sh) and runs it for
# a while, seeded with the corpus decks. Usage: scripts/fuzz-open.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/fuzz-build.sh deckweld_open_fuzzer
seeds=build-fuzz/fuzz-seeds
findings=build-fuzz/fuzz-findings
mkdir -p "$seeds" "$findings"
corpus="${DECKWELD_CORPUS_DIR:-../shared/corpus}"
if [ -d "$corpus/pptx" ]; then cp -n "$corpus"/pptx/* "$corpus"/bad/* "$seeds"/ 2>/dev/null || true; fi
exec build-fuzz/bin/deckweld_open_fuzzer "$findings" "$seeds" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len=1048576 -artifact_prefix=build-fuzz/
