#!/usr/bin/env bash
# scripts/parallel-run.sh against one sequential run of the same range: on
# a generated run of 30 CIFs (the examples, renumbered, some with a PDF),
# the concatenated summary file and error log must equal those of the
# single run byte for byte, for several chunk sizes, with and without a
# missing number inside the range.
# Usage: parallel_run_test.sh CIFSUM_BINARY SOURCE_DIR
set -euo pipefail
cifsum=$1 source_dir=$2
script=$source_dir/scripts/parallel-run.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

examples=("$source_dir"/examples/*.cif)
# make_run DIR FIRST MISSING: 30 CIFs from FIRST on (none past 9999999),
# without number MISSING.
make_run() {
  mkdir -p "$1"
  for i in $(seq 0 29); do
    number=$(($2 + i))
    ((number <= 9999999)) || break
    [ "$number" = "$3" ] && continue
    cp "${examples[i % ${#examples[@]}]}" "$1/$number.cif"
    ((i % 4 != 0)) || : >"$1/$number.pdf"
  done
}

cases=0
# name | first | count | missing number (0: none) | jobs | CIFs per chunk
while IFS='|' read -r name first count missing jobs per_chunk; do
  cases=$((cases + 1))
  dir=$scratch/$cases
  make_run "$dir/single" "$first" "$missing"
  make_run "$dir/parallel" "$first" "$missing"
  (cd "$dir/single" && printf '%s\n%s\n' "$first" "$count" | "$cifsum" >/dev/null) || fail "$name: single run"
  (cd "$dir/parallel" && CIFSUM=$cifsum "$script" -j "$jobs" -n "$per_chunk" "$first" "$count" >/dev/null) ||
    fail "$name: parallel run"
  [ -s "$dir/single/$first.txt" ] || fail "$name: the single run wrote no record"
  for file in "$first.txt" "$first.err"; do
    cmp -s "$dir/single/$file" "$dir/parallel/$file" || fail "$name: $file differs"
  done
  # Only the two output files are added to the directory.
  extra=$(find "$dir/parallel" -mindepth 1 ! -name '*.cif' ! -name '*.pdf' -printf '%f\n' | sort | tr '\n' ' ')
  [ "$extra" = "$first.err $first.txt " ] || fail "$name: files left: $extra"
done <<'CASES'
whole range, chunks of 3|2000001|30|0|4|3
count inside the range, one chunk per job|2000001|25|0|2|13
missing number inside a chunk|2000001|30|2000026|3|4
missing number first of a chunk|2000001|30|2000026|3|5
missing number ends the first chunk, later chunks dropped|2000001|30|2000004|4|4
single CIF|2000001|1|0|4|1
range up to 9999999, no chunk starting there|9999990|10|0|2|3
CASES

# An existing summary file is kept without -f and replaced with it.
dir=$scratch/existing
make_run "$dir" 2000001 0
printf 'kept\r\n' >"$dir/2000001.txt"
if (cd "$dir" && CIFSUM=$cifsum "$script" 2000001 10 >/dev/null 2>&1); then
  fail "an existing 2000001.txt was not refused"
fi
[ "$(cat "$dir/2000001.txt")" = $'kept\r' ] || fail "an existing 2000001.txt was changed without -f"
(cd "$dir" && CIFSUM=$cifsum "$script" -f 2000001 10 >/dev/null) || fail "-f run"
[ "$(wc -l <"$dir/2000001.txt")" -eq 10 ] || fail "-f did not replace 2000001.txt"

# Replies the tool would reject are refused before any chunk runs.
for arguments in "1000000 5" "2000001 0" "9999990 11" "2000001 x"; do
  # shellcheck disable=SC2086
  if (cd "$dir" && CIFSUM=$cifsum "$script" -f $arguments >/dev/null 2>&1); then
    fail "arguments '$arguments' were accepted"
  fi
done

echo "$cases parallel runs compared with single runs; $failures failed"
[ "$failures" -eq 0 ]
