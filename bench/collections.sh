#!/usr/bin/env bash
# Runs over paths against the numbered run of the same CIFs, on one core:
# csv, jsonl and sqlite over a tree in the COD layout, the same tree gzipped
# against zcat, and the peak memory of a walk over a large tree.
#
#   bench/collections.sh [--core N|none] [--rounds K] [--walk-in DIR] [--walk-count W] [COUNT]
#
# Builds a Release binary, makes a run of COUNT CIFs (10000 by default; from
# the development corpus next to the repository when it is there, else from
# examples/) in one folder, lays the same files out as the COD mirror is
# (cif/3/00/00/3000001.cif, a hundred to a folder, hard links where the file
# system allows, else copies; each PDF beside its CIF), and gzips that tree
# (gzip -6, gzip's default) into a second one of .cif.gz files. Before any
# timing it checks that every run reads all COUNT CIFs and gives as many
# records as the numbered run, and that the gzipped tree gives the same CSV
# as the plain one but for the paths' .gz. Then it times, in each of K
# rounds (7 by default), pinned to core N (0 by default) with taskset, the
# order reversed every other round:
#   numbered  cifsum -y -j 1 FIRST COUNT in the flat folder, console to /dev/null
#   csv       cifsum -j 1 -o out.csv cif/
#   jsonl     cifsum -j 1 --format=jsonl -o out.jsonl cif/
#   sqlite    cifsum -j 1 --format=sqlite -o out.db cif/, a new database each round
#   gz        cifsum -j 1 -o out.csv cif/ over the gzipped tree
#   zcat      one zcat over all the .cif.gz files, listed beforehand, to /dev/null
#   find-zcat find cif -name '*.cif.gz' -print0 | xargs -0 zcat >/dev/null
#             (the walk counted, as the tool's is)
# Prints each one's median wall time with its spread (min .. max) and
# median processor time (user + system), then the per-round ratios
# csv/numbered, jsonl/numbered, sqlite/numbered, gz/zcat and gz/find-zcat,
# of wall time and of processor time, each with its median and spread, and
# the median wall ratio against its target (1.05, 1.10, 1.5, 1.0 and 1.0):
# "within" or "over". The peak resident memory of each path run follows.
#
# Last, it makes W empty CIFs (500000 by default) in the COD layout in a
# scratch folder under DIR (${TMPDIR:-/tmp} by default; /dev/shm is
# quicker), walks it with the tool (cifsum -j 1 -o /dev/null cif/, pinned)
# and prints the entries, the time and the peak resident memory from
# /usr/bin/time -v against 64 MB (62500 KiB): "within" or "over"; then the
# same W files in one folder, which has no target.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

usage() { sed -n 's/^#   \(bench\/.*\)/usage: \1/p' "$0" >&2; exit 2; }
core=0 rounds=7 count=10000 walk_in=${TMPDIR:-/tmp} walk_count=500000
while [ $# -gt 0 ]; do
  case "$1" in
    --core) [ $# -ge 2 ] || usage; core=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --walk-in) [ $# -ge 2 ] || usage; walk_in=$2; shift 2 ;;
    --walk-count) [ $# -ge 2 ] || usage; walk_count=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) count=$1; shift ;;
  esac
done
for n in "$count" "$walk_count"; do
  case "$n" in '' | *[!0-9]* | 0) echo "COUNT and --walk-count take a positive number, not '$n'" >&2; exit 2 ;; esac
done
bench_check_rounds "$rounds"
bench_set_core "$core"
if [ ! -d "$walk_in" ] || [ ! -w "$walk_in" ]; then
  echo "--walk-in: $walk_in is not a writable folder" >&2
  exit 2
fi
for tool in gzip zcat find xargs; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (Debian: time)" >&2; exit 1; }

bench_build_release
bench_compile walk_tree bench/walk_tree.cpp src/collect/tree_walk.cpp src/collect/cif_names.cpp -Isrc
walk_tree=$(pwd)/build-release/bench/walk_tree

work=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-collections.XXXXXX")
walk_work=""
trap 'rm -rf "$work" ${walk_work:+"$walk_work"}' EXIT
flat=$work/flat tree=$work/tree gz=$work/gz out=$work/out
first=3000001
bench_make_run "$count" "$flat"
mkdir -p "$out"

bench_make_tree "$flat" "$tree"
link_mode=$tree_files
bench_make_tree "$flat" "$gz" gzip
cd "$flat"
shopt -s nullglob
cifs=([0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif)
bytes=$(cat "${cifs[@]}" | wc -c)
cd "$gz"
gzs=(cif/*/*/*/*.cif.gz)
compressed=$(cat "${gzs[@]}" | wc -c)
folders=$(find "$tree/cif" -mindepth 3 -type d | wc -l)
cd "$work"

# The programs timed, each a function run in its own folder.
cifsum_numbered() {
  cd "$flat" && "${pin[@]}" "$cifsum" -y -j 1 "$first" "$count" >/dev/null 2>"$out/numbered.stderr"
}
cifsum_csv() { cd "$tree" && "${pin[@]}" "$cifsum" -j 1 -o "$out/out.csv" cif/ 2>"$out/csv.stderr"; }
cifsum_jsonl() {
  cd "$tree" && "${pin[@]}" "$cifsum" -j 1 --format=jsonl -o "$out/out.jsonl" cif/ 2>"$out/jsonl.stderr"
}
cifsum_sqlite() {
  cd "$tree" && "${pin[@]}" "$cifsum" -j 1 --format=sqlite -o "$out/out.db" cif/ 2>"$out/sqlite.stderr"
}
cifsum_gz() { cd "$gz" && "${pin[@]}" "$cifsum" -j 1 -o "$out/gz.csv" cif/ 2>"$out/gz.stderr"; }
run_zcat() { cd "$gz" && "${pin[@]}" zcat "${gzs[@]}" >/dev/null; }
run_find_zcat() {
  cd "$gz" && "${pin[@]}" sh -c "find cif -name '*.cif.gz' -print0 | xargs -0 zcat >/dev/null"
}
declare -A command_of=([numbered]=cifsum_numbered [csv]=cifsum_csv [jsonl]=cifsum_jsonl
  [sqlite]=cifsum_sqlite [gz]=cifsum_gz [zcat]=run_zcat [find-zcat]=run_find_zcat)
programs=(numbered csv jsonl sqlite gz zcat find-zcat)

# clean_outputs NAME: what the last run of NAME wrote removed, outside the
# timing: each run writes anew.
clean_outputs() {
  case "$1" in
    numbered) rm -f "$flat/$first.txt" "$flat/$first.err" ;;
    sqlite) rm -f "$out"/out.db "$out"/out.db-wal "$out"/out.db-shm ;;
  esac
}

# run_timed NAME: one run; sets $wall_ns and $cpu_ns (user + system of the
# run and its children, from the shell's time).
run_timed() {
  local t0 t1 TIMEFORMAT='%3U %3S'
  clean_outputs "$1"
  t0=$(now_ns)
  { time (${command_of[$1]}); } 2>"$work/cpu" ||
    { echo "$1 failed; see $out/$1.stderr" >&2; cat "$out/$1.stderr" >&2 2>/dev/null; exit 1; }
  t1=$(now_ns)
  wall_ns=$((t1 - t0))
  cpu_ns=$(awk '{ printf "%d", ($1 + $2) * 1e9 }' "$work/cpu")
}

# The checks: one run of each, its work compared with the numbered run's.
fail() { echo "check failed: $*" >&2; exit 1; }
end_line() { tail -n 1 "$out/$1.stderr"; }
for name in "${programs[@]}"; do run_timed "$name"; done  # also the page cache warmed
records=$(wc -l <"$flat/$first.txt")
case "$(end_line numbered)" in
  "cifsum: $count CIFs read, $records records, 0 missing"*) ;;
  *) fail "the numbered run says '$(end_line numbered)'" ;;
esac
for name in csv jsonl sqlite gz; do
  case "$(end_line "$name")" in
    "cifsum: $count CIFs read, $records records, "*" with messages, 0 not read"*) ;;
    *) fail "$name says '$(end_line "$name")', the numbered run $records records of $count CIFs" ;;
  esac
done
[ $(($(wc -l <"$out/out.csv") - 1)) = "$records" ] || fail "out.csv has not $records records"
[ "$(wc -l <"$out/out.jsonl")" = "$records" ] || fail "out.jsonl has not $records records"
if command -v sqlite3 >/dev/null 2>&1; then
  [ "$(sqlite3 "$out/out.db" 'SELECT count(*) FROM records')" = "$records" ] ||
    fail "out.db has not $records records"
  db_check="the database holds $records records"
else
  db_check="the database's records not counted (no sqlite3 shell)"
fi
# The paths are the first field and hold no comma: .cif.gz back to .cif.
sed 's/^\([^,]*\.cif\)\.gz,/\1,/' "$out/gz.csv" | cmp -s - "$out/out.csv" ||
  fail "the gzipped tree gives another CSV than the plain tree"
[ "$(cd "$gz" && zcat "${gzs[@]}" | wc -c)" = "$bytes" ] || fail "zcat gives another size"

declare -A wall cpu
for ((i = 0; i < rounds; i++)); do
  order=("${programs[@]}")
  if [ $((i % 2)) = 1 ]; then
    order=()
    for ((p = ${#programs[@]} - 1; p >= 0; p--)); do order+=("${programs[p]}"); done
  fi
  for name in "${order[@]}"; do
    run_timed "$name"
    wall[$name]+=" $wall_ns" cpu[$name]+=" $cpu_ns"
  done
done

# per_round A B TABLE: the ratio A/B of each round, from wall or cpu
per_round() {
  local -n table=$3
  local -a a b
  read -ra a <<<"${table[$1]}"
  read -ra b <<<"${table[$2]}"
  for ((i = 0; i < rounds; i++)); do ratio "${a[i]}" "${b[i]}"; echo; done
}
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "within" : "over") }'; }

echo "run: $count CIFs from $source_name, $bytes bytes, $records records; a tree of $folders folders ($link_mode)," \
  "gzipped $compressed bytes; $rounds rounds, $pin_text, the order reversed every other round"
echo "checked: every run read $count CIFs and gave $records records; $db_check;" \
  "the gzipped tree gives the plain tree's CSV"
for name in "${programs[@]}"; do
  read -ra w <<<"${wall[$name]}"
  read -ra c <<<"${cpu[$name]}"
  printf '%-10s wall median %s s (%s), processor median %s s\n' "$name:" \
    "$(seconds "$(median "${w[@]}")")" "$(spread "$(seconds "${w[@]}")")" "$(seconds "$(median "${c[@]}")")"
done
for pair in "csv numbered 1.05" "jsonl numbered 1.10" "sqlite numbered 1.5" "gz zcat 1.0" \
  "gz find-zcat 1.0"; do
  read -r a b target <<<"$pair"
  mapfile -t rw < <(per_round "$a" "$b" wall)
  mapfile -t rc < <(per_round "$a" "$b" cpu)
  m=$(median "${rw[@]}")
  echo "ratio $a/$b per round, wall: ${rw[*]}"
  echo "  median $m (spread $(spread "${rw[@]}")) against $target: $(verdict "$m" "$target")"
  echo "  processor time: ${rc[*]}; median $(median "${rc[@]}") (spread $(spread "${rc[@]}"))"
done

# peak_kb NAME: the peak resident memory of one run, from /usr/bin/time -v.
peak_kb() {
  clean_outputs "$1"
  local -a saved=("${pin[@]}")
  pin=("${saved[@]}" /usr/bin/time -v -o "$work/peak")
  (${command_of[$1]}) || { pin=("${saved[@]}"); echo "n/a"; return; }
  pin=("${saved[@]}")
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/peak"
}
line="peak resident memory:"
for name in numbered csv jsonl sqlite gz; do line+=" $name $(peak_kb "$name") KB,"; done
echo "${line%,}"

# The walk of a large tree, by the tool itself.
walk_work=$(mktemp -d "$walk_in/cifsum-collections-walk.XXXXXX")
limit_kb=62500  # 64 MB
for layout in tree flat; do
  top=$walk_work/$layout
  mkdir -p "$top"
  if [ "$layout" = tree ]; then
    "$walk_tree" make "$top" "$walk_count"
    where=cif
  else
    "$walk_tree" make "$top" "$walk_count" flat
    where=flat
  fi
  cd "$top"
  entries=$(find "$where" | wc -l)
  "${pin[@]}" "$cifsum" -j 1 -o /dev/null "$where" 2>/dev/null  # the folders into the cache
  t0=$(now_ns)
  "${pin[@]}" /usr/bin/time -v -o "$work/peak" "$cifsum" -j 1 -o /dev/null "$where" 2>"$work/walk.stderr" ||
    { cat "$work/walk.stderr" >&2; fail "the walk of $where failed"; }
  t1=$(now_ns)
  said=$(tail -n 1 "$work/walk.stderr")
  case "$said" in "cifsum: $walk_count CIFs read, "*", 0 not read"*) ;; *) fail "the walk says '$said'" ;; esac
  peak=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/peak")
  if [ "$layout" = tree ]; then
    against="against $limit_kb KB (64 MB): $(verdict "$peak" "$limit_kb")"
  else
    against="(no target)"
  fi
  echo "walk, $layout: $entries entries under $walk_in ($where/), $(seconds $((t1 - t0))) s," \
    "peak resident memory $peak KB $against"
  echo "  ${said#cifsum: }"
  cd "$work"
  rm -rf "$top"
done
