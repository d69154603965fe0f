#!/usr/bin/env bash
# Builds the paste fuzz target (scripts/fuzz-build.sh) and runs it for a
# while, seeded with pairs of corpus decks: each input is two packages, and
# every slide of the first is pasted into the second with its design and
# colour scheme. Usage: scripts/fuzz-paste.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/fuzz-build.sh deckweld_paste_fuzzer
seeds=build-fuzz/paste-seeds
findings=build-fuzz/paste-findings
mkdir -p "$seeds" "$findings"
corpus="${DECKWELD_CORPUS_DIR:-../shared/corpus}"
# A seed: the first deck's length in four little-endian bytes, the first deck,
# the second deck. Each corpus deck is pasted into the next one (and the
# last into the first), small decks first.
if [ -d "$corpus/pptx" ]; then
  mapfile -t decks < <(ls -S -r "$corpus"/pptx/*.pptx 2>/dev/null || true)
  count=${#decks[@]}
  for ((i = 0; i < count; i++)); do
    first="${decks[$i]}"
    second="${decks[$(((i + 1) % count))]}"
    seed="$seeds/pair-$i"
    [ -e "$seed" ] && continue
    length=$(stat -c %s "$first")
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((length & 255)) $(((length >> 8) & 255)) \
      $(((length >> 16) & 255)) $(((length >> 24) & 255)))" > "$seed"
    cat "$first" "$second" >> "$seed"
  done
fi
exec build-fuzz/bin/deckweld_paste_fuzzer "$findings" "$seeds" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len=4194304 -artifact_prefix=build-fuzz/paste-
