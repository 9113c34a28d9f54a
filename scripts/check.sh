#!/usr/bin/env bash
# Builds the tool and runs every test twice: a normal build, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer; holds the code to its
# format and checks (scripts/lint.sh) in between. Exits non-zero on any
# warning, lint finding, build failure or test failure.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/prerequisites.sh

run_variant() { # name, extra cmake arguments...
  local name=$1
  shift
  local dir=build-check/$name
  echo "=== $name build ==="
  cmake -S . -B "$dir" -G "$cifsum_generator" -DCIFSUM_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$cifsum_jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$cifsum_jobs"
}

run_variant normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
scripts/lint.sh build-check/normal
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_variant sanitize -DCMAKE_BUILD_TYPE=Debug -DCIFSUM_SANITIZE=ON
echo "All tests passed in both builds."
