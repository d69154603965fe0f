#!/usr/bin/env bash
# Builds the package-opening fuzz target with clang (libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer over the engine) in build-fuzz and runs it for
# a while, seeded with the corpus decks. Usage: scripts/fuzz-open.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDECKWELD_TESTS=OFF -DDECKWELD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz --target deckweld_open_fuzzer -j2
seeds=build-fuzz/fuzz-seeds
findings=build-fuzz/fuzz-findings
mkdir -p "$seeds" "$findings"
corpus="${DECKWELD_CORPUS_DIR:-../shared/corpus}"
if [ -d "$corpus/pptx" ]; then cp -n "$corpus"/pptx/* "$corpus"/bad/* "$seeds"/ 2>/dev/null || true; fi
exec build-fuzz/bin/deckweld_open_fuzzer "$findings" "$seeds" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len=1048576 -artifact_prefix=build-fuzz/
