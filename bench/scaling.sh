#!/usr/bin/env bash
# Scaling of cifsum: cost per CIF against the count (1000, 10000 and 40000
# CIFs), and against the size of one CIF (500000 and 1000000 lines), where
# `cat` of the same file is timed too, alternating with cifsum.
#
#   bench/scaling.sh [--core N|none] [--rounds K]
#
# K runs of each (5 by default), pinned to core N (0 by default) with
# taskset. Prints medians with their spread (min .. max), the cost per CIF,
# the per-round ratio cifsum/cat for the large CIFs, and cifsum's peak
# resident memory from /usr/bin/time -f %M.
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
for count in 1000 10000 40000; do
  dir=$work/run$count
  bench_make_run "$count" "$dir"
  find "$dir" -name "*.cif" -exec cat {} + >/dev/null  # warm the page cache
  ns=()
  for ((i = 0; i < rounds; i++)); do
    t0=$(now_ns); run_cifsum "$dir" 3000001 "$count"; t1=$(now_ns)
    ns+=($((t1 - t0)))
  done
  m=$(median "${ns[@]}")
  awk -v ns="$m" -v n="$count" -v spread="$(spread $(seconds "${ns[@]}"))" -v peak="$(peak_of "$dir" 3000001 "$count")" 'BEGIN {
    s = ns / 1e9
    printf "%d CIFs: median %.3f s (%s), %.0f CIFs/s, %.1f us per CIF, peak %s KB\n", n, s, spread, n / s, ns / n / 1e3, peak }'
  rm -rf "$dir"
done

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
  echo "one CIF of $lines lines ($(wc -c <"$dir/1234567.cif") bytes), peak $(peak_of "$dir" 1234567 1) KB:"
  echo "  cifsum median $(seconds "$(median "${cifsum_ns[@]}")") s ($(spread $(seconds "${cifsum_ns[@]}"))), cat median $(seconds "$(median "${cat_ns[@]}")") s ($(spread $(seconds "${cat_ns[@]}")))"
  echo "  ratio cifsum/cat per round: ${ratios[*]}; median $(median "${ratios[@]}") (spread $(spread "${ratios[@]}"))"
  rm -rf "$dir"
done
