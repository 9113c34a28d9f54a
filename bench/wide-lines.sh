#!/usr/bin/env bash
# What -w (wide lines) costs: cifsum with -w against cifsum without it over
# the same run of CIFs.
#
#   bench/wide-lines.sh [--core N|none] [--rounds K] [COUNT]
#
# Builds a Release binary, makes a run of COUNT CIFs (10000 by default; from
# the development corpus next to the repository when it is there, else from
# examples/), then times, in each of K rounds (5 by default), cifsum without
# and with -w (console to /dev/null), pinned to core N (0 by default) with
# taskset; which of the two goes first alternates from round to round.
# Prints the median and spread (min .. max) of each one's wall time and
# processor time (user + system, as the shell's `time` gives it: on a busy
# machine the steadier of the two), the per-round ratios -w/plain of both with their
# medians and spreads, the peak resident memory of each and
# the size of the run's largest CIF (the line store holds one CIF and its
# index at a time), and how many records, " Quoted string not closed"
# messages and lines cut at 2048 each run gives.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

usage() { sed -n 's/^#   \(bench\/.*\)/usage: \1/p' "$0" >&2; exit 2; }
core=0 rounds=5 count=10000
while [ $# -gt 0 ]; do
  case "$1" in
    --core) [ $# -ge 2 ] || usage; core=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) count=$1; shift ;;
  esac
done
bench_check_count "$count"
bench_check_rounds "$rounds"
bench_set_core "$core"

bench_build_release

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-wide.XXXXXX")
trap 'rm -rf "$work"' EXIT
run=$work/run
bench_make_run "$count" "$run"
first=3000001

cd "$run"
shopt -s nullglob
cifs=([0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif)
bytes=$(cat "${cifs[@]}" | wc -c)
largest=$(ls -lL "${cifs[@]}" | awk '$5 > m { m = $5 } END { print m + 0 }')
cat "${cifs[@]}" >/dev/null  # warm the page cache

# run_cifsum [-w]: one timed run; sets $wall_ns and $cpu_ns, and keeps its
# outputs in plain/ or wide/.
run_cifsum() {
  local out=plain t0 t1 TIMEFORMAT='%3U %3S'
  [ $# -eq 0 ] || out=wide
  rm -f "$first.txt" "$first.err"
  t0=$(now_ns)
  { time "${pin[@]}" "$cifsum" "$@" -y "$first" "$count" >/dev/null 2>"$work/stderr"; } 2>"$work/cpu"
  t1=$(now_ns)
  wall_ns=$((t1 - t0))
  cpu_ns=$(awk '{ printf "%d", ($1 + $2) * 1e9 }' "$work/cpu")
  mkdir -p "$out"
  mv "$first.txt" "$first.err" "$out/"
}

plain_ns=() wide_ns=() plain_cpu=() wide_cpu=() ratios=() cpu_ratios=()
for ((i = 0; i < rounds; i++)); do
  # Which goes first alternates.
  for way in $((i % 2)) $((1 - i % 2)); do
    if [ "$way" = 0 ]; then
      run_cifsum
      plain_ns+=("$wall_ns") plain_cpu+=("$cpu_ns")
    else
      run_cifsum -w
      wide_ns+=("$wall_ns") wide_cpu+=("$cpu_ns")
    fi
  done
  ratios+=("$(ratio "${wide_ns[i]}" "${plain_ns[i]}")")
  cpu_ratios+=("$(ratio "${wide_cpu[i]}" "${plain_cpu[i]}")")
done

# peak_kb [-w]: peak resident memory of one run pinned as the timed ones are.
peak_kb() {
  if [ ! -x /usr/bin/time ]; then echo "n/a"; return; fi
  rm -f "$first.txt" "$first.err"
  { "${pin[@]}" /usr/bin/time -f '%M' "$cifsum" "$@" -y "$first" "$count" >/dev/null; } 2>&1 |
    tail -n 1
  rm -f "$first.txt" "$first.err"
}
plain_kb=$(peak_kb)
wide_kb=$(peak_kb -w)

report_times() { # NAME NS...
  local name=$1 m
  shift
  m=$(median "$@")
  awk -v name="$name" -v ns="$m" -v n="$count" -v spread="$(spread $(seconds "$@"))" 'BEGIN {
    s = ns / 1e9
    printf "%-10s median %.3f s (%s)  %.0f CIFs/s\n", name ":", s, spread, n / s }'
}
# counts DIR: records, unclosed quotes and cut lines of the run kept in DIR
counts() {
  printf '%s records, %s "Quoted string not closed", %s lines cut at 2048' \
    "$(grep -c '^"' "$1/$first.txt" || true)" \
    "$(grep -c 'Quoted string not closed' "$1/$first.err" || true)" \
    "$(grep -c 'is longer than 2048 characters: cut' "$1/$first.err" || true)"
}

echo "run: $count CIFs from $source_name, $bytes bytes, largest CIF $largest bytes; $rounds rounds, $pin_text"
report_times plain "${plain_ns[@]}"
report_times "-w" "${wide_ns[@]}"
echo "ratio -w/plain per round: ${ratios[*]}"
echo "  median $(median "${ratios[@]}")  (spread $(spread "${ratios[@]}"))"
echo "processor time: plain median $(seconds "$(median "${plain_cpu[@]}")") s," \
  "-w $(seconds "$(median "${wide_cpu[@]}")") s"
echo "ratio -w/plain of processor time per round: ${cpu_ratios[*]}"
echo "  median $(median "${cpu_ratios[@]}")  (spread $(spread "${cpu_ratios[@]}"))"
echo "peak resident memory: plain $plain_kb KB, -w $wide_kb KB"
echo "plain: $(counts plain)"
echo "-w:    $(counts wide)"
