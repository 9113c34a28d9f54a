#!/usr/bin/env bash
# Whether advice to back the line store's large blocks with huge pages
# (src/cif/growing_array.cpp) would pay on a first run: the one CIF of LINES
# lines from make-large-cif.sh read by the tool as it is, without the
# advice, and by a build with it (CIFSUM_HUGE_PAGE_ADVICE), in turn, each run after a pause in which the machine's free memory settles
# as it does between a user's runs, pinned to one core.
#
#   bench/huge-pages.sh [--core N|none] [--rounds K] [--pause S] [--lines L]
#
# K rounds (5 by default) of one run of each build, the order alternated
# from round to round; S seconds (20) of pause before every run; L lines
# (1000000). Wall time and peak resident memory come from /usr/bin/time -v
# (its wall time has centiseconds; the script's own clock around it gives
# milliseconds). Prints every run, then for each build the medians with
# their spread (min .. max), and the per-round ratio with/without.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

usage() { sed -n 's/^#   \(bench\/.*\)/usage: \1/p' "$0" >&2; exit 2; }
core=0 rounds=5 pause=20 lines=1000000
while [ $# -gt 0 ]; do
  case "$1" in
    --core) [ $# -ge 2 ] || usage; core=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --pause) [ $# -ge 2 ] || usage; pause=$2; shift 2 ;;
    --lines) [ $# -ge 2 ] || usage; lines=$2; shift 2 ;;
    *) usage ;;
  esac
done
bench_check_rounds "$rounds"
case "$pause" in '' | *[!0-9]*) echo "--pause takes whole seconds, not '$pause'" >&2; exit 2 ;; esac
case "$lines" in '' | *[!0-9]* | 0) echo "--lines takes a positive number, not '$lines'" >&2; exit 2 ;; esac
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (Debian: the package time)" >&2; exit 1; }
bench_set_core "$core"

bench_build_release
without=$cifsum
# The same tree with the advice, in a build directory of its own.
cmake -S . -B build-huge-pages -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS=-DCIFSUM_HUGE_PAGE_ADVICE >/dev/null
cmake --build build-huge-pages -j 4 >/dev/null
with=$(pwd)/build-huge-pages/src/driver/cifsum

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-huge-pages.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench/make-large-cif.sh "$lines" "$work/1234567.cif"
cat "$work/1234567.cif" >/dev/null  # in the page cache for every run

# one_run BINARY: sets $wall_ns, $time_s (as /usr/bin/time says) and $peak_kb.
one_run() {
  rm -f "$work/1234567.txt" "$work/1234567.err"
  sleep "$pause"
  local t0 t1
  t0=$(now_ns)
  (cd "$work" && "${pin[@]}" /usr/bin/time -v -o "$work/time.txt" "$1" -y 1234567 1 >/dev/null 2>/dev/null)
  t1=$(now_ns)
  wall_ns=$((t1 - t0))
  time_s=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0
    for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.2f", s }' "$work/time.txt")
  peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

echo "one CIF of $lines lines ($(wc -c <"$work/1234567.cif") bytes); $rounds rounds, a pause of $pause s before each run, $pin_text"
echo "transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo n/a); defrag: $(cat /sys/kernel/mm/transparent_hugepage/defrag 2>/dev/null || echo n/a)"
declare -A wall time peak
pair_ratios=()
for ((i = 0; i < rounds; i++)); do
  order=(with without)
  [ $((i % 2)) = 0 ] || order=(without with)
  declare -A this=()
  for variant in "${order[@]}"; do
    binary=$with
    [ "$variant" = with ] || binary=$without
    one_run "$binary"
    cp "$work/1234567.txt" "$work/summary-$variant"
    wall[$variant]+="$wall_ns " time[$variant]+="$time_s " peak[$variant]+="$peak_kb "
    this[$variant]=$wall_ns
    printf 'round %d, %-7s  %s s  (/usr/bin/time %s s)  peak %s KB\n' "$((i + 1))" "$variant" \
      "$(seconds "$wall_ns")" "$time_s" "$peak_kb"
  done
  cmp -s "$work/summary-with" "$work/summary-without" ||
    { echo "the two builds wrote different summary files" >&2; exit 1; }
  pair_ratios+=("$(ratio "${this[with]}" "${this[without]}")")
done
for variant in with without; do
  read -ra w <<<"${wall[$variant]}"
  read -ra t <<<"${time[$variant]}"
  read -ra p <<<"${peak[$variant]}"
  echo "$variant the advice: median $(seconds "$(median "${w[@]}")") s ($(spread $(seconds "${w[@]}")));" \
    "/usr/bin/time median $(median "${t[@]}") s ($(spread "${t[@]}")); peak median $(median "${p[@]}") KB ($(spread "${p[@]}"))"
done
echo "ratio with/without per round: ${pair_ratios[*]}; median $(median "${pair_ratios[@]}") (spread $(spread "${pair_ratios[@]}"))"
