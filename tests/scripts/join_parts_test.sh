#!/usr/bin/env bash
# A run split into parts, each run on its own (side by side, with GNU
# parallel when it is installed, else xargs -P), then joined with
# scripts/join-parts.sh: the joined summary file and error log must equal
# those of one run of the whole range, byte for byte, with and without a
# missing number, with and without -k. A part that did not finish is refused.
# Usage: join_parts_test.sh CIFSUM_BINARY SOURCE_DIR
set -euo pipefail
cifsum=$1 source_dir=$2
join=$source_dir/scripts/join-parts.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

examples=("$source_dir"/examples/*.cif)
# make_run DIR MISSING: 40 CIFs from 2000001 on, without number MISSING.
make_run() {
  mkdir -p "$1"
  for i in $(seq 0 39); do
    number=$((2000001 + i))
    [ "$number" = "$2" ] && continue
    cp "${examples[i % ${#examples[@]}]}" "$1/$number.cif"
    ((i % 3 != 0)) || : >"$1/$number.pdf"
  done
}

# run_parts DIR OPTIONS FIRST... : each part of 10 numbers as its own run.
run_parts() {
  local dir=$1 options=$2
  shift 2
  if command -v parallel >/dev/null 2>&1; then
    parallel -j 4 "cd '$dir' && '$cifsum' -y -j 1 $options {} 10 >/dev/null" ::: "$@"
  else
    printf '%s\n' "$@" | xargs -P 4 -I{} sh -c "cd '$dir' && '$cifsum' -y -j 1 $options {} 10 >/dev/null"
  fi
}

cases=0
# name | missing number (0: none) | options of the runs
while IFS='|' read -r name missing options; do
  cases=$((cases + 1))
  dir=$scratch/$cases
  make_run "$dir/single" "$missing"
  make_run "$dir/parts" "$missing"
  (cd "$dir/single" && "$cifsum" -y $options 2000001 40 >/dev/null) || fail "$name: single run"
  run_parts "$dir/parts" "$options" 2000001 2000011 2000021 2000031 || true
  join_options=()
  [ -n "$options" ] && join_options=(-k)
  "$join" "${join_options[@]}" -C "$dir/parts" 2000001 2000011 2000021 2000031 || fail "$name: join"
  cmp -s "$dir/single/2000001.txt" "$dir/parts/2000001.txt" || fail "$name: summary files differ"
  cmp -s "$dir/single/2000001.err" "$dir/parts/2000001.err" || fail "$name: error logs differ"
  [ -s "$dir/single/2000001.txt" ] || fail "$name: empty summary"
done <<'CASES'
whole range||
missing number in the second part|2000015|
missing number, keep going|2000015|-k
two missing numbers, keep going|2000030|-k
CASES

# A part without its closing lines did not finish: nothing is joined.
dir=$scratch/unfinished
make_run "$dir" 0
(cd "$dir" && "$cifsum" -y 2000001 10 >/dev/null && "$cifsum" -y 2000011 10 >/dev/null)
head -c -10 "$dir/2000011.err" >"$dir/cut" && mv "$dir/cut" "$dir/2000011.err"
cp "$dir/2000001.txt" "$dir/before"
if "$join" -C "$dir" 2000001 2000011 2>"$dir/why"; then fail "an unfinished part was joined"; fi
grep -q "2000011.err has no closing lines" "$dir/why" || fail "no reason given: $(cat "$dir/why")"
cmp -s "$dir/before" "$dir/2000001.txt" || fail "a refused join changed the summary file"

[ "$failures" = 0 ] || exit 1
echo "join-parts: $cases split runs equal their single runs; an unfinished part is refused"
