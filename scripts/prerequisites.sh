# Sourced by the other scripts: makes sure cmake, a C++20 compiler, make or
# ninja and libsqlite3-dev are there, and for the tests GoogleTest,
# clang-format and clang-tidy. As root it installs what is missing with apt-get;
# otherwise it says exactly what to install and stops.
# Usage: . scripts/prerequisites.sh [--no-tests]

cifsum_missing=()
command -v cmake >/dev/null 2>&1 || cifsum_missing+=(cmake)
command -v g++ >/dev/null 2>&1 || cifsum_missing+=(g++)
# The sqlite output format is written through the system's libsqlite3.
if ! printf '#include <sqlite3.h>\nint main(){return sqlite3_libversion_number()>0?0:1;}\n' |
    ${CXX:-g++} -x c++ - -o /dev/null -lsqlite3 >/dev/null 2>&1; then
  cifsum_missing+=(libsqlite3-dev)
fi
if [ "${1:-}" != "--no-tests" ]; then
  if ! printf '#include <gtest/gtest.h>\nint main(){}\n' |
      ${CXX:-g++} -std=c++20 -x c++ - -o /dev/null -lgtest -pthread >/dev/null 2>&1; then
    cifsum_missing+=(libgtest-dev)
  fi
  # scripts/lint.sh holds the code to the project's format and checks.
  command -v clang-format >/dev/null 2>&1 || cifsum_missing+=(clang-format)
  command -v clang-tidy >/dev/null 2>&1 || cifsum_missing+=(clang-tidy)
fi
# Ninja is optional: make is used without it.
command -v ninja >/dev/null 2>&1 || command -v make >/dev/null 2>&1 || cifsum_missing+=(make)

if [ ${#cifsum_missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing ${cifsum_missing[*]} with apt-get ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${cifsum_missing[@]}" ninja-build >&2 || {
        echo "apt-get could not install: ${cifsum_missing[*]}" >&2
        exit 1
      }
  else
    echo "Missing: ${cifsum_missing[*]}" >&2
    echo "Install them with:  sudo apt-get install ${cifsum_missing[*]} ninja-build" >&2
    exit 1
  fi
fi

if command -v ninja >/dev/null 2>&1; then
  cifsum_generator=Ninja
else
  cifsum_generator="Unix Makefiles"
fi
cifsum_jobs=$(nproc 2>/dev/null || echo 2)
