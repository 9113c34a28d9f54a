#!/usr/bin/env bash
# Decompression: libdeflate (the tool's own path) against zlib and zcat,
# over the same run of CIFs gzipped, on one core.
#
#   bench/gunzip.sh [--core N|none] [--rounds K] [COUNT]
#
# Makes a run of COUNT CIFs (10000 by default; from the development corpus
# next to the repository when it is there, else from examples/), gzips each
# with `gzip -6` (gzip's default), then times, in each of K rounds (5 by
# default), pinned to core N (0 by default): gunzip_speed libdeflate (each
# file read whole and decompressed into memory through CifFileSource, as
# cifsum reads a .cif.gz), gunzip_speed zlib (the same with zlib's
# inflate), and `zcat` of the same files to /dev/null. Prints each one's
# median and spread, the rate in uncompressed MB per second, and the
# per-round ratios to zcat. Needs zlib1g-dev (for the comparison only).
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
for tool in gzip zcat; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 1; }
done
printf '#include <zlib.h>\nint main(){return zlibVersion()==0;}\n' |
  ${CXX:-g++} -x c++ - -o /dev/null -lz 2>/dev/null ||
  { echo "zlib is not installed: apt-get install zlib1g-dev (for this comparison only)" >&2; exit 1; }

. scripts/prerequisites.sh --no-tests
bench_compile gunzip_speed bench/gunzip_speed.cpp src/collect/cif_file_source.cpp \
  src/collect/gzip_stream.cpp src/collect/cif_names.cpp src/common/regular_file.cpp \
  -Isrc -ldeflate -lz
gunzip_speed=$(pwd)/build-release/bench/gunzip_speed

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-gunzip.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_make_run "$count" "$work/plain"
mkdir -p "$work/run"
cd "$work/plain"
shopt -s nullglob
for f in [0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif; do gzip -6 -c "$f" >"$work/run/$f.gz"; done
cd "$work/run"
gzs=(*.cif.gz)
bytes=$(cat "$work"/plain/*.cif | wc -c)
compressed=$(cat "${gzs[@]}" | wc -c)
cat "${gzs[@]}" >/dev/null  # warm the page cache
for way in libdeflate zlib; do
  says=$("$gunzip_speed" "$way" "${gzs[@]}")
  [ "$says" = "${#gzs[@]} files, $bytes bytes" ] ||
    { echo "gunzip_speed $way saw '$says', the run has ${#gzs[@]} files of $bytes bytes" >&2; exit 1; }
done
[ "$(zcat "${gzs[@]}" | wc -c)" = "$bytes" ] || { echo "zcat gives another size" >&2; exit 1; }

deflate_ns=() zlib_ns=() zcat_ns=() deflate_by=() zlib_by=()
for ((i = 0; i < rounds; i++)); do
  t0=$(now_ns); "${pin[@]}" "$gunzip_speed" libdeflate "${gzs[@]}" >/dev/null
  t1=$(now_ns); "${pin[@]}" "$gunzip_speed" zlib "${gzs[@]}" >/dev/null
  t2=$(now_ns); "${pin[@]}" zcat "${gzs[@]}" >/dev/null
  t3=$(now_ns)
  deflate_ns+=($((t1 - t0))) zlib_ns+=($((t2 - t1))) zcat_ns+=($((t3 - t2)))
  deflate_by+=("$(ratio $((t1 - t0)) $((t3 - t2)))")
  zlib_by+=("$(ratio $((t2 - t1)) $((t3 - t2)))")
done

report_times() { # NAME NS...
  local name=$1 m
  shift
  m=$(median "$@")
  awk -v name="$name" -v ns="$m" -v b="$bytes" -v spread="$(spread $(seconds "$@"))" 'BEGIN {
    s = ns / 1e9
    printf "%-11s median %.3f s (%s)  %.0f MB/s of CIF text\n", name ":", s, spread, b / s / 1e6 }'
}
ratios() { # NAME VALUE...
  local name=$1
  shift
  echo "ratio $name per round: $*"
  echo "  median $(median "$@")  (spread $(spread "$@"))"
}

echo "run: ${#gzs[@]} CIFs from $source_name gzipped (gzip -6), $compressed bytes, $bytes bytes of CIF text; $rounds rounds, $pin_text"
report_times libdeflate "${deflate_ns[@]}"
report_times zlib "${zlib_ns[@]}"
report_times zcat "${zcat_ns[@]}"
ratios libdeflate/zcat "${deflate_by[@]}"
ratios zlib/zcat "${zlib_by[@]}"
