#!/bin/sh
# Wall time and peak resident memory of cpcache beside a C program that only
# prints the same trace, measured in one run.
#
# usage: bench/measure.sh [BUILD_DIR] [RUNS]   (defaults: build/default 1000)
set -eu
build=${1:-build/default}
runs=${2:-1000}

for prog in "$build/cpcache" "$build/bench/print_only"; do
    [ -x "$prog" ] || { echo "measure: $prog is not built" >&2; exit 1; }
    rss=$(/usr/bin/time -f %M "$prog" 2>&1 >/dev/null)
    start=$(date +%s%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$prog" >/dev/null
        i=$((i + 1))
    done
    end=$(date +%s%N)
    per_run=$(( (end - start) / runs / 1000 ))
    printf '%-28s peak RSS %6s KiB   wall %5s us per run (%s runs)\n' \
        "$(basename "$prog")" "$rss" "$per_run" "$runs"
done
