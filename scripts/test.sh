#!/usr/bin/env bash
# Installs what is missing, builds the test suite twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs it in both builds.
# The package reader, the paste and the file list's look at a file are fuzzed
# for a minute each in between. The
# Debian package is built from the plain build and checked last.
#
# scripts/test.sh --quick: the layer and format checks, an incremental
# optimised build and its tests without LibreOffice's page-by-page
# renderings: the loop to run while working (CONTRIBUTING.md, Tests).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --for-tests || exit 1

jobs=$(nproc)
status=0

echo "== Layers and format =="
scripts/check-layers.sh || status=1
scripts/check-format.sh || status=1

# LibreOffice's renderings of whole decks, compared page by page, take most of
# the suite's time and exercise LibreOffice more than our code: they run in the
# plain build only.
renders='LibreOfficeRenderTest|RendersEverySlide|RendersOnePagePerSlide|RenderAsTheirSources|RoundTripTest[.]EveryCorpus|InstalledProgram|CorpusBackgroundTest|EndToEndJoin'

configure_plain() {
  # Its own folder: build/ is the folder scripts/run.sh configures without tests.
  cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDECKWELD_WERROR=OFF -DDECKWELD_SANITIZE=OFF \
    -DDECKWELD_TESTS=ON -DDECKWELD_BENCHMARKS=ON >/dev/null
}

if [ "${1:-}" = "--quick" ]; then
  echo "== Optimised build, its tests without the renderings =="
  configure_plain || exit 1
  cmake --build build-tests -j"$jobs" || exit 1
  (cd build-tests && ctest --output-on-failure --no-tests=error -j"$jobs" --timeout 900 -E "$renders") || status=1
  exit $status
fi

echo "== Sanitizer build =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDECKWELD_SANITIZE=ON -DDECKWELD_WERROR=ON \
  -DDECKWELD_TESTS=ON -DDECKWELD_BENCHMARKS=OFF >/dev/null || exit 1
cmake --build build-asan -j"$jobs" || exit 1
(cd build-asan && \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --no-tests=error -j"$jobs" --timeout 900 -E "$renders" ) || status=1

echo "== Fuzzing the package reader, the paste and the look at a file for 60 seconds each =="
if command -v clang++ >/dev/null 2>&1; then
  for target in open paste preview; do
    if scripts/fuzz-$target.sh 60 > fuzz-$target.log 2>&1; then
      echo "$target: $(grep -E "^Done|#[0-9]+.*DONE" fuzz-$target.log | tail -1)"
    else
      tail -40 fuzz-$target.log
      echo "The $target fuzz target found a fault; see fuzz-$target.log and build-fuzz/"
      status=1
    fi
  done
fi

echo "== Plain build =="
# Warnings are errors in the sanitizer build above; here, at -O2, GCC 12 also
# reports false alarms from inside the standard library, so they only print.
configure_plain || exit 1
cmake --build build-tests -j"$jobs" || exit 1
(cd build-tests && ctest --output-on-failure --no-tests=error -j"$jobs" --timeout 900) || status=1

echo "== Debian package =="
# From the plain build: cpack, lintian, the unpacked programs, the desktop
# files (35 to 70 seconds on two busy cores, most of it lintian and cpack).
scripts/check-deb.sh build-tests || status=1
exit $status
