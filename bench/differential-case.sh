#!/usr/bin/env bash
# differential-case.sh OLD NEW CASE: one case of bench/differential.sh.
#
# CASE/input holds numbered CIFs (and .pdf files), CASE/dialogue the first
# number and the count. Each binary runs once, with the dialogue on standard
# input and OLD_ARGS or NEW_ARGS on its command line, in its own copy of
# input/ (CASE/old, CASE/new); its standard output, standard error and exit
# status go to CASE/old.stdout ... CASE/new.status. Then everything is
# compared byte for byte: those three and every file the runs left in their
# directory (the summary file and the error log among them). CASE/result
# gets "same", or "differs:" and what differs. Of old/ and new/ only what
# the runs wrote or changed is kept, and nothing of a case that is the same
# but its input, result and CASE/status, the exit status of both. Exit
# status 0 either way; other statuses mean the case could not be run.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: differential-case.sh OLD NEW CASE" >&2; exit 2; }
old=$1 new=$2 case=$3
read -r first count <"$case/dialogue"
read -ra old_args <<<"${OLD_ARGS:-}"
read -ra new_args <<<"${NEW_ARGS:-}"
limit=${DIFFERENTIAL_TIMEOUT:-300}  # a build that hangs is a difference, not a stuck comparison

run() { # SIDE BINARY ARGS...
  local side=$1 binary=$2 status=0
  shift 2
  rm -rf "${case:?}/$side"
  cp -R "$case/input" "$case/$side"  # copies, not links: a run that writes a CIF harms only its own side
  (cd "$case/$side" && printf '%s\n%s\n' "$first" "$count" |
    timeout "$limit" "$binary" "$@" >"../$side.stdout" 2>"../$side.stderr") || status=$?
  echo "$status" >"$case/$side.status"
}
run old "$old" "${old_args[@]}"
run new "$new" "${new_args[@]}"

differs=()
for stream in stdout stderr status; do
  cmp -s "$case/old.$stream" "$case/new.$stream" || differs+=("$stream")
done
# One diff says whether the directories are the same; only when they are
# not is each file looked at, to name it.
if ! diff -r -q "$case/old" "$case/new" >/dev/null 2>&1; then
  old_files=$(cd "$case/old" && find . -type f | sort)
  new_files=$(cd "$case/new" && find . -type f | sort)
  [ "$old_files" = "$new_files" ] || differs+=("file list")
  while read -r file; do
    [ -n "$file" ] && [ -f "$case/new/$file" ] || continue
    cmp -s "$case/old/$file" "$case/new/$file" || differs+=("${file#./}")
  done <<<"$old_files"
fi

if [ ${#differs[@]} -gt 0 ]; then
  # What the runs left as it was is in input/ already.
  for side in old new; do
    (cd "$case/input" && find . -type f) | while read -r file; do
      ! cmp -s "$case/input/$file" "$case/$side/$file" || rm -f "$case/$side/$file"
    done
  done
fi

if [ ${#differs[@]} -eq 0 ]; then
  mv "$case/old.status" "$case/status"  # kept: a run that stopped early compared less
  rm -rf "${case:?}/old" "${case:?}/new" "$case"/old.* "$case"/new.*
  echo same >"$case/result"
else
  echo "differs: ${differs[*]}" >"$case/result"
fi
