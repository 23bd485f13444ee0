#!/usr/bin/env bash
# The long fuzz runs: builds the libFuzzer programs (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each until it has made FUZZ_RUNS executions
# (default 10 million) or run FUZZ_SECONDS (default 900), FUZZ_JOBS programs at a time
# (default 2), building with FUZZ_BUILD_JOBS compile jobs (default 4). Inputs found go
# to build-fuzz/corpus/<target>, crashes to
# build-fuzz/crashes/<target>; the committed seeds in fuzz/corpus are only read.
#
#   bash scripts/fuzz.sh                 # every target: chunk png host_args
#   FUZZ_SECONDS=60 bash scripts/fuzz.sh png
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${FUZZ_RUNS:-10000000}
seconds=${FUZZ_SECONDS:-900}
parallel=${FUZZ_JOBS:-2}
build_jobs=${FUZZ_BUILD_JOBS:-4}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(chunk png host_args)

bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDROSKAVEL_SANITIZE=address,undefined -DDROSKAVEL_FUZZ=ON -DDROSKAVEL_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$build_jobs" --target "${targets[@]/#/fuzz_}"

run_one() { # target
  local t=$1 dir=build-fuzz
  mkdir -p "$dir/corpus/$t" "$dir/crashes/$t" "$dir/logs"
  local rc=0
  "$dir/fuzz/fuzz_$t" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/$t/" "$dir/corpus/$t" "fuzz/corpus/$t" >"$dir/logs/$t.log" 2>&1 || rc=$?
  local executed
  executed=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  if [ "$rc" -eq 0 ]; then
    echo "fuzz $t: $executed executions, no finding"
  else
    echo "fuzz $t: FAILED (exit $rc) after $executed executions; see $dir/logs/$t.log and $dir/crashes/$t/"
  fi
  return "$rc"
}

failed=0
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
