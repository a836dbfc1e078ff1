#!/usr/bin/env bash
# Builds the benchmarks (the `bench` preset: Release, no sanitizers) and runs them, printing
# the figures. Extra arguments go to the benchmark program, for example
#   scripts/bench.sh --benchmark_filter=StressDay_Frame
#   scripts/bench.sh --benchmark_out=bench.json --benchmark_out_format=json
# QM_BENCH_ALLOC_TRACE=N prints a backtrace of the first N allocations made during the measured
# steps of BM_StressDay_Allocations (pipe standard error through c++filt for readable names).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench
cmake --build --preset bench -j "$(nproc)"
# The stress benchmarks run a fixed number of steps; the minimum time applies to the whole
# milestone run.
build/bench/bin/quillmark-bench --benchmark_min_time=2 "$@"
# Saving and loading the stored records.
build/bench/bin/quillmark-bench-storage "$@"
# A busy frame: the DrawList build and its submission to the software renderer, offscreen.
build/bench/bin/quillmark-bench-frame "$@"
# One frame of MAP_000 and of the stress scene by day, as the game builds them, at 1280x720 and
# 1920x1080: the DrawList build and its submission to the software renderer, offscreen.
build/bench/bin/quillmark-bench-map-frame "$@"
