#!/usr/bin/env bash
# scripts/lint.sh where it cannot do its work fails and says why, never
# "clean" nor "findings": in a tree without C++ files, and where clang-format
# and clang-tidy are not installed. Without git, as from a source tarball,
# it lists the files git tracks, and no build, output or hidden folder's.
# Usage: lint_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A PATH with the commands the lint uses, but not git or the clang tools.
bin=$scratch/bin
mkdir "$bin"
for tool in bash dirname sed head grep find sort xargs nproc test; do
  ln -s "$(type -P "$tool")" "$bin/$tool"
done
# lint_in TREE: the tree's lint.sh with that PATH; its output in
# $scratch/out, its status in $status.
lint_in() {
  status=0
  PATH=$bin bash "$1/scripts/lint.sh" "$scratch/no-build" >"$scratch/out" 2>&1 || status=$?
}
# says_nothing_false WHAT: the output claims no result of a tool.
says_nothing_false() {
  ! grep -qE ': clean$|findings' "$scratch/out" || fail "$1: a tool's result claimed: $(cat "$scratch/out")"
}

# A tree without C++ files.
mkdir -p "$scratch/empty/scripts"
cp "$source_dir/scripts/lint.sh" "$scratch/empty/scripts/"
lint_in "$scratch/empty"
[ "$status" = 1 ] || fail "no files: status $status, not 1"
grep -q "^lint: no C++ files found in .*: nothing to check$" "$scratch/out" || fail "no files: $(cat "$scratch/out")"
says_nothing_false "no files"

# The tree's files, without .git, beside folders that are not the tree's own.
tree=$scratch/tree
mkdir "$tree"
listed_by_git=0
if command -v git >/dev/null 2>&1 && git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z | tar --null -T - -cf - 2>/dev/null) | tar -x -C "$tree"
  cpp_count=$(git -C "$source_dir" ls-files '*.cpp' '*.hpp' '*.h' '*.c' | wc -l)
  src_count=$(git -C "$source_dir" ls-files 'src/*.cpp' | wc -l)
  listed_by_git=1
else
  cp -r "$source_dir/scripts" "$source_dir/src" "$tree/"
fi
for decoy in build-check/normal/a.cpp out/b.cpp .cache/clangd/c.hpp my-build/CMakeFiles/CMakeCXXCompilerId.cpp; do
  mkdir -p "$(dirname "$tree/$decoy")"
  echo 'int decoy;' >"$tree/$decoy"
done
: >"$tree/my-build/CMakeCache.txt"
lint_in "$tree"
[ "$status" = 1 ] || fail "missing tools: status $status, not 1"
for tool in clang-format clang-tidy; do
  grep -q "^$tool: missing, so nothing was checked" "$scratch/out" || fail "$tool not named missing: $(cat "$scratch/out")"
done
says_nothing_false "missing tools"
if [ "$listed_by_git" = 1 ]; then
  grep -qF "=== lint: $cpp_count C++ files, $src_count of them in src/ (find" "$scratch/out" ||
    fail "without git, not the $cpp_count files ($src_count in src/) git tracks: $(head -n 1 "$scratch/out")"
else
  echo "the source is no git clone: the files listed without git are not compared with git's"
fi

[ "$failures" = 0 ] || exit 1
echo "lint: no files and missing tools fail, naming why; without git it lists the files git tracks"
