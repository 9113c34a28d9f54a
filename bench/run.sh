#!/usr/bin/env bash
# Throughput benchmark: cifsum against cat, against read_floor (every byte
# read, nothing parsed) and against read_floor --with-outputs (the same, plus
# the system calls cifsum makes for every CIF: fstat, the PDF's stat and the
# appends to both output files) over the same run of CIFs.
#
#   bench/run.sh [--core N|none] [--rounds K] [--cifsum-args "ARGS"] [COUNT]
#
# Builds a Release binary and read_floor, makes a run of COUNT CIFs (10000 by
# default; from the development corpus next to the repository when it is
# there, else from examples/), then times, in each of K rounds (5 by
# default), cifsum (console to /dev/null), `cat` of the same files to
# /dev/null, read_floor and read_floor --with-outputs, one after the other,
# pinned to core N (0 by default) with taskset. Prints the median and spread
# (min .. max) of each program's time, CIFs and MB per second, peak resident
# memory against its bound (the largest CIF, 8 bytes a line and a bit a byte
# of it, and 8 MiB: "within" or "over"), and the per-round ratios
# cifsum/cat, cifsum/floor, cat/floor and cifsum/floor+outputs with their
# medians and spreads. ARGS are put on cifsum's command line before the
# dialogue.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

usage() { sed -n 's/^#   \(bench\/.*\)/usage: \1/p' "$0" >&2; exit 2; }
core=0 rounds=5 cifsum_args="" count=10000
while [ $# -gt 0 ]; do
  case "$1" in
    --core) [ $# -ge 2 ] || usage; core=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --cifsum-args) [ $# -ge 2 ] || usage; cifsum_args=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) count=$1; shift ;;
  esac
done
bench_check_count "$count"
bench_check_rounds "$rounds"
bench_set_core "$core"
read -ra extra_args <<<"$cifsum_args"

bench_build_release
bench_build_floor

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
run=$work/run
bench_make_run "$count" "$run"
first=3000001

cd "$run"
shopt -s nullglob
cifs=([0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif)
bytes=$(cat "${cifs[@]}" | wc -c)
cat "${cifs[@]}" >/dev/null  # warm the page cache
floor_says=$("$read_floor" "$first" "$count")
[ "$floor_says" = "$count CIFs, $bytes bytes" ] ||
  { echo "read_floor saw '$floor_says', the run has $count CIFs of $bytes bytes" >&2; exit 1; }

run_cifsum() {
  rm -f "$first.txt" "$first.err"
  printf '%s\n%s\n' "$first" "$count" | "${pin[@]}" "$cifsum" "${extra_args[@]}" >/dev/null
}
run_cat() { "${pin[@]}" cat "${cifs[@]}" >/dev/null; }
run_floor() { "${pin[@]}" "$read_floor" "$first" "$count" >/dev/null; }
run_floor_out() { "${pin[@]}" "$read_floor" --with-outputs "$first" "$count" >/dev/null; }

cifsum_ns=() cat_ns=() floor_ns=() floor_out_ns=()
by_cat=() by_floor=() cat_by_floor=() by_floor_out=()
for ((i = 0; i < rounds; i++)); do
  t0=$(now_ns); run_cifsum; t1=$(now_ns); run_cat; t2=$(now_ns); run_floor; t3=$(now_ns)
  run_floor_out; t4=$(now_ns)
  cifsum_ns+=($((t1 - t0))) cat_ns+=($((t2 - t1))) floor_ns+=($((t3 - t2)))
  floor_out_ns+=($((t4 - t3)))
  by_cat+=("$(ratio $((t1 - t0)) $((t2 - t1)))")
  by_floor+=("$(ratio $((t1 - t0)) $((t3 - t2)))")
  cat_by_floor+=("$(ratio $((t2 - t1)) $((t3 - t2)))")
  by_floor_out+=("$(ratio $((t1 - t0)) $((t4 - t3)))")
done
rm -f read_floor.txt read_floor.err

peak_kb="n/a"
if [ -x /usr/bin/time ]; then
  rm -f "$first.txt" "$first.err"
  # Pinned as the timed runs are: on one core cifsum runs one job.
  peak_kb=$({ printf '%s\n%s\n' "$first" "$count" |
    "${pin[@]}" /usr/bin/time -f '%M' "$cifsum" "${extra_args[@]}" >/dev/null; } 2>&1 | tail -n 1)
fi
records=$(wc -l <"$first.txt")

# report_times NAME NS...: one line of median, spread and rates
report_times() {
  local name=$1 m
  shift
  m=$(median "$@")
  awk -v name="$name" -v ns="$m" -v n="$count" -v b="$bytes" -v spread="$(spread $(seconds "$@"))" 'BEGIN {
    s = ns / 1e9
    printf "%-14s median %.3f s (%s)  %.0f CIFs/s  %.1f MB/s\n", name ":", s, spread, n / s, b / s / 1e6 }'
}
ratios() { # NAME VALUE...
  local name=$1
  shift
  echo "ratio $name per round: $*"
  echo "  median $(median "$@")  (spread $(spread "$@"))"
}

echo "run: $count CIFs from $source_name, $bytes bytes, $records summary records; $rounds rounds, $pin_text"
[ ${#extra_args[@]} -eq 0 ] || echo "cifsum arguments: ${extra_args[*]}"
report_times cifsum "${cifsum_ns[@]}"
report_times cat "${cat_ns[@]}"
report_times floor "${floor_ns[@]}"
report_times floor+outputs "${floor_out_ns[@]}"
echo "memory of cifsum: $(bench_memory_bound "$peak_kb" "$run")"
ratios cifsum/cat "${by_cat[@]}"
ratios cifsum/floor "${by_floor[@]}"
ratios cat/floor "${cat_by_floor[@]}"
ratios cifsum/floor+outputs "${by_floor_out[@]}"
