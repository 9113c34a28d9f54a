#!/usr/bin/env bash
# Joins the parts of a long run that were run separately (on several
# machines, say), each an ordinary run `cifsum -y FIRST COUNT` over a range
# of numbers, into the summary file and error log of one run of the whole
# range.
#
#   scripts/join-parts.sh [-k] [-C DIR] FIRST [FIRST_OF_PART]...
#
# FIRST is the first number of the whole run, which is also that of its
# first part; FIRST_OF_PART are the first numbers of the following parts, in
# number order. The parts' files (FIRST.txt and FIRST.err of each part) are
# read in DIR (default: the working directory); FIRST.txt and FIRST.err are
# replaced by the joined files. Every part keeps its records and messages;
# the closing lines of every part are dropped and the whole run's closing
# lines end the error log.
#
# Without -k a run ends at its first missing number: the part that reports
# one is the last part joined. With -k (the parts were run with -k too)
# every part is joined.
#
# Exit status: 0 joined, 1 a part's files are missing or incomplete (a part
# that did not finish has no closing lines), 2 bad arguments.
set -euo pipefail
keep_going=0
dir=.
usage() {
  echo "usage: scripts/join-parts.sh [-k] [-C DIR] FIRST [FIRST_OF_PART]..." >&2
  exit 2
}
while getopts kC: option; do
  case $option in
    k) keep_going=1 ;;
    C) dir=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
for first in "$@"; do
  [[ $first =~ ^[0-9]{7}$ ]] || { echo "join-parts: not a seven-digit number: $first" >&2; exit 2; }
done

crlf=$'\r'
# closing NUMBER: the two closing lines of the run named after NUMBER.
closing() { printf '\r\n >> KAV txt file %s.TXT  written.\r\n' "$1"; }

# The joined files are made beside the parts, then put in place.
joined_txt=$dir/.join-$1.txt.$$
joined_err=$dir/.join-$1.err.$$
trap 'rm -f "$joined_txt" "$joined_err"' EXIT
: >"$joined_txt"
: >"$joined_err"
for part in "$@"; do
  for suffix in txt err; do
    [ -f "$dir/$part.$suffix" ] || { echo "join-parts: no $dir/$part.$suffix" >&2; exit 1; }
  done
  log=$dir/$part.err
  ending=$(closing "$part" | wc -c)
  size=$(wc -c <"$log")
  if [ "$size" -lt "$ending" ] || ! cmp -s <(tail -c "$ending" "$log") <(closing "$part"); then
    echo "join-parts: $log has no closing lines: that part did not finish" >&2
    exit 1
  fi
  cat "$dir/$part.txt" >>"$joined_txt"
  head -c $((size - ending)) "$log" >>"$joined_err"
  if [ "$keep_going" = 0 ] &&
     head -c $((size - ending)) "$log" | tail -n 1 | grep -qE "^ CIF file .{7} does not exist$crlf\$"; then
    break  # the whole run would have ended here
  fi
done
closing "$1" >>"$joined_err"
mv -f "$joined_txt" "$dir/$1.txt"
mv -f "$joined_err" "$dir/$1.err"
