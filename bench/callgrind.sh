#!/usr/bin/env bash
# Instruction count of cifsum over the development corpus run under
# valgrind's callgrind: unlike times, the same binary and input give the
# same count on every run, so it shows small before/after changes.
#
#   bench/callgrind.sh [--paths] [--cifsum-args "ARGS"] [BINARY]
#
# ARGS are put on cifsum's command line before the dialogue (-w, say).
# With --paths the same CIFs are laid out as the COD mirror is
# (cif/3/00/00/3000001.cif, ...) and read as a run over paths,
# `cifsum ARGS cif/` (-j 1 -o out.csv, say), instead of through the
# dialogue.
# Without BINARY, builds a Release binary with debug information in
# build-callgrind. Runs it over the 678 CIFs of ../shared/corpus/run (when
# that is absent, over 678 CIFs made from examples/) and prints the total
# instructions (Ir), the instructions per CIF and per byte, and the first
# functions by inclusive count from callgrind_annotate. The callgrind output
# is kept as build-callgrind/callgrind.out for callgrind_annotate by hand.
set -euo pipefail
usage() { echo 'usage: bench/callgrind.sh [--paths] [--cifsum-args "ARGS"] [BINARY]' >&2; exit 2; }
cifsum_args="" paths=0
while [ $# -ge 1 ]; do
  case "$1" in
    --paths) paths=1; shift ;;
    --cifsum-args) [ $# -ge 2 ] || usage; cifsum_args=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
read -ra extra_args <<<"$cifsum_args"
[ $# -le 1 ] || usage
binary=""
if [ $# -eq 1 ]; then
  [ -f "$1" ] && [ -x "$1" ] || { echo "$1 is not an executable" >&2; exit 2; }
  binary=$(realpath "$1")  # before the cd below
fi
cd "$(dirname "$0")/.."
root=$(pwd)
. bench/lib.sh

for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "$tool is not installed (Debian: apt-get install valgrind)" >&2; exit 1; }
done

if [ -n "$binary" ]; then
  cifsum=$binary
else
  . scripts/prerequisites.sh --no-tests
  jobs=$cifsum_jobs
  [ "$jobs" -le 4 ] || jobs=4
  # Release code as bench/run.sh times it, with line tables for the annotation.
  cmake -S . -B build-callgrind -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS=-g -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-callgrind -j "$jobs" >/dev/null
  cifsum=$root/build-callgrind/src/driver/cifsum
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-callgrind.XXXXXX")
trap 'rm -rf "$work"' EXIT
count=678
bench_make_run "$count" "$work/run"
bytes=$(cat "$work/run"/*.cif | wc -c)

out=$work/callgrind.out
if [ "$paths" = 1 ]; then
  bench_make_tree "$work/run" "$work/tree"
  (cd "$work/tree" && valgrind --tool=callgrind --callgrind-out-file="$out" --log-file="$work/valgrind.log" \
    "$cifsum" "${extra_args[@]}" cif/ >/dev/null 2>"$work/stderr") ||
    { cat "$work/valgrind.log" "$work/stderr" >&2; echo "cifsum failed under valgrind" >&2; exit 1; }
  what="$(tail -n 1 "$work/stderr" | sed 's/^cifsum: //'), over a tree in the COD layout"
else
  (cd "$work/run" && printf '3000001\n%s\n' "$count" |
    valgrind --tool=callgrind --callgrind-out-file="$out" "$cifsum" "${extra_args[@]}" \
      >/dev/null 2>"$work/valgrind.log") ||
    { cat "$work/valgrind.log" >&2; echo "cifsum failed under valgrind" >&2; exit 1; }
  what="$(wc -l <"$work/run/3000001.txt") summary records"
fi
mkdir -p build-callgrind
cp "$out" build-callgrind/callgrind.out

total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out")
[ -n "$total" ] || total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")
[ -n "$total" ] || { echo "no total in the callgrind output" >&2; exit 1; }

echo "callgrind: $cifsum${cifsum_args:+ $cifsum_args}$([ "$paths" = 0 ] || echo " cif/")"
echo "run: $count CIFs from $source_name, $bytes bytes, $what"
awk -v ir="$total" -v n="$count" -v b="$bytes" 'BEGIN {
  printf "instructions (Ir): %d total, %.0f per CIF, %.1f per byte\n", ir, ir / n, ir / b }'
echo "top functions, inclusive:"
# The function lines follow the "file:function" heading; paths are
# shortened to the source tree and the binary's own name is left out, and
# so are the loader and the C library's start, which wrap everything.
# Run away from the source tree: callgrind_annotate shortens file names
# below its working directory, and then lists a function once per spelling.
(cd "$work" && callgrind_annotate --inclusive=yes --auto=no "$out" 2>/dev/null) |
  awk '/file:function/ { on = 1; getline; next } on && !NF { exit } on' |
  grep -v -e 'ld-linux' -e '(below main)' -e '__libc_start_main' |
  sed -e "s| \[$cifsum\]||" -e "s|$root/||g" -e 's|^\(.\{160\}\).*|\1...|' | head -n 15
