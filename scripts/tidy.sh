#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over our own sources (every
# file of the build's compile_commands.json outside the build folders), two
# files at a time. Any finding is an error: the exit status is non-zero.
#
#   scripts/tidy.sh [build folder]    (default: build)
#
# The build folder must be configured (CMake writes compile_commands.json).
# The moc output some sources include is brought up to date first: nothing to
# do in a built folder, in a fresh one that builds what the moc steps depend on.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
jobs=${DECKWELD_TIDY_JOBS:-2}

tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || { echo "clang-tidy is not installed" >&2; exit 2; }
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) || { echo "run-clang-tidy is not installed" >&2; exit 2; }
if [[ ! -f $build/compile_commands.json ]]; then
  echo "$build/compile_commands.json is missing: configure $build with CMake first" >&2
  exit 2
fi

# Files that include their moc output need it generated.
mapfile -t autogen < <(cmake --build "$build" --target help | grep -oE '[A-Za-z0-9_.-]+_autogen\b' | sort -u)
if ((${#autogen[@]} > 0)); then
  if ! output=$(cmake --build "$build" -j"$jobs" --target "${autogen[@]}" 2>&1); then
    echo "$output" | tail -30 >&2
    echo "the moc output could not be generated in $build" >&2
    exit 2
  fi
fi

# Our sources: below the repository, not in a build folder or generated.
files="^$root/(?!build[^/]*/)(?!.*_autogen/)"
# (clang-tidy's header filter has no look-ahead: "not build..." is spelt out.)
headers="^$root/([ac-z]|b[^u])"
# Compiler warnings are the build's to report (GCC, -Werror): clang's own
# warnings are not made errors here, so only the checks decide.
SECONDS=0
"$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet -header-filter "$headers" \
  -extra-arg=-Wno-error "$files" \
  > "$build/tidy.log" 2>&1
status=$?
echo "clang-tidy took ${SECONDS} s"
# The findings, once each (a header's finding is reported by every file that
# includes it), without the colour codes.
sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E "^$root/.*(warning|error):" | sort -u
if ((status != 0)); then
  echo "clang-tidy found problems (full output in $build/tidy.log)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
