#!/usr/bin/env bash
# Scaling over worker threads: one run of COUNT CIFs (default 40000) with
# -j 1, 2, 4, 8 and one job per core, alternated for ROUNDS rounds (default
# 5); prints for each the median time and its speed-up over -j 1 with the
# spread of the per-round ratios, and the peak memory of -j 4 over 10000 CIFs.
#
#   bench/jobs.sh [--count N] [--rounds K] [--cores LIST]
#
# --cores takes the cores to run on (taskset list, e.g. 2-9); each -j N is
# pinned to the first N of them, -j 1 to the first one. Default: the cores
# this shell may run on.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
count=40000 rounds=5 cores=
while [ $# -gt 0 ]; do
  case $1 in
    --count) count=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --cores) cores=$2; shift ;;
    *) echo "usage: bench/jobs.sh [--count N] [--rounds K] [--cores LIST]" >&2; exit 2 ;;
  esac
  shift
done
. scripts/prerequisites.sh --no-tests
cmake -S . -B build-release -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "$cifsum_jobs" >/dev/null
cifsum=$root/build-release/src/driver/cifsum

# The cores as a list of numbers.
expand() { tr ',' '\n' <<<"$1" | awk -F- 'NF == 2 { for (i = $1; i <= $2; i++) print i; next } { print }'; }
if [ -z "$cores" ]; then
  cores=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //') || cores=0-$(($(nproc) - 1))
fi
mapfile -t core_list < <(expand "$cores")
all=${#core_list[@]}
pin_for() { # JOBS: the first JOBS cores, comma-separated
  local n=$1
  [ "$n" -le "$all" ] || n=$all
  local IFS=,
  echo "${core_list[*]:0:$n}"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-jobs.XXXXXX")
trap 'rm -rf "$work"' EXIT
make_run() { # COUNT DIR
  if [ -x ../shared/corpus/make-scale-run.sh ]; then
    ../shared/corpus/make-scale-run.sh "$1" "$2" 3000001 >/dev/null
  else
    bench/make-run-from.sh examples "$1" "$2" 3000001
  fi
}
make_run "$count" "$work/run"
find "$work/run" -name '*.cif' -exec cat {} + >/dev/null  # warm the page cache

seconds() { # JOBS: one run's wall time
  local t0 t1
  t0=$(date +%s%N)
  (cd "$work/run" && taskset -c "$(pin_for "$1")" "$cifsum" -y -j "$1" 3000001 "$count" >/dev/null)
  t1=$(date +%s%N)
  awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo " .. " hi }'; }

job_counts=(1 2 4 8)
[[ " ${job_counts[*]} " == *" $all "* ]] || job_counts+=("$all")
declare -A times
for ((r = 0; r < rounds; r++)); do
  for j in "${job_counts[@]}"; do times[$j]+=" $(seconds "$j")"; done
done

echo "run: $count CIFs; cores $cores ($all); $rounds alternated rounds"
read -ra one <<<"${times[1]}"
for j in "${job_counts[@]}"; do
  read -ra t <<<"${times[$j]}"
  ratios=()
  for ((r = 0; r < rounds; r++)); do ratios+=("$(awk -v a="${one[r]}" -v b="${t[r]}" 'BEGIN { printf "%.3f", a / b }')"); done
  printf -- '-j %-3s on %-3s cores: median %s s, speed-up over -j 1: median %s (spread %s)\n' \
    "$j" "$(( j < all ? j : all ))" "$(median "${t[@]}")" "$(median "${ratios[@]}")" "$(spread "${ratios[@]}")"
done
if [ -x /usr/bin/time ]; then
  small=$work/small
  make_run 10000 "$small"
  peak=$({ cd "$small" && /usr/bin/time -f '%M' taskset -c "$(pin_for 4)" "$cifsum" -y -j 4 3000001 10000 >/dev/null; } 2>&1 | tail -n 1)
  echo "peak resident memory of -j 4 over 10000 CIFs: $peak KB"
fi
