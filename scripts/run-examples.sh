#!/usr/bin/env bash
# Builds cifsum and runs it on the numbered CIFs in examples/, answering its
# two questions by piping: first number 1234567, count 4. The fourth number
# has no CIF, which ends the run. The run happens in out/examples/, so the
# repository stays clean; the summary file is shown at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/prerequisites.sh --no-tests

cmake -S . -B build-release -G "$cifsum_generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "$cifsum_jobs" >/dev/null

rm -rf out/examples
mkdir -p out/examples
cp examples/*.cif examples/*.pdf out/examples/
cd out/examples
printf '1234567\n4\n' | ../../build-release/src/driver/cifsum
echo
echo "=== out/examples/1234567.txt (the summary file) ==="
cat 1234567.txt
