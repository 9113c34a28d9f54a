# shellcheck shell=bash
# Sourced by the bench scripts, from the repository root: building the tool
# and the floor program, making runs, pinning to a core, medians.

# Builds cifsum with no tests into build-release; sets $cifsum.
bench_build_release() {
  . scripts/prerequisites.sh --no-tests
  local jobs=$cifsum_jobs
  [ "$jobs" -le 4 ] || jobs=4  # leave the other cores to whoever shares the machine
  cmake -S . -B build-release -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-release -j "$jobs" >/dev/null
  cifsum=$(pwd)/build-release/src/driver/cifsum
}

# bench_compile NAME SOURCE...: build-release/bench/NAME from the sources
# (and the headers beside them), when it is missing or older than they are.
bench_compile() {
  local binary=build-release/bench/$1 source stale=0
  shift
  mkdir -p build-release/bench
  [ -x "$binary" ] || stale=1
  for source in "$@" "$(dirname "$1")"/*.hpp; do
    [ ! -e "$source" ] || [ ! "$source" -nt "$binary" ] || stale=1
  done
  [ "$stale" = 0 ] || ${CXX:-g++} -std=c++20 -O2 -o "$binary" "$@"
}

# Compiles bench/read_floor.cpp; sets $read_floor.
bench_build_floor() {
  bench_compile read_floor bench/read_floor.cpp
  read_floor=$(pwd)/build-release/bench/read_floor
}

# bench_make_run COUNT DIR: COUNT CIFs numbered from 3000001 in DIR, from
# the development corpus beside the repository when it is there, else from
# examples/. Sets $source_name.
bench_make_run() {
  if [ -x ../shared/corpus/make-scale-run.sh ]; then
    source_name="../shared/corpus/run"
    ../shared/corpus/make-scale-run.sh "$1" "$2" 3000001 >/dev/null
  else
    source_name="examples/"
    bench/make-run-from.sh examples "$1" "$2" 3000001
  fi
}

# bench_make_tree FLAT TOP [gzip]: the CIFs of the numbered run in FLAT laid
# out under TOP as the COD mirror is, cif/D/DD/DD/NNNNNNN.cif from the first
# five digits of the number, each PDF beside its CIF; hard links where the
# file system allows, else copies (sets $tree_files to say which). With
# "gzip", each CIF is gzipped instead (gzip -6, gzip's default), as
# NNNNNNN.cif.gz.
bench_make_tree() {
  local flat=$1 top=$2 how=${3:-} f folder
  tree_files="hard links"
  (
    cd "$flat" || exit 1
    shopt -s nullglob
    for f in [0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif [0-9][0-9][0-9][0-9][0-9][0-9][0-9].pdf; do
      folder=$top/cif/${f:0:1}/${f:1:2}/${f:3:2}
      mkdir -p "$folder"
      if [ "$how" = gzip ] && [ "${f%.cif}" != "$f" ]; then
        gzip -6 -c "$f" >"$folder/$f.gz"
      else
        ln "$f" "$folder/$f" 2>/dev/null || cp "$f" "$folder/$f"
      fi
    done
  )
  # Linked or copied: the first CIF says which.
  local one
  one=$(find "$top/cif" -name '*.cif' -type f -print -quit)
  if [ -n "$one" ] && [ "$(stat -c %h "$one")" = 1 ]; then tree_files=copies; fi
}

# bench_set_core N|none: sets the command prefix $pin and $pin_text.
bench_set_core() {
  pin=()
  pin_text="not pinned"
  [ "$1" = none ] && return 0
  case "$1" in '' | *[!0-9]*) echo "--core takes a core number or 'none', not '$1'" >&2; exit 2 ;; esac
  if ! command -v taskset >/dev/null 2>&1; then
    echo "taskset is not installed: the timings are not pinned to a core" >&2
    return 0
  fi
  if ! taskset -c "$1" true 2>/dev/null; then
    echo "cannot pin to core $1 (cores here: $(taskset -cp $$ | sed 's/.*: //'))" >&2
    exit 2
  fi
  pin=(taskset -c "$1")
  pin_text="pinned to core $1"
}

bench_check_rounds() {
  case "$1" in '' | *[!0-9]* | 0) echo "--rounds takes a positive number, not '$1'" >&2; exit 2 ;; esac
}

bench_check_count() {
  case "$1" in '' | *[!0-9]* | 0) echo "COUNT must be a positive number, not '$1'" >&2; exit 2 ;; esac
}

now_ns() { date +%s%N; }
# ratio A B: A/B with three decimals
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo " .. " hi }'; }
# seconds NS...: nanoseconds as seconds with three decimals
seconds() { for ns in "$@"; do awk -v ns="$ns" 'BEGIN { printf "%.3f\n", ns / 1e9 }'; done; }

# bench_memory_bound PEAK_KB DIR: cifsum's peak resident memory against
# the bound it is held to: the largest CIF of DIR and its index (8 bytes a
# line and 1 bit a byte), and 8 MiB besides. Prints the figures and
# "within" or "over".
bench_memory_bound() {
  local peak=$1 dir=$2 largest size lines bound verdict
  largest=$(find -L "$dir" -maxdepth 1 -name '*.cif' -type f -printf '%s %p\n' |
    sort -n | tail -n 1 | cut -d' ' -f2-)
  [ -n "$largest" ] || { echo "peak $peak KB; no CIF in $dir"; return; }
  size=$(stat -L -c %s "$largest")
  lines=$(awk 'END { print NR }' "$largest")
  bound=$(((size + 8 * lines + (size + 7) / 8 + 8 * 1024 * 1024 + 1023) / 1024))
  case "$peak" in
    '' | *[!0-9]*) verdict="not measured" ;;
    *) if [ "$peak" -le "$bound" ]; then verdict=within; else verdict=over; fi ;;
  esac
  echo "peak $peak KB against the bound of $bound KB (largest CIF $size bytes, $lines lines; +8 bytes a line, +1 bit a byte, +8 MiB): $verdict"
}
