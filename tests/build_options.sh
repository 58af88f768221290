#!/bin/sh
# Checks the build's switches that a packager or a maintainer turns: link-time
# optimization on by default in release builds and off on request; the
# fuzz targets refused by a compiler without libFuzzer; a 32-bit target
# refused with a reason; BUILD_TESTING=OFF leaving every test out; and a
# machine without GoogleTest or Google Benchmark, where the program still
# builds and runs, the benchmarks are left out and the tests fail with one
# line that says what to install.
#
# A toolchain that cannot optimize at link time is not a fault of the
# build: then configure must say so, and the test is skipped (status 77)
# once everything else has passed, with the reason.
#
# usage: build_options.sh SCRATCH_DIR SOURCE_DIR CMAKE GENERATOR MULTI_CONFIG MAKE_PROGRAM CC CXX
#            CTEST
set -eu
. "$(dirname "$0")/build_copy.sh"
ctest=$1

no_lto=""
configure lto || { cat "$work/lto.log"; fail "configure failed"; }
if ! grep -q -e '-flto' "$work/lto/compile_commands.json"; then
    no_lto=$(grep "cpcache: link-time optimization is off: " "$work/lto.log") ||
        fail "a release build is not optimized at link time, and configure does not say why"
fi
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

# Only where the compiler can build 32-bit programs at all.
echo "int main(void) { return 0; }" > "$work/m32-probe.c"
if "$cc" -m32 "$work/m32-probe.c" -o "$work/m32-probe" > /dev/null 2>&1; then
    if configure m32 -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32; then
        fail "a 32-bit target configured"
    fi
    grep -q "cpcache needs a 64-bit target" "$work/m32.log" ||
        { cat "$work/m32.log"; fail "no clear message for a 32-bit target"; }
fi

# What a packager's nocheck build passes: no test is declared.
configure nocheck -DBUILD_TESTING=OFF ||
    { cat "$work/nocheck.log"; fail "configure with BUILD_TESTING=OFF failed"; }
"$ctest" --test-dir "$work/nocheck" -C Release -N > "$work/nocheck.test.log" 2>&1
grep -q '^Total Tests: 0$' "$work/nocheck.test.log" ||
    { cat "$work/nocheck.test.log"; fail "BUILD_TESTING=OFF still declares tests"; }

configure bare -DBUILD_TESTING=ON -DCPCACHE_BENCHMARKS=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON ||
    { cat "$work/bare.log"; fail "configure without GoogleTest and Google Benchmark failed"; }
grep -q "cpcache: benchmarks left out: .*libbenchmark-dev" "$work/bare.log" ||
    { cat "$work/bare.log"; fail "no status line for the missing Google Benchmark"; }
bounded build bare run
grep -q '^got 178$' "$work/bare.build.log" || fail "the run target did not print the trace"
if "$ctest" --test-dir "$work/bare" -C Release -R '^googletest$' --output-on-failure \
    > "$work/bare.test.log" 2>&1; then
    fail "the tests pass without GoogleTest"
fi
grep -q "^cpcache: the unit tests need GoogleTest: install Debian's libgtest-dev, or configure with -DBUILD_TESTING=OFF$" \
    "$work/bare.test.log" || { cat "$work/bare.test.log"; fail "no clear line for the missing GoogleTest"; }

if [ -n "$no_lto" ]; then
    echo "build_options: link-time optimization not checked: ${no_lto#*cpcache: }"
    exit 77
fi
echo "build_options: ok"
