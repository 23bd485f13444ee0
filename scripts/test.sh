#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every
# test: once in a release build, once under AddressSanitizer and UndefinedBehaviorSanitizer; then the concurrency
# tests under ThreadSanitizer, and each fuzzer briefly (the seed corpora also run as
# ordinary tests in both builds).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

run_suite() { # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DDROSKAVEL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

echo "== release build"
run_suite build -DCMAKE_BUILD_TYPE=Release

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROSKAVEL_SANITIZE=address,undefined -DDROSKAVEL_BENCH=OFF

echo "== ThreadSanitizer build: the concurrency tests"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROSKAVEL_SANITIZE=thread -DDROSKAVEL_BENCH=OFF \
  -DDROSKAVEL_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target reliability_tests bundle_tests droskavel_bundle
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -R '^Concurrency\.' --no-tests=error --output-on-failure

echo "== fuzzers, 20 s each (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
FUZZ_SECONDS=20 DROSKAVEL_WERROR=ON bash scripts/fuzz.sh
