#!/usr/bin/env bash
# The walk of a large tree: peak resident memory, against the 64 MB it may
# take for a tree of 500000 entries.
#
#   bench/walk.sh [--in DIR] [COUNT]
#
# Makes COUNT empty CIFs (500000 by default) in a scratch folder under DIR
# (${TMPDIR:-/tmp} by default; a tmpfs such as /dev/shm is quicker), laid
# out as the COD mirror is: cif/1/00/00/1000000.cif, a hundred to a folder.
# Walks it with the tool's TreeWalk (walk_tree) and prints the CIFs found,
# whether they came in byte order, the time and the peak resident memory
# (from /usr/bin/time). Then the same with all COUNT files in one folder,
# the largest listing the walk can be asked to hold.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh

usage() { sed -n 's/^#   \(bench\/.*\)/usage: \1/p' "$0" >&2; exit 2; }
parent=${TMPDIR:-/tmp} count=500000
while [ $# -gt 0 ]; do
  case "$1" in
    --in) [ $# -ge 2 ] || usage; parent=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) count=$1; shift ;;
  esac
done
bench_check_count "$count"
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (Debian: time)" >&2; exit 1; }

. scripts/prerequisites.sh --no-tests
bench_compile walk_tree bench/walk_tree.cpp src/collect/tree_walk.cpp src/collect/cif_names.cpp -Isrc
walk_tree=$(pwd)/build-release/bench/walk_tree

work=$(mktemp -d "$parent/cifsum-walk.XXXXXX")
trap 'rm -rf "$work"' EXIT

for layout in tree flat; do
  top=$work/$layout
  mkdir -p "$top"
  if [ "$layout" = tree ]; then
    "$walk_tree" make "$top" "$count"
    where="$top/cif"
  else
    "$walk_tree" make "$top" "$count" flat
    where="$top/flat"
  fi
  entries=$(find "$where" | wc -l)
  "$walk_tree" walk "$where" >/dev/null  # the directories into the cache
  t0=$(now_ns)
  result=$(/usr/bin/time -f '%M' -o "$work/peak" "$walk_tree" walk "$where")
  t1=$(now_ns)
  echo "$layout: $entries entries under $where: $result; $(seconds $((t1 - t0))) s, peak resident memory $(cat "$work/peak") KB"
  rm -rf "$top"
done
