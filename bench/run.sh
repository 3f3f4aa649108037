#!/bin/sh
# Runs every benchmark of a build directory at 1 and 8 threads, each figure
# the median of five runs (the machine may be shared: compare the ratios
# within one run, such as fft_ratio).
set -eu
build=${1:-build}
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  for t in 1 8; do
    OMP_NUM_THREADS=$t OMP_PROC_BIND=close "$exe" --benchmark_counters_tabular=true \
      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
  done
done
