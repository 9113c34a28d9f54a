#!/usr/bin/env bash
# Joins the parts of a long run that were run separately (on several
# machines, say), each an ordinary run `cifsum -y FIRST COUNT` over a range
# of numbers, into the summary file and error log of one run of the whole
# range. Installed as cifsum-join-parts.
#
#   cifsum-join-parts [-k] [-C DIR] FIRST [FIRST_OF_PART]...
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
# Nothing is changed when a part is refused: its files are missing, it did
# not finish (no closing lines), or it holds a record or message of a number
# outside its range, from its first number up to the next part's. The last
# is what joining the same parts twice meets: the first part's files are by
# then the joined ones.
#
# Exit status: 0 joined, 1 a part refused or the parts out of number order,
# 2 bad arguments.
set -euo pipefail
me=cifsum-join-parts
keep_going=0
dir=.
usage_line="usage: $me [-k] [-C DIR] FIRST [FIRST_OF_PART]..."
help() {
  cat <<EOF
$usage_line
Joins the parts of a run made apart into the files of one run.
  FIRST          the first number of the whole run and of its first part
  FIRST_OF_PART  the first numbers of the other parts, in number order
  -k             the parts were run with -k: every part is joined
  -C DIR         the parts' files are in DIR
  -h, --help     this text
EOF
  exit 0
}
bad_arguments() {
  echo "$me: $1" >&2
  echo "$usage_line" >&2
  exit 2
}
refuse() {
  echo "$me: $1" >&2
  exit 1
}
# getopts reads "--help" as option "-" with the argument "help".
while getopts ':hkC:-:' option; do
  case $option in
    h) help ;;
    k) keep_going=1 ;;
    C) dir=$OPTARG ;;
    -) [ "$OPTARG" = help ] && help
       bad_arguments "unknown option --$OPTARG" ;;
    :) bad_arguments "option -$OPTARG needs a directory" ;;
    *) bad_arguments "unknown option -$OPTARG" ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || bad_arguments "no part named"
for first in "$@"; do
  [[ $first =~ ^[0-9]{7}$ ]] || bad_arguments "not a seven-digit number: $first"
done
parts=("$@")
for ((i = 1; i < ${#parts[@]}; i++)); do
  ((10#${parts[i - 1]} < 10#${parts[i]})) ||
    refuse "the parts are not in number order: ${parts[i - 1]} before ${parts[i]}"
done

crlf=$'\r'
# closing NUMBER: the two closing lines of the run named after NUMBER.
closing() { printf '\r\n >> KAV txt file %s.TXT  written.\r\n' "$1"; }

# numbers_within PART NEXT: the part's records (lines of PART.txt beginning
# with "NNNNNNN";) and numbered messages (PART.err's " Reading data from
# NNNNNNN.cif" and " CIF file NNNNNNN does not exist") are all of numbers
# from PART up to, not including, NEXT (none: no end). Else names the first
# one that is not. One awk pass per file.
numbers_within() {
  LC_ALL=C awk -v low="$((10#$1))" -v high="${2:+$((10#$2))}" '
    function check(number, what) {
      if (number + 0 < low || (high != "" && number + 0 >= high)) {
        printf "%s line %d: %s %s", FILENAME, FNR, what, number
        exit 1
      }
    }
    FILENAME ~ /\.txt$/ && /^"[0-9][0-9][0-9][0-9][0-9][0-9][0-9]";/ { check(substr($0, 2, 7), "a record of") }
    FILENAME ~ /\.err$/ && /^ Reading data from [0-9][0-9][0-9][0-9][0-9][0-9][0-9]\.cif\r?$/ {
      check(substr($0, 20, 7), "a message of")
    }
    FILENAME ~ /\.err$/ && /^ CIF file [0-9][0-9][0-9][0-9][0-9][0-9][0-9] does not exist\r?$/ {
      check(substr($0, 11, 7), "a message of")
    }
  ' "$dir/$1.txt" "$dir/$1.err"
}

# The joined files are made beside the parts, then put in place.
joined_txt=$dir/.join-$1.txt.$$
joined_err=$dir/.join-$1.err.$$
trap 'rm -f "$joined_txt" "$joined_err"' EXIT
: >"$joined_txt"
: >"$joined_err"
for ((i = 0; i < ${#parts[@]}; i++)); do
  part=${parts[i]} next=${parts[i + 1]:-}
  for suffix in txt err; do
    [ -f "$dir/$part.$suffix" ] || refuse "no $dir/$part.$suffix"
  done
  log=$dir/$part.err
  ending=$(closing "$part" | wc -c)
  size=$(wc -c <"$log")
  if [ "$size" -lt "$ending" ] || ! cmp -s <(tail -c "$ending" "$log") <(closing "$part"); then
    refuse "$log has no closing lines: that part did not finish"
  fi
  if ! outside=$(numbers_within "$part" "$next"); then
    range="$part on"
    [ -z "$next" ] || range="$part to $(printf '%07d' $((10#$next - 1)))"
    refuse "$outside, outside the part's numbers $range (joined already, or run past the next part's first number?)"
  fi
  cat "$dir/$part.txt" >>"$joined_txt"
  head -c $((size - ending)) "$log" >>"$joined_err"
  if [ "$keep_going" = 0 ] &&
    head -c $((size - ending)) "$log" | tail -n 1 | grep -qE "^ CIF file .{7} does not exist$crlf\$"; then
    break # the whole run would have ended here
  fi
done
closing "$1" >>"$joined_err"
mv -f "$joined_txt" "$dir/$1.txt"
mv -f "$joined_err" "$dir/$1.err"
