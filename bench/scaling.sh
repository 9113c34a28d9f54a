#!/usr/bin/env bash
# Scaling of cifsum: cost per CIF against the count (10000 and 40000 CIFs),
# and against the size of one CIF (500000 and 1000000 lines). Prints the
# median of five runs of each, with the spread.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/prerequisites.sh --no-tests
cmake -S . -B build-release -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "$cifsum_jobs" >/dev/null
cifsum=$root/build-release/src/driver/cifsum
work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT

pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c 0)
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo " .. " hi }'; }

# time_run DIR FIRST COUNT: seconds of one run, peak KB in $peak
time_run() {
  local dir=$1 first=$2 count=$3 t0 t1
  rm -f "$dir/$first.txt" "$dir/$first.err"
  t0=$(date +%s%N)
  (cd "$dir" && printf '%s\n%s\n' "$first" "$count" | "${pin[@]}" "$cifsum" >/dev/null)
  t1=$(date +%s%N)
  awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}
peak_of() { # DIR FIRST COUNT
  [ -x /usr/bin/time ] || { echo n/a; return; }
  rm -f "$1/$2.txt" "$1/$2.err"
  (cd "$1" && { printf '%s\n%s\n' "$2" "$3" | /usr/bin/time -f '%M' "$cifsum" >/dev/null; } 2>&1 | tail -n 1)
}

make_run() { # COUNT DIR
  if [ -x ../shared/corpus/make-scale-run.sh ]; then
    ../shared/corpus/make-scale-run.sh "$1" "$2" 3000001 >/dev/null
  else
    bench/make-run-from.sh examples "$1" "$2" 3000001
  fi
}

for count in 10000 40000; do
  dir=$work/run$count
  make_run "$count" "$dir"
  find "$dir" -name "*.cif" -exec cat {} + >/dev/null
  times=()
  for i in 1 2 3 4 5; do times+=("$(time_run "$dir" 3000001 "$count")"); done
  m=$(median "${times[@]}")
  echo "$count CIFs: median $m s ($(spread "${times[@]}")), $(awk -v s="$m" -v n="$count" 'BEGIN { printf "%.0f", n / s }') CIFs/s, peak $(peak_of "$dir" 3000001 "$count") KB"
  rm -rf "$dir"
done

for lines in 500000 1000000; do
  dir=$work/large$lines
  mkdir -p "$dir"
  bench/make-large-cif.sh "$lines" "$dir/1234567.cif"
  cat "$dir/1234567.cif" >/dev/null
  times=()
  for i in 1 2 3 4 5; do times+=("$(time_run "$dir" 1234567 1)"); done
  echo "one CIF of $lines lines ($(wc -c <"$dir/1234567.cif") bytes): median $(median "${times[@]}") s ($(spread "${times[@]}")), peak $(peak_of "$dir" 1234567 1) KB"
done
