#!/usr/bin/env bash
# build-at.sh REV DIR: builds cifsum as it was at git revision REV into DIR
# (Release, no tests) and prints the binary's path, for example to compare
# a change against the build before it with bench/differential.sh:
#
#   old=$(bench/build-at.sh HEAD~3 build-old)
#
# The sources come from `git archive`, so neither the working tree nor the
# repository's worktrees are touched; they are removed after the build. DIR
# is started afresh each time; DIR/revision names the commit.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bench/build-at.sh REV DIR" >&2; exit 2; }
rev=$1 dir=$2
root=$(cd "$(dirname "$0")/.." && pwd)

commit=$(git -C "$root" rev-parse --verify --quiet "$rev^{commit}") ||
  { echo "build-at: no commit '$rev' in $root" >&2; exit 2; }
# Only a build directory is replaced, never a directory of anything else.
if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
  [ -f "$dir/CMakeCache.txt" ] || { echo "build-at: $dir is not empty and not a build directory" >&2; exit 2; }
  rm -rf "$dir"
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

src=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-build-at.XXXXXX")
trap 'rm -rf "$src"' EXIT
git -C "$root" archive "$commit" | tar -x -C "$src"

. "$root/scripts/prerequisites.sh" --no-tests
jobs=$cifsum_jobs
[ "$jobs" -le 4 ] || jobs=4
log=$dir/build.log
if ! { cmake -S "$src" -B "$dir" -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
       cmake --build "$dir" -j "$jobs"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "build-at: the build of $commit failed; the log is $log" >&2
  exit 1
fi
echo "$commit" >"$dir/revision"
binary=$(find "$dir" -type f -name cifsum -perm -u+x | head -n 1)
[ -n "$binary" ] || { echo "build-at: no cifsum binary in $dir" >&2; exit 1; }
echo "$binary"
