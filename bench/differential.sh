#!/usr/bin/env bash
# Differential comparison: two builds of cifsum over the same inputs, every
# output compared byte for byte.
#
#   bench/differential.sh [options] OLD_CIFSUM NEW_CIFSUM
#
#   --generated N   generated CIF-shaped documents (default 3000)
#   --mutations N   mutations of corpus CIFs (default 3000)
#   --seed S        seed of both (default 1); the same seed, the same inputs
#   --batch N       inputs per run (default 200)
#   --jobs N        runs side by side (default: the cores, at most 4)
#   --show N        differing inputs listed (default 10; all are in the file)
#   --keep N        differing inputs kept with their outputs (default 100)
#   --out DIR       where inputs and differences are kept (build-differential)
#
# Inputs: fuzz/seeds/cif_text/*, build-fuzz/corpus/cif_text/* when present,
# the CIFs of ../shared/corpus/run when present, and the generated and
# mutated CIFs of bench/variants (mutations of the corpus CIFs, else of
# examples/ and the seeds). They are numbered from 3000001 in batches, a
# .pdf beside some; each binary reads a batch in one run of the dialogue
# (so state carried from one CIF to the next is compared too), in its own
# copy of the directory, with the words of OLD_ARGS or NEW_ARGS (default
# none) as its arguments. Standard output, standard error, exit status and
# every file left in the directory must be the same. The inputs of a batch
# that differs are run again one by one to name them; each is listed in
# DIR/differences.tsv, and the first ones are kept under
# DIR/batches/bNNN/singles/NUMBER (input/, what each run wrote in old/ and
# new/, old.stdout, ...). DIR/batches/bNNN keeps the whole run's outputs
# too, and its inputs when no input differs on its own. DIR/inputs.tsv says
# where each input came from.
#
# Exit status 0 when nothing differs, 1 when something does, 2 on bad use.
set -euo pipefail

usage() { sed -n 's/^#   \(bench\/.*\)/usage: \1/p' "$0" >&2; exit 2; }
count_arg() { case "$2" in '' | *[!0-9]*) echo "$1 takes a number, not '$2'" >&2; exit 2 ;; esac; }
generated=3000 mutations=3000 seed=1 batch=200 show=10 keep=100 out="" jobs=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --generated | --mutations | --seed | --batch | --jobs | --show | --keep)
      [ $# -ge 2 ] || usage
      count_arg "$1" "$2"
      declare "${1#--}=$2"
      shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) args+=("$1"); shift ;;
  esac
done
[ ${#args[@]} -eq 2 ] || usage
[ "$batch" -ge 1 ] || { echo "--batch must be at least 1" >&2; exit 2; }
for binary in "${args[@]}"; do
  [ -f "$binary" ] && [ -x "$binary" ] || { echo "not an executable: $binary" >&2; exit 2; }
done
old=$(realpath "${args[0]}")
new=$(realpath "${args[1]}")
[ -z "$out" ] || out=$(realpath -m "$out")
export OLD_ARGS=${OLD_ARGS:-} NEW_ARGS=${NEW_ARGS:-}
if [ -z "$jobs" ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -le 4 ] || jobs=4
fi
[ "$jobs" -ge 1 ] || jobs=1

cd "$(dirname "$0")/.."
root=$(pwd)
. bench/lib.sh
bench_compile cif_variants bench/variants/*.cpp
variants=$root/build-release/bench/cif_variants
out=${out:-$root/build-differential}

# Only a directory this script made is emptied.
if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
  [ -f "$out/.differential" ] || { echo "$out is not empty and not from an earlier comparison" >&2; exit 2; }
  rm -rf "$out"
fi
mkdir -p "$out/inputs/generated" "$out/inputs/mutations" "$out/batches"
: >"$out/.differential"

# The inputs, in order: paths, where each came from, whether it gets a .pdf.
paths=() labels=() pdfs=()
add() { paths+=("$1") labels+=("$2") pdfs+=("$3"); }
n_seeds=0 n_fuzz=0 n_corpus=0
for f in fuzz/seeds/cif_text/*; do
  [ -f "$f" ] && add "$root/$f" "seeds/${f##*/}" $((n_seeds++ % 5 == 2))
done
if [ -d build-fuzz/corpus/cif_text ]; then
  for f in build-fuzz/corpus/cif_text/*; do
    [ -f "$f" ] && add "$root/$f" "fuzz-corpus/${f##*/}" $((n_fuzz++ % 5 == 2))
  done
fi
corpus=()
if [ -d ../shared/corpus/run ]; then
  for f in ../shared/corpus/run/[0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif; do
    [ -f "$f" ] || continue
    corpus+=("$(realpath "$f")")
    pdf=0
    [ -e "${f%.cif}.pdf" ] && pdf=1
    add "${corpus[-1]}" "corpus/${f##*/}" "$pdf"
    n_corpus=$((n_corpus + 1))
  done
fi
"$variants" generate "$seed" "$generated" "$out/inputs/generated" >"$out/inputs/generated.tsv"
i=0
while IFS=$'\t' read -r name what; do
  add "$out/inputs/generated/$name" "generated/$name ($what)" $((i++ % 5 == 2))
done <"$out/inputs/generated.tsv"
sources=("${corpus[@]}")
if [ ${#sources[@]} -eq 0 ]; then
  for f in examples/*.cif fuzz/seeds/cif_text/*; do [ -f "$f" ] && sources+=("$root/$f"); done
fi
"$variants" mutate "$seed" "$mutations" "$out/inputs/mutations" "${sources[@]}" >"$out/inputs/mutations.tsv"
i=0
while IFS=$'\t' read -r name what; do
  add "$out/inputs/mutations/$name" "mutations/$name ($what)" $((i++ % 5 == 2))
done <"$out/inputs/mutations.tsv"

# Batches: bNNN/input holds its inputs as 3000001.cif, 3000002.cif, ...
first=3000001
total=${#paths[@]}
batches=()
declare -A label_of
printf 'batch\tnumber\tinput\n' >"$out/inputs.tsv"
for ((i = 0; i < total; i++)); do
  b=$((i / batch)) k=$((i % batch))
  dir=$out/batches/$(printf 'b%03d' $((b + 1)))
  if [ "$k" = 0 ]; then
    mkdir -p "$dir/input"
    batches+=("$dir")
    left=$((total - i))
    echo "$first $((left < batch ? left : batch))" >"$dir/dialogue"
  fi
  number=$((first + k))
  cp "${paths[i]}" "$dir/input/$number.cif"
  [ "${pdfs[i]}" = 1 ] && : >"$dir/input/$number.pdf"
  printf '%s\t%s\t%s\n' "${dir##*/}" "$number" "${labels[i]}" >>"$out/inputs.tsv"
  label_of[${dir##*/}/$number]=${labels[i]}
done

# run_cases DIR...: each case in its own job; stops the script when one
# could not be run.
run_cases() {
  printf '%s\n' "$@" | xargs -d '\n' -n 1 -P "$jobs" "$root/bench/differential-case.sh" "$old" "$new" ||
    { echo "a case could not be run (above)" >&2; exit 2; }
}
run_cases "${batches[@]}"

differing_batches=() singles=()
for dir in "${batches[@]}"; do
  [ "$(cat "$dir/result")" = same ] && continue
  differing_batches+=("$dir")
  read -r _ count <"$dir/dialogue"
  for ((number = first; number < first + count; number++)); do
    single=$dir/singles/$number
    mkdir -p "$single/input"
    cp "$dir/input/$number.cif" "$single/input/"
    [ -e "$dir/input/$number.pdf" ] && : >"$single/input/$number.pdf"
    echo "$number 1" >"$single/dialogue"
    singles+=("$single")
  done
done
[ ${#singles[@]} -eq 0 ] || run_cases "${singles[@]}"

# The report.
printf 'number\tbatch\tdifference\tinput\tkept in\n' >"$out/differences.tsv"
differing_inputs=0 state_only=()
for dir in "${differing_batches[@]}"; do
  found=0
  for single in "$dir"/singles/*; do
    result=$(cat "$single/result")
    if [ "$result" = same ]; then
      rm -rf "$single"
      continue
    fi
    found=1
    differing_inputs=$((differing_inputs + 1))
    number=${single##*/}
    kept=$single
    if [ "$differing_inputs" -gt "$keep" ]; then
      rm -rf "$single"
      kept="(not kept)"
    fi
    printf '%s\t%s\t%s\t%s\t%s\n' "$number" "${dir##*/}" "$result" "${label_of[${dir##*/}/$number]}" "$kept" \
      >>"$out/differences.tsv"
  done
  if [ "$found" = 1 ]; then
    rm -rf "$dir/input"  # the differing inputs are kept one by one
  else
    state_only+=("${dir##*/}")
  fi
done
# A run that stopped early (status 1: a CIF it could not read) compared
# none of the inputs after that CIF.
stopped=()
for dir in "${batches[@]}"; do
  [ "$(cat "$dir/old.status" 2>/dev/null || cat "$dir/status")" = 0 ] || stopped+=("${dir##*/}")
done
# Inputs that are the same need no copy; the differing ones have theirs.
rm -rf "$out/inputs/generated" "$out/inputs/mutations"
for dir in "${batches[@]}"; do [ "$(cat "$dir/result")" = same ] && rm -rf "$dir"; done

echo "differential: old $old${OLD_ARGS:+ $OLD_ARGS}"
echo "              new $new${NEW_ARGS:+ $NEW_ARGS}"
echo "inputs: $total ($n_seeds seeds, $n_fuzz from the fuzz corpus, $n_corpus corpus CIFs, $generated generated," \
  "$mutations mutations, seed $seed) in ${#batches[@]} batches of up to $batch, $jobs jobs"
echo "batches that differ: ${#differing_batches[@]} of ${#batches[@]}"
echo "inputs that differ on their own: $differing_inputs"
if [ "$differing_inputs" -gt 0 ]; then
  awk -F'\t' -v root="$root/" -v show="$show" 'NR > 1 && NR <= show + 1 {
    sub(root, "", $5); printf "  %s %s  %s  %s\n    %s\n", $2, $1, $3, $4, $5 }' "$out/differences.tsv"
  [ "$differing_inputs" -le "$show" ] || echo "  ... all $differing_inputs in $out/differences.tsv"
fi
if [ ${#state_only[@]} -gt 0 ]; then
  echo "batches that differ only when read in one run (state carried between CIFs): ${state_only[*]}"
fi
[ ${#stopped[@]} -eq 0 ] ||
  echo "batches where the old build did not end with status 0 (later inputs not compared): ${stopped[*]}"
differences=$((differing_inputs + ${#state_only[@]}))
echo "differences: $differences"
[ "$differences" -eq 0 ]
