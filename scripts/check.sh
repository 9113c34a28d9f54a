#!/usr/bin/env bash
# Builds the tool and runs every test twice: a normal build, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer; holds the code to its
# format and checks (scripts/lint.sh) in between; then runs the tests of the
# worker threads in a third build, with ThreadSanitizer. Exits non-zero on any
# warning, lint finding, build failure or test failure.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/prerequisites.sh

run_variant() { # name, ctest label or "", extra cmake arguments...
  local name=$1 label=$2
  shift 2
  local dir=build-check/$name
  echo "=== $name build ==="
  cmake -S . -B "$dir" -G "$cifsum_generator" -DCIFSUM_WERROR=ON "$@" >/dev/null
  if [ -n "$label" ]; then
    cmake --build "$dir" -j "$cifsum_jobs" --target cifsum cifsum_worker_tests
    ctest --test-dir "$dir" --output-on-failure -j "$cifsum_jobs" -L "$label"
  else
    cmake --build "$dir" -j "$cifsum_jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$cifsum_jobs"
  fi
  skipped+=$(scripts/skipped-tests.sh "$dir" | sed "s/^/[$name] /")$'\n'
}
skipped=""

run_variant normal "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
scripts/lint.sh build-check/normal
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_variant sanitize "" -DCMAKE_BUILD_TYPE=Debug -DCIFSUM_SANITIZE=ON
# The worker threads under ThreadSanitizer: only the tests labelled so.
TSAN_OPTIONS=halt_on_error=1 run_variant threads workers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCIFSUM_TSAN=ON
if [ -n "${skipped//$'\n'/}" ]; then
  echo "Tests skipped, and why:"
  printf '%s' "$skipped" | sed '/^$/d'
fi
echo "All tests passed in the three builds."
