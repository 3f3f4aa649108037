#!/bin/sh
# Runs every benchmark of a build directory at 1 and 8 threads.
set -eu
build=${1:-build}
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  for t in 1 8; do
    OMP_NUM_THREADS=$t OMP_PROC_BIND=close "$exe" --benchmark_counters_tabular=true
  done
done
