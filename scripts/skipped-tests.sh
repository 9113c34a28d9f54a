#!/usr/bin/env bash
# Lists the tests the last ctest run in BUILD_DIR skipped, each with the
# reason it gave: the line after a GoogleTest "Skipped", or a test script's
# "skipped: ..." line.
#   scripts/skipped-tests.sh BUILD_DIR
set -euo pipefail
log=${1:?usage: scripts/skipped-tests.sh BUILD_DIR}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); reason = ""; next_is_reason = 0; next }
  next_is_reason { reason = $0; next_is_reason = 0; next }
  /: Skipped$/ { next_is_reason = 1; next }
  /^skipped: / { reason = substr($0, 10); skipped = 1; next }
  /^Test Pass Reason:$/ || /^Test Skipped/ || /SKIP_RETURN_CODE/ { skipped = 1 }
  /^Skip regular expression found in output/ || /^Skipped with return code/ { skipped = 1 }
  /" end time: / {
    if (skipped) printf "  skipped: %s%s\n", name, (reason == "" ? "" : " -- " reason)
    skipped = 0
  }
' "$log"
