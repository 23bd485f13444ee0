#!/usr/bin/env bash
# Installs what is missing, checks the sources' formatting, builds everything with
# warnings as errors and runs every test: once in a release build, once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then every test program that starts threads (label "threads") under ThreadSanitizer,
# and each fuzzer briefly (the seed corpora also run as ordinary tests in both builds).
# JOBS sets how many compilers and tests run at once (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=${JOBS:-$(nproc)}

echo "== formatting"
bash scripts/format.sh --check

build() { # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DDROSKAVEL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

check() { # build-dir, extra ctest arguments...
  local dir=$1
  shift
  ctest --test-dir "$dir" -j "$jobs" --no-tests=error --output-on-failure "$@"
}

echo "== release build"
build build -DCMAKE_BUILD_TYPE=Release
check build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROSKAVEL_SANITIZE=address,undefined -DDROSKAVEL_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 check build-asan

echo "== ThreadSanitizer build: every test program that starts threads"
build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROSKAVEL_SANITIZE=thread -DDROSKAVEL_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 check build-tsan -L threads

echo "== fuzzers, 20 s each (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
FUZZ_SECONDS=20 DROSKAVEL_WERROR=ON JOBS=$jobs bash scripts/fuzz.sh
