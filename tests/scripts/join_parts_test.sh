#!/usr/bin/env bash
# A run split into parts, each run on its own (side by side, with GNU
# parallel when it is installed, else xargs -P), then joined with
# scripts/join-parts.sh: the joined summary file and error log must equal
# those of one run of the whole range, byte for byte, with and without a
# missing number, with and without -k. A part that did not finish, parts out
# of number order, and a part holding a number outside its range (which is
# what a second join of the same parts meets) are refused, changing nothing.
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

# Four finished parts of ten numbers, copied for each case below.
parts=$scratch/parts
make_run "$parts" 0
run_parts "$parts" "" 2000001 2000011 2000021 2000031
all_parts=(2000001 2000011 2000021 2000031)
# snapshot DIR: every file's name and bytes.
snapshot() { (cd "$1" && find . -type f | LC_ALL=C sort | xargs sha256sum); }

# change PART KIND NUMBER: adds to that part a line of NUMBER of that kind.
change() {
  local file
  case $2 in
    none) ;;
    record) sed -n "1s/^\"[0-9]*\"/\"$3\"/p" "$dir/$1.txt" >>"$dir/$1.txt" ;;
    echo) printf ' 4 "%s";"0";\n' "$3" >>"$dir/$1.txt" ;; # a text field's title line, no record
    reading | missing)
      file=$dir/$1.err
      if [ "$2" = reading ]; then
        printf ' Reading data from %s.cif\r\n' "$3" >"$dir/cut"
      else
        printf ' CIF file %s does not exist\r\n' "$3" >"$dir/cut"
      fi
      cat "$file" >>"$dir/cut" && mv "$dir/cut" "$file"
      ;;
  esac
}

refusals=0
# name | part changed | kind of line added | its number | join arguments | the reason named (or "joined")
while IFS='|' read -r name part kind number arguments reason; do
  refusals=$((refusals + 1))
  dir=$scratch/refusal-$refusals
  cp -r "$parts" "$dir"
  change "$part" "$kind" "$number"
  before=$(snapshot "$dir")
  status=0
  # shellcheck disable=SC2086 # the arguments are words
  "$join" -C "$dir" $arguments 2>"$scratch/why" || status=$?
  if [ "$reason" = joined ]; then
    [ "$status" = 0 ] || fail "$name: not joined (status $status): $(cat "$scratch/why")"
    continue
  fi
  [ "$status" = 1 ] || fail "$name: status $status, not 1"
  grep -qE "^cifsum-join-parts: .*$reason" "$scratch/why" || fail "$name: the reason given: $(cat "$scratch/why")"
  [ "$before" = "$(snapshot "$dir")" ] || fail "$name: a refused join changed the files"
done <<CASES
out of number order|2000001|none||2000011 2000001|not in number order: 2000011 before 2000001
the same part twice|2000001|none||2000001 2000011 2000011|not in number order: 2000011 before 2000011
a record of the next part|2000001|record|2000015|${all_parts[*]}|2000001.txt line [0-9]+: a record of 2000015, outside the part's numbers 2000001 to 2000010
a record below the last part|2000031|record|2000005|${all_parts[*]}|2000031.txt line [0-9]+: a record of 2000005, outside the part's numbers 2000031 on
a record of a later part|2000011|record|2000035|${all_parts[*]}|a record of 2000035, outside the part's numbers 2000011 to 2000020
a message of the next part|2000011|reading|2000021|${all_parts[*]}|2000011.err line 1: a message of 2000021
a missing number below the part|2000021|missing|2000020|${all_parts[*]}|2000021.err line 1: a message of 2000020
a title line is no record|2000001|echo|2000035|${all_parts[*]}|joined
CASES

# Joining twice: the first part's files are the joined ones by then.
dir=$scratch/twice
cp -r "$parts" "$dir"
"$join" -C "$dir" "${all_parts[@]}" || fail "the first join"
before=$(snapshot "$dir")
if "$join" -C "$dir" "${all_parts[@]}" 2>"$scratch/why"; then fail "a second join was done"; fi
grep -q "2000001.txt line 11: a record of 2000011, outside the part's numbers 2000001 to 2000010" "$scratch/why" ||
  fail "second join, the reason given: $(cat "$scratch/why")"
[ "$before" = "$(snapshot "$dir")" ] || fail "a refused second join changed the files"

# The usage: on standard output for -h and --help, with standard error and
# status 2 for an option it does not know.
for option in -h --help -x --frob; do
  status=0
  "$join" "$option" >"$scratch/out" 2>"$scratch/err" || status=$?
  case $option in
    -h | --help) expected_status=0 stream=out ;;
    *) expected_status=2 stream=err ;;
  esac
  [ "$status" = "$expected_status" ] || fail "$option: status $status, not $expected_status"
  grep -q '^usage: cifsum-join-parts \[-k\] \[-C DIR\] FIRST \[FIRST_OF_PART\]\.\.\.$' "$scratch/$stream" ||
    fail "$option: no usage line on standard $stream"
  [ "$stream" = out ] || grep -q "^cifsum-join-parts: unknown option $option$" "$scratch/err" ||
    fail "$option: the option is not named: $(cat "$scratch/err")"
done

[ "$failures" = 0 ] || exit 1
echo "join-parts: $cases split runs equal their single runs; an unfinished part is refused;" \
  "$refusals cases of parts out of order or out of range; a second join refused; the usage"
