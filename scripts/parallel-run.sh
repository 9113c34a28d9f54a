#!/usr/bin/env bash
# Splits a long run of numbered CIFs over several cores: the range is cut
# into chunks, each chunk is one ordinary cifsum run with its own first
# number, in its own scratch directory (symbolic links to the CIFs and
# PDFs), several at a time with xargs -P. The chunks' summary files are
# then concatenated in number order, and so are their error logs without
# their closing lines, to give the FIRST.txt and FIRST.err that one single
# run would have written. As in a single run, the first missing number
# ends the range: the chunks after it are dropped.
#
# Usage: scripts/parallel-run.sh [-j JOBS] [-n CIFS_PER_CHUNK] [-f] FIRST COUNT
#   Run it in the directory that holds the CIFs; FIRST.txt and FIRST.err
#   are written there. -j: chunks run at once (default: the number of
#   cores); -n: CIFs per chunk (default: about four chunks per job);
#   -f: replace an existing FIRST.txt (without -f the script stops).
#   The tool is $CIFSUM, else cifsum on the PATH, else this repository's
#   build-release/src/driver/cifsum (scripts/run-examples.sh builds it).
# Needs bash, GNU coreutils (seq, ln, head, tail), awk and xargs.
set -euo pipefail

# One chunk, run by xargs: parallel-run.sh --chunk START COUNT
if [ "${1:-}" = --chunk ]; then
  start=$2 count=$3
  dir=$CIFSUM_WORK/$start
  mkdir "$dir"
  # A link to a CIF or PDF that is not there dangles, and reads as missing.
  seq "$start" $((start + count - 1)) |
    awk -v source="$CIFSUM_SOURCE" '{ print source "/" $0 ".cif"; print source "/" $0 ".pdf" }' |
    xargs -d '\n' ln -s -t "$dir" --
  if ! (cd "$dir" && printf '%s\n%s\n' "$start" "$count" | "$CIFSUM_TOOL" >console 2>errors); then
    echo "parallel-run: the chunk from $start failed: $(cat "$dir/errors")" >&2
    exit 255 # makes xargs stop starting chunks
  fi
  exit 0
fi

usage() {
  sed -n 's/^# \{0,1\}//; /^Usage:/,/^Needs/p' "$0" >&2
  exit 2
}

jobs=$(nproc 2>/dev/null || echo 2)
per_chunk=
force=false
while getopts j:n:f option; do
  case $option in
    j) jobs=$OPTARG ;;
    n) per_chunk=$OPTARG ;;
    f) force=true ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
first=$1 count=$2
for value in "$first" "$count" "$jobs" ${per_chunk:+"$per_chunk"}; do
  [[ "$value" =~ ^[1-9][0-9]*$ ]] || usage
done
if ! ((first > 1000000 && first < 9999999)); then
  echo "parallel-run: the first number must lie between 1000000 and 9999999 (both excluded)" >&2
  exit 2
fi
((count >= 1 && jobs >= 1)) || usage
if ((first + count - 1 > 9999999)); then
  echo "parallel-run: the range ends past 9999999; ask for at most $((9999999 - first + 1)) CIFs" >&2
  exit 2
fi
[ -n "$per_chunk" ] || per_chunk=$(((count + 4 * jobs - 1) / (4 * jobs)))
((per_chunk >= 1)) || usage

if [ -e "$first.txt" ] && ! $force; then
  echo "parallel-run: $first.txt exists; -f replaces it" >&2
  exit 1
fi

if [ -z "${CIFSUM:-}" ]; then
  CIFSUM=$(command -v cifsum || echo "$(cd "$(dirname "$0")/.." && pwd)/build-release/src/driver/cifsum")
fi
[ -x "$CIFSUM" ] || { echo "parallel-run: no cifsum at $CIFSUM (set CIFSUM)" >&2; exit 1; }
CIFSUM_TOOL=$(cd "$(dirname "$CIFSUM")" && pwd)/$(basename "$CIFSUM")
CIFSUM_SOURCE=$(pwd)
CIFSUM_WORK=$(mktemp -d)
trap 'rm -rf "$CIFSUM_WORK"' EXIT
export CIFSUM_TOOL CIFSUM_SOURCE CIFSUM_WORK

# The chunks, "START COUNT" one a line. 9999999 cannot be a first number,
# so a chunk that would start there is joined to the one before it.
starts=()
for ((start = first; start < first + count; start += per_chunk)); do
  size=$((first + count - start < per_chunk ? first + count - start : per_chunk))
  if ((start == 9999999)); then
    last=$((${#starts[@]} - 1))
    starts[last]="${starts[last]% *} $((${starts[last]#* } + 1))"
  else
    starts+=("$start $size")
  fi
done
printf '%s\n' "${starts[@]}" | xargs -P "$jobs" -n 2 "$0" --chunk ||
  { echo "parallel-run: stopped; $first.txt and $first.err are unchanged" >&2; exit 1; }

# Concatenate in order up to the chunk whose run met a missing CIF: the
# line before the closing pair of its error log says so.
: >"$CIFSUM_WORK/$first.txt.all"
: >"$CIFSUM_WORK/$first.err.all"
chunks=0
for entry in "${starts[@]}"; do
  start=${entry% *}
  dir=$CIFSUM_WORK/$start
  cat "$dir/$start.txt" >>"$CIFSUM_WORK/$first.txt.all"
  head -n -2 "$dir/$start.err" >>"$CIFSUM_WORK/$first.err.all"
  chunks=$((chunks + 1))
  if tail -n 3 "$dir/$start.err" | head -n 1 | grep -q '^ CIF file .* does not exist'; then break; fi
done
printf '\r\n >> KAV txt file %s.TXT  written.\r\n' "$first" >>"$CIFSUM_WORK/$first.err.all"
mv "$CIFSUM_WORK/$first.txt.all" "$first.txt"
mv "$CIFSUM_WORK/$first.err.all" "$first.err"
echo "parallel-run: $chunks of ${#starts[@]} chunks used; $first.txt ($(wc -l <"$first.txt") lines) and $first.err written"
