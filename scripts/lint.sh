#!/usr/bin/env bash
# The code against the project's own rules: clang-format (.clang-format)
# over every C++ file git tracks, and clang-tidy (.clang-tidy) over src/,
# with the compile commands of the build directory given as $1.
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
run_tool() {
  local name=$1 version
  shift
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

mapfile -t cpp_files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c')
mapfile -t src_files < <(git ls-files 'src/*.cpp')
echo "=== lint ==="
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
