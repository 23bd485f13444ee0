#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints the side-by-side report: the convolution
# engine against zita-convolver, a plain FFTW overlap-save and a SIMD direct FIR; the
# whole plug-in through its bundle against gx_amp (guitarix-lv2); the chain's floor;
# the cost of Change; the memory of one instance.
#
#   bash bench/run.sh                              # peers not installed show as "—"
#   bash scripts/setup.sh --with bench/peers.txt   # installs the peers first
#
# Environment: BENCH_BUILD_DIR (default build-bench), BENCH_REPETITIONS (default 5; the
# report takes the median), BENCH_MIN_TIME (seconds per repetition, default 0.3),
# BENCH_CPU (the CPU every program is pinned to, default the last one; "none" to not pin).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${BENCH_BUILD_DIR:-build-bench}
repetitions=${BENCH_REPETITIONS:-5}
min_time=${BENCH_MIN_TIME:-0.3}

mkdir -p "$dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDROSKAVEL_BENCH=ON >"$dir/bench-configure.log" 2>&1 ||
  { cat "$dir/bench-configure.log"; exit 1; }
if ! grep -q 'bench_engine' "$dir/build.ninja"; then
  echo "bench: Google Benchmark not found (bash scripts/setup.sh installs it)" >&2
  exit 1
fi
cmake --build "$dir" -j 4 --target bench_engine bench_plugin >"$dir/bench-build.log" 2>&1 ||
  { tail -30 "$dir/bench-build.log"; exit 1; }

# One core for ours and the peers alike: the ratios then compare like with like.
pin=()
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
if [ "$cpu" != "none" ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
fi

echo "# Droskavel benchmark report"
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) CPUs," \
  "pinned: ${pin[*]:-no}, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Command: bash bench/run.sh (repetitions $repetitions, $min_time s each; full output in $dir/bench-*.out)"
flags=(--benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time")
for program in engine plugin; do
  "${pin[@]}" "$dir/bench/bench_$program" "${flags[@]}" >"$dir/bench-$program.out" 2>&1 ||
    { tail -30 "$dir/bench-$program.out"; exit 1; }
  # The tables follow Google Benchmark's own listing.
  sed -n '/^== /,$p' "$dir/bench-$program.out"
done
