#!/usr/bin/env bash
# The code against the project's own rules: clang-format (.clang-format)
# over every C++ file of the tree, and clang-tidy (.clang-tidy) over src/,
# with the compile commands of the build directory given as $1. The files
# are those git tracks; without git, or in a tree that is not a clone (a
# source tarball), every such file outside the build and output folders.
#
# The rules are held with the clang tools of Debian 12 (version 14). Other
# versions format a few constructs differently and know other checks: their
# findings are printed, but only version 14's fail the script.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:?usage: scripts/lint.sh BUILD_DIR (with compile_commands.json)}
held_version=14
jobs=$(nproc 2>/dev/null || echo 2)

major_version() { "$1" --version | sed -n 's/.*version \([0-9][0-9]*\).*/\1/p' | head -n 1; }

# run_tool NAME COMMAND...: runs it; its failure counts only for version 14.
# A tool that is not installed fails the lint as missing: it found nothing.
run_tool() {
  local name=$1 version
  shift
  if ! command -v "$name" >/dev/null 2>&1; then
    echo "$name: missing, so nothing was checked (scripts/prerequisites.sh installs it)" >&2
    return 1
  fi
  version=$(major_version "$name")
  if "$@"; then
    echo "$name $version: clean"
  elif [ "$version" = "$held_version" ]; then
    echo "$name $version: the findings above must be fixed" >&2
    return 1
  else
    echo "$name $version: findings above not counted (the code is held to version $held_version)" >&2
  fi
}

# list_files PATTERN...: the tree's files whose paths match a PATTERN.
in_clone() { command -v git >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; }
list_files() {
  if in_clone; then
    git ls-files "$@"
  else
    # The folders .gitignore leaves out, hidden ones and any other build
    # folder (it holds a CMakeCache.txt) are not the tree's own.
    local names=() pattern
    for pattern in "$@"; do names+=(-o -path "./$pattern"); done
    find . -type d \( -name '.?*' -o -path './build*' -o -path ./out -o -exec test -e '{}/CMakeCache.txt' ';' \) -prune \
      -o -type f \( "${names[@]:1}" \) -print | sed 's|^\./||' | LC_ALL=C sort
  fi
}
mapfile -t cpp_files < <(list_files '*.cpp' '*.hpp' '*.h' '*.c')
mapfile -t src_files < <(list_files 'src/*.cpp')
if in_clone; then source="git ls-files"; else source="find: no git, or not a git clone"; fi
echo "=== lint: ${#cpp_files[@]} C++ files, ${#src_files[@]} of them in src/ ($source) ==="
if [ ${#cpp_files[@]} = 0 ] || [ ${#src_files[@]} = 0 ]; then
  echo "lint: no C++ files found in $(pwd -P): nothing to check" >&2
  exit 1
fi
status=0
run_tool clang-format clang-format --dry-run -Werror "${cpp_files[@]}" || status=1
# Every finding is an error (.clang-tidy: WarningsAsErrors), so clang-tidy's
# status says it all; only its count of the warnings it suppressed is dropped.
tidy() {
  printf '%s\n' "${src_files[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$build_dir" --quiet 2> >(grep -v -E '^[0-9]+ warnings? generated\.$' >&2)
}
run_tool clang-tidy tidy || status=1
exit $status
