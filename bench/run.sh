#!/bin/sh
# Builds the release preset and runs every benchmark, each case five times,
# printing the medians. Extra arguments go to each benchmark program.
#
# usage: bench/run.sh [--benchmark_filter=...]
set -eu
cd "$(dirname "$0")/.."
cmake --workflow --preset test > /dev/null
for b in decode cache hash; do
    build/default/bench/bench_$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_display_aggregates_only=true "$@" 2>&1 | grep -E '^(Benchmark|-|.*_median)'
done
