#!/usr/bin/env bash
# Joins the same lists with two builds of deckweld-join and compares the
# outputs byte for byte: a change that should not change what a join writes
# (a rework of the code) is shown not to. The lists: every deck of the corpus
# behind a sample deck, every damaged file of the corpus behind one, the
# samples together, the whole corpus in one join and three selections of
# slides. LibreOffice is kept off the PATH, so only Deckweld's own engine
# writes.
#
#   scripts/compare-joins.sh OLD/deckweld-join NEW/deckweld-join SAMPLES [CORPUS]
#
# SAMPLES: the folder of sample decks a build makes (build-*/bin/Samples).
# CORPUS: ../shared/corpus by default. Exits 1 when an output differs.
set -uo pipefail
old=$1
new=$2
samples=$3
corpus=${4:-"$(dirname "$0")/../../shared/corpus"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/no-office"

first_sample=$(find "$samples" -maxdepth 1 -name '*.pptx' | sort | head -1)
lists=()
for deck in "$corpus"/pptx/* "$corpus"/bad/*; do
  lists+=("$first_sample|$deck")
done
lists+=("$(find "$samples" -maxdepth 1 -name '*.pptx' | sort | paste -sd'|')")
lists+=("$(find "$corpus/pptx" -name '*.pptx' | sort | paste -sd'|')")
decks=("$corpus"/pptx/*.pptx)
lists+=("${decks[0]}@-1|$first_sample|${decks[1]}@2,1")
lists+=("$first_sample@1|${decks[2]}@1-2")
lists+=("${decks[3]}@1,1|${decks[4]}")

joins=0
same=0
for list in "${lists[@]}"; do
  IFS='|' read -r -a files <<<"$list"
  joins=$((joins + 1))
  for build in old new; do
    rm -rf "$work/$build" && mkdir -p "$work/$build"
    program=$old
    [ "$build" = new ] && program=$new
    PATH="$work/no-office" HOME="$work" "$program" --yes --out "$work/$build" "${files[@]}" \
      >"$work/$build.stdout" 2>"$work/$build.stderr"
    echo $? >"$work/$build.status"
  done
  if cmp -s "$work/old.status" "$work/new.status" &&
     { [ ! -e "$work/old/joined.ppt" ] && [ ! -e "$work/new/joined.ppt" ] ||
       cmp -s "$work/old/joined.ppt" "$work/new/joined.ppt"; }; then
    same=$((same + 1))
  else
    echo "differs: ${files[*]}"
  fi
done
echo "$same of $joins joins byte-identical"
[ "$same" -eq "$joins" ]
