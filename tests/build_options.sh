#!/bin/sh
# Checks the build's switches that a packager or a maintainer turns: link-time
# optimization on by default in release builds and off on request; the
# fuzz targets refused by a compiler without libFuzzer; and a machine
# without GoogleTest or Google Benchmark, where the program still builds and
# runs, the benchmarks are left out and the tests fail with one line that
# says what to install.
#
# usage: build_options.sh SOURCE_DIR CMAKE GENERATOR MAKE_PROGRAM CC CXX CTEST
set -eu
. "$(dirname "$0")/build_copy.sh"
ctest=$1

configure lto || { cat "$work/lto.log"; fail "configure failed"; }
grep -q -e '-flto' "$work/lto/compile_commands.json" ||
    fail "a release build is not optimized at link time"
configure no-lto -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF ||
    { cat "$work/no-lto.log"; fail "configure without link-time optimization failed"; }
if grep -q -e '-flto' "$work/no-lto/compile_commands.json"; then
    fail "CMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF leaves -flto in the commands"
fi

if ! "$cxx" --version | grep -q clang; then
    if configure fuzz -DCPCACHE_FUZZ=ON; then
        fail "CPCACHE_FUZZ=ON configured with a compiler without libFuzzer"
    fi
    grep -q "CPCACHE_FUZZ needs clang's libFuzzer" "$work/fuzz.log" ||
        { cat "$work/fuzz.log"; fail "no clear message for CPCACHE_FUZZ=ON"; }
fi

configure bare -DCPCACHE_TESTS=ON -DCPCACHE_BENCHMARKS=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON ||
    { cat "$work/bare.log"; fail "configure without GoogleTest and Google Benchmark failed"; }
grep -q "cpcache: benchmarks left out: .*libbenchmark-dev" "$work/bare.log" ||
    { cat "$work/bare.log"; fail "no status line for the missing Google Benchmark"; }
bounded build bare run
grep -q '^got 178$' "$work/bare.build.log" || fail "the run target did not print the trace"
if "$ctest" --test-dir "$work/bare" -R '^googletest$' --output-on-failure > "$work/bare.test.log" 2>&1; then
    fail "the tests pass without GoogleTest"
fi
grep -q "^cpcache: the unit tests need GoogleTest: install Debian's libgtest-dev, or configure with -DCPCACHE_TESTS=OFF$" \
    "$work/bare.test.log" || { cat "$work/bare.test.log"; fail "no clear line for the missing GoogleTest"; }
echo "build_options: ok"
