#!/usr/bin/env bash
# Throughput benchmark: cifsum against cat over the same run of CIFs.
#
#   bench/run.sh [COUNT]      (default 10000 CIFs)
#
# Builds a Release binary, makes a run of COUNT CIFs (from the development
# corpus next to the repository when it is there, else from examples/),
# then times cifsum (console to /dev/null) and `cat` of the same files to
# /dev/null, alternating, five times each, on one core. Prints CIFs per
# second, MB per second, peak resident memory and the median ratio of
# cifsum's time to cat's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
count=${1:-10000}
rounds=5
. scripts/prerequisites.sh --no-tests

cmake -S . -B build-release -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "$cifsum_jobs" >/dev/null
cifsum=$root/build-release/src/driver/cifsum

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
run=$work/run
if [ -x ../shared/corpus/make-scale-run.sh ]; then
  source_name="../shared/corpus/run"
  ../shared/corpus/make-scale-run.sh "$count" "$run" 3000001 >/dev/null
else
  source_name="examples/"
  bench/make-run-from.sh examples "$count" "$run" 3000001
fi
first=3000001

pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c 0)

cd "$run"
shopt -s nullglob
cifs=([0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif)
bytes=$(cat "${cifs[@]}" | wc -c)
cat "${cifs[@]}" >/dev/null  # warm the page cache

now() { date +%s%N; }
run_cifsum() {
  rm -f "$first.txt" "$first.err"
  printf '%s\n%s\n' "$first" "$count" | "${pin[@]}" "$cifsum" >/dev/null
}
run_cat() { "${pin[@]}" cat "${cifs[@]}" >/dev/null; }

cifsum_ns=()
cat_ns=()
ratios=()
for ((i = 0; i < rounds; i++)); do
  t0=$(now); run_cifsum; t1=$(now); run_cat; t2=$(now)
  cifsum_ns+=($((t1 - t0)))
  cat_ns+=($((t2 - t1)))
  ratios+=("$(awk -v a=$((t1 - t0)) -v b=$((t2 - t1)) 'BEGIN { printf "%.3f", a / b }')")
done

peak_kb="n/a"
if [ -x /usr/bin/time ]; then
  rm -f "$first.txt" "$first.err"
  peak_kb=$({ printf '%s\n%s\n' "$first" "$count" | /usr/bin/time -f '%M' "$cifsum" >/dev/null; } 2>&1 | tail -n 1)
fi
records=$(wc -l <"$first.txt")

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo " .. " hi }'; }
med_cifsum=$(median "${cifsum_ns[@]}")
med_cat=$(median "${cat_ns[@]}")

echo "run: $count CIFs from $source_name, $bytes bytes, $records summary records"
awk -v ns="$med_cifsum" -v n="$count" -v b="$bytes" 'BEGIN {
  s = ns / 1e9
  printf "cifsum: median %.3f s  %.0f CIFs/s  %.1f MB/s\n", s, n / s, b / s / 1e6 }'
awk -v ns="$med_cat" -v b="$bytes" 'BEGIN {
  s = ns / 1e9
  printf "cat:    median %.3f s  %.1f MB/s\n", s, b / s / 1e6 }'
echo "peak resident memory of cifsum: $peak_kb KB"
echo "ratio cifsum/cat per round: ${ratios[*]}"
echo "median ratio: $(median "${ratios[@]}")  (spread $(spread "${ratios[@]}"))"
