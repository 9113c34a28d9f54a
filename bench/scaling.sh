#!/usr/bin/env bash
# Scaling of cifsum: cost per CIF against the count (1000, 10000 and 40000
# CIFs), and against the size of one CIF (500000 and 1000000 lines), where
# `cat` of the same file is timed too, alternating with cifsum.
#
#   bench/scaling.sh [--core N|none] [--rounds K]
#
# K rounds (5 by default), pinned to core N (0 by default) with taskset;
# in each round the three counts are timed in turn, and each large CIF
# alternates with `cat`. Prints medians with their spread (min .. max), the
# cost per CIF, the time of a run of one CIF (the start of the process), the
# per-round ratio of the cost per CIF at 1000 and 10000 CIFs to that at
# 40000 (the start taken out), the per-round ratio cifsum/cat for the large CIFs,
# and cifsum's peak resident memory from /usr/bin/time -f %M against its
# bound (the largest CIF, 8 bytes a line and a bit a byte of it, and 8 MiB:
# "within" or "over").
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

usage() { sed -n 's/^#   \(bench\/.*\)/usage: \1/p' "$0" >&2; exit 2; }
core=0 rounds=5
while [ $# -gt 0 ]; do
  case "$1" in
    --core) [ $# -ge 2 ] || usage; core=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    *) usage ;;
  esac
done
bench_check_rounds "$rounds"
bench_set_core "$core"
bench_build_release
work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run_cifsum DIR FIRST COUNT
run_cifsum() {
  rm -f "$1/$2.txt" "$1/$2.err"
  (cd "$1" && printf '%s\n%s\n' "$2" "$3" | "${pin[@]}" "$cifsum" >/dev/null)
}
peak_of() { # DIR FIRST COUNT
  [ -x /usr/bin/time ] || { echo n/a; return; }
  rm -f "$1/$2.txt" "$1/$2.err"
  # Pinned as the timed runs are: one core, so one job.
  (cd "$1" && { printf '%s\n%s\n' "$2" "$3" | "${pin[@]}" /usr/bin/time -f '%M' "$cifsum" >/dev/null; } 2>&1 | tail -n 1)
}

echo "$rounds rounds each, $pin_text"
# The three runs are timed in turn within each round, so that a slow moment
# of the machine weighs on all of them: the per-round ratio of the cost per
# CIF to that at 40000 CIFs is the figure that says whether it is flat.
counts=(1000 10000 40000)
largest=${counts[-1]}
smaller=("${counts[@]:0:${#counts[@]}-1}")
declare -A ns
for count in "${counts[@]}"; do
  bench_make_run "$count" "$work/run$count"
  find "$work/run$count" -name "*.cif" -exec cat {} + >/dev/null  # warm the page cache
  ns[$count]=""
done
# A run of one CIF is the start of the process and little else: the cost per
# CIF of the ratios is taken without it.
declare -A by_largest this
start_ns=()
for ((i = 0; i < rounds; i++)); do
  t0=$(now_ns); run_cifsum "$work/run1000" 3000001 1; t1=$(now_ns)
  start=$((t1 - t0))
  start_ns+=("$start")
  for count in "${counts[@]}"; do
    t0=$(now_ns); run_cifsum "$work/run$count" 3000001 "$count"; t1=$(now_ns)
    this[$count]=$((t1 - t0))
    ns[$count]+="$((t1 - t0)) "
  done
  for count in "${smaller[@]}"; do
    by_largest[$count]+="$(ratio $(((this[$count] - start) * (largest - 1))) $(((this[$largest] - start) * (count - 1)))) "
  done
done
echo "a run of one CIF (the start of the process): median $(seconds "$(median "${start_ns[@]}")") s ($(spread $(seconds "${start_ns[@]}")))"
for count in "${counts[@]}"; do
  read -ra times <<<"${ns[$count]}"
  m=$(median "${times[@]}")
  awk -v ns="$m" -v n="$count" -v spread="$(spread $(seconds "${times[@]}"))" 'BEGIN {
    s = ns / 1e9
    printf "%d CIFs: median %.3f s (%s), %.0f CIFs/s, %.1f us per CIF\n", n, s, spread, n / s, ns / n / 1e3 }'
  echo "  memory: $(bench_memory_bound "$(peak_of "$work/run$count" 3000001 "$count")" "$work/run$count")"
done
for count in "${smaller[@]}"; do
  read -ra r <<<"${by_largest[$count]}"
  echo "cost per CIF at $count CIFs / at $largest (without the start), per round: ${r[*]}; median $(median "${r[@]}") (spread $(spread "${r[@]}"))"
done
rm -rf "$work"/run*

for lines in 500000 1000000; do
  dir=$work/large$lines
  mkdir -p "$dir"
  bench/make-large-cif.sh "$lines" "$dir/1234567.cif"
  cat "$dir/1234567.cif" >/dev/null
  cifsum_ns=() cat_ns=() ratios=()
  for ((i = 0; i < rounds; i++)); do
    t0=$(now_ns); run_cifsum "$dir" 1234567 1; t1=$(now_ns)
    "${pin[@]}" cat "$dir/1234567.cif" >/dev/null; t2=$(now_ns)
    cifsum_ns+=($((t1 - t0))) cat_ns+=($((t2 - t1)))
    ratios+=("$(ratio $((t1 - t0)) $((t2 - t1)))")
  done
  echo "one CIF of $lines lines ($(wc -c <"$dir/1234567.cif") bytes):"
  echo "  memory: $(bench_memory_bound "$(peak_of "$dir" 1234567 1)" "$dir")"
  echo "  cifsum median $(seconds "$(median "${cifsum_ns[@]}")") s ($(spread $(seconds "${cifsum_ns[@]}"))), cat median $(seconds "$(median "${cat_ns[@]}")") s ($(spread $(seconds "${cat_ns[@]}")))"
  echo "  ratio cifsum/cat per round: ${ratios[*]}; median $(median "${ratios[@]}") (spread $(spread "${ratios[@]}"))"
  rm -rf "$dir"
done
