#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ and runs each for a bounded time.
#
#   fuzz/run.sh [--smoke | --time SECONDS] [--fork JOBS] [--max-len BYTES] [target...]
#
# Targets: cif_text (the whole per-CIF processing), formula (parse_formula),
# number (convert_number); all three when none is named. --smoke runs each
# for 30 seconds (the default), --time for SECONDS; the targets run side by
# side, --fork gives each JOBS worker processes, --max-len caps the size of
# cif_text inputs (65536 bytes by default). Exits non-zero when a target
# finds a crash, a hang (10 s per input), an input needing more than 2 GB or
# a broken invariant; the input is left in build-fuzz/findings/<target>/.
#
# Corpora grow in build-fuzz/corpus/ (outside the repository's tracked files);
# they start from fuzz/seeds/<target>/ and, when it is there, the development
# corpus ../shared/corpus/run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
fork=0
cif_max_len=65536
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --smoke) seconds=30 ;;
    --time) seconds=${2:?--time needs a number of seconds}; shift ;;
    --fork) fork=${2:?--fork needs a number of jobs}; shift ;;
    --max-len) cif_max_len=${2:?--max-len needs a number of bytes}; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    cif_text | formula | number) targets+=("$1") ;;
    fuzz_cif_text | fuzz_formula | fuzz_number) targets+=("${1#fuzz_}") ;;
    *) echo "fuzz/run.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=(cif_text formula number)

command -v clang++ >/dev/null 2>&1 || { echo "fuzz/run.sh: clang++ not found" >&2; exit 2; }
if ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer -x c++ - -o /dev/null >/dev/null 2>&1; then
  echo "fuzz/run.sh: clang++ cannot link libFuzzer; install it with: apt-get install libclang-rt-14-dev" >&2
  exit 2
fi
build=build-fuzz
generator="Unix Makefiles"
command -v ninja >/dev/null 2>&1 && generator=Ninja
cmake -S . -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCIFSUM_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/#/fuzz_}"

shared=../shared/corpus/run
# Formula and number seeds taken from the development corpus: the quoted
# formulas and the cell values as they stand in real files.
extract_shared_seeds() {
  local out=$build/seeds-shared
  [ -d "$shared" ] && [ ! -d "$out" ] || return 0
  mkdir -p "$out/formula" "$out/number"
  local n=0
  { grep -ah "^_chemical_formula_sum[[:space:]]*'" "$shared"/*.cif || true; } |
    sed "s/^[^']*'\([^']*\)'.*/\1/" | sort -u |
    while IFS= read -r value; do n=$((n + 1)); printf '%s' "$value" >"$out/formula/$n"; done
  { grep -ah '^_cell_\(length\|angle\)_[a-z]*[[:space:]]' "$shared"/*.cif || true; } |
    awk '{print $2}' | tr -d '\r' | sort -u |
    while IFS= read -r value; do n=$((n + 1)); printf '%s' "$value" >"$out/number/$n"; done
}
extract_shared_seeds

pids=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings" "$build/logs"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/")
  case $target in
    cif_text) options+=(-max_len="$cif_max_len" -dict=fuzz/cif.dict) ;;
    formula) options+=(-max_len=80) ;;
    number) options+=(-max_len=96) ;;
  esac
  [ "$fork" -gt 0 ] && options+=(-fork="$fork")
  seeds=(fuzz/seeds/$target)
  if [ "$target" = cif_text ]; then
    [ -d "$shared" ] && seeds+=("$shared")
  elif [ -d "$build/seeds-shared/$target" ]; then
    seeds+=("$build/seeds-shared/$target")
  fi
  echo "=== fuzz_$target for ${seconds}s (log: $build/logs/$target.log)"
  "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "${seeds[@]}" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    result=ok
  else
    result="FINDING (inputs in $build/findings/$target/)"
    status=1
  fi
  log=$build/logs/$target.log
  # The last coverage line and the execution count of the run.
  echo "--- fuzz_$target: $result"
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true
  grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "$log" || true
  if [ "$result" != ok ]; then
    grep -E -A 30 'ERROR: |invariant broken|==ERROR' "$log" | head -n 60 || tail -n 40 "$log"
  fi
done
exit $status
