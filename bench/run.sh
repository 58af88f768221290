#!/bin/sh
# Configures and builds build/bench, a release build optimized at link time
# with the benchmarks and without the tests, runs every benchmark and prints
# each of ours beside its alternative with the ratio of their median
# throughputs.
#
# Repetitions of all cases of a program run in random order, so that a slow
# spell of a shared machine falls on both sides of a ratio alike. Extra
# arguments go to each benchmark program. A program that fails, or
# crashes, stops the run, which names it and exits 1.
#
# usage: bench/run.sh [REPETITIONS] [benchmark options...]   (2 or more; default 10)
set -eu
cd "$(dirname "$0")/.."
reps=${1:-10}
[ $# -gt 0 ] && shift
# Google Benchmark reports a median only over two or more repetitions.
[ "$reps" -ge 2 ] 2>/dev/null || { echo "bench/run.sh: REPETITIONS must be 2 or more" >&2; exit 2; }
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
    -DBUILD_TESTING=OFF -DCPCACHE_BENCHMARKS=ON > /dev/null
cmake --build build/bench > /dev/null
[ -x build/bench/bench/bench_decode ] ||
    { echo "bench/run.sh: no benchmarks were built: Google Benchmark (Debian's libbenchmark-dev) is missing" >&2; exit 1; }
# Google Benchmark 1.8 and later want the minimum time with its unit and warn
# without one; 1.7 wants a plain number of seconds and refuses a unit.
min_time=0.2s
build/bench/bench/bench_decode --benchmark_min_time=$min_time --benchmark_list_tests \
    > /dev/null 2>&1 || min_time=0.2
# Each program's results, and its messages, go to files of their own in the
# build folder, where the next run replaces them.
out=build/bench/results
rm -rf "$out"
mkdir "$out"
for b in decode cache hash; do
    build/bench/bench/bench_$b --benchmark_repetitions="$reps" \
        --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time" \
        --benchmark_report_aggregates_only=true --benchmark_format=csv "$@" \
        > "$out/$b.csv" 2> "$out/$b.err" ||
        { status=$?; cat "$out/$b.err" >&2; echo "bench/run.sh: bench_$b failed (status $status)" >&2; exit 1; }
done
cat "$out/decode.csv" "$out/cache.csv" "$out/hash.csv" | awk -F, '
    # name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,...
    $1 ~ /_median"$/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
        median[name] = $7
    }
    END {
        printf "%-34s %12s   %-44s %12s   %s\n", "ours", "M/s", "alternative", "M/s", "ratio"
        n = split("decode_grapheme/ascii decode_grapheme/mixed insert_get_cache/european " \
                  "insert_get_cache/cjk search_hm/european_hits search_hm/european_misses " \
                  "search_hm/cjk_hits", order, " ")
        for (i = 1; i <= n; ++i) {
            ours = order[i]
            if (!(ours in median)) continue
            alt = ours
            sub(/^decode_grapheme/, "decode_mbrtoc32", alt)
            sub(/^insert_get_cache/, "insert_get_lru", alt)
            sub(/^search_hm/, "search_unordered_map", alt)
            if (!(alt in median)) continue
            printf "%-34s %12.1f   %-44s %12.1f   %.2fx\n", ours, median[ours] / 1e6, alt,
                median[alt] / 1e6, median[ours] / median[alt]
        }
    }'
