#!/usr/bin/env bash
# Builds the fuzz target of the file list's look at a file (scripts/fuzz-build.sh)
# and runs it for a while, seeded with the corpus files of every kind.
# Usage: scripts/fuzz-preview.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/fuzz-build.sh deckweld_preview_fuzzer
seeds=build-fuzz/preview-seeds
findings=build-fuzz/preview-findings
mkdir -p "$seeds" "$findings"
corpus="${DECKWELD_CORPUS_DIR:-../shared/corpus}"
for kind in pptx ppt odp bad; do
  if [ -d "$corpus/$kind" ]; then cp -n "$corpus/$kind"/* "$seeds"/ 2>/dev/null || true; fi
done
exec build-fuzz/bin/deckweld_preview_fuzzer "$findings" "$seeds" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len=1048576 -artifact_prefix=build-fuzz/preview-
