# Sourced by the other scripts: makes sure every tool they use is there.
# As root it installs what is missing with apt-get; otherwise it prints the
# exact command to type (with sudo where the machine has it, else su -c;
# with apt-get update, which a fresh machine's package lists need) and stops.
# Usage: . scripts/prerequisites.sh [--no-tests]

cifsum_for_tests=1
[ "${1:-}" = "--no-tests" ] && cifsum_for_tests=0
cifsum_missing=()

# need PACKAGE WHEN PROBE...: PACKAGE is missing when PROBE fails. WHEN is
# "build" (every script) or "tests" (scripts/check.sh and the tests it runs).
cifsum_need() {
  local package=$1 when=$2
  shift 2
  [ "$when" = tests ] && [ "$cifsum_for_tests" = 0 ] && return 0
  "$@" >/dev/null 2>&1 || cifsum_missing+=("$package")
}
cifsum_has() { # one of the COMMANDs is on the PATH
  local name
  for name in "$@"; do command -v "$name" && return 0; done
  return 1
}
cifsum_links() { # HEADER LIBRARY: a program including HEADER links with -lLIBRARY
  printf '#include <%s>\nint main() {}\n' "$1" |
    ${CXX:-g++} -std=c++20 -x c++ - -o /dev/null "-l$2" -pthread
}

# The packages, one a line. To add one, add a line here with its Debian
# package name, when it is needed, and a probe that fails without it: a
# command (cifsum_has), a header and library (cifsum_links), or any command;
# for a library the build links with, say:
#   cifsum_need zlib1g-dev build cifsum_links zlib.h z
cifsum_need cmake build cifsum_has cmake
cifsum_need g++ build cifsum_has g++
cifsum_need ninja-build build cifsum_has ninja make # make will do without Ninja
cifsum_need libdeflate-dev build cifsum_links libdeflate.h deflate # .cif.gz files
cifsum_need libsqlite3-dev build cifsum_links sqlite3.h sqlite3 # the sqlite table format
cifsum_need libgtest-dev tests cifsum_links gtest/gtest.h gtest
cifsum_need clang-format tests cifsum_has clang-format # scripts/lint.sh
cifsum_need clang-tidy tests cifsum_has clang-tidy
# The package test's Depends line: CPack runs dpkg-shlibdeps with file.
cifsum_need dpkg-dev tests cifsum_has dpkg-shlibdeps
cifsum_need file tests cifsum_has file

if [ ${#cifsum_missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing ${cifsum_missing[*]} with apt-get ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2 &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${cifsum_missing[@]}" >&2 || {
        echo "apt-get could not install: ${cifsum_missing[*]}" >&2
        exit 1
      }
  else
    echo "Missing: ${cifsum_missing[*]}" >&2
    if [ "$(id -u)" = 0 ]; then
      echo "Install these Debian packages, or what your system names them, and run this again." >&2
    elif command -v sudo >/dev/null 2>&1; then
      echo "Install them with:  sudo apt-get update && sudo apt-get install ${cifsum_missing[*]}" >&2
    else
      echo "Install them with:  su -c 'apt-get update && apt-get install ${cifsum_missing[*]}'" >&2
    fi
    exit 1
  fi
fi

if command -v ninja >/dev/null 2>&1; then
  cifsum_generator=Ninja
else
  cifsum_generator="Unix Makefiles"
fi
cifsum_jobs=$(nproc 2>/dev/null || echo 2)
