#!/bin/sh
# Checks the build's switches that a packager or a maintainer turns: link-time
# optimization on by default in release builds, off on request, and off with
# the reason where clang would archive with the llvm-ar of another LLVM; the
# fuzz targets refused by a compiler without libFuzzer; a 32-bit target
# refused with a reason; BUILD_TESTING=OFF leaving every test out; and a
# machine without GoogleTest or Google Benchmark, or with ones this compiler
# cannot link, where the program still builds and runs, the benchmarks are
# left out and the tests fail, each with one line that says why.
#
# A toolchain that cannot optimize at link time is not a fault of the
# build: then configure must say so, and the test is skipped (status 77)
# once everything else has passed, with the reason.
#
# The build's tools come as build_copy.sh says, and CTEST names ctest.
set -eu
. "$(dirname "$0")/build_copy.sh"
: "${CTEST:?}"

no_lto=""
configure lto
if ! grep -q -e '-flto' "$work/lto/compile_commands.json"; then
    no_lto=$(grep "cpcache: link-time optimization is off: " "$work/lto.log") ||
        fail "a release build is not optimized at link time, and configure does not say why"
fi
configure no-lto -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF
if grep -q -e '-flto' "$work/no-lto/compile_commands.json"; then
    fail "CMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF leaves -flto in the commands"
fi

if "$CXX" --version | grep -q clang; then
    # An llvm-ar of an older LLVM than clang's cannot read its objects.
    printf '#!/bin/sh\necho "LLVM version 3.0.0"\n' > "$work/llvm-ar"
    chmod +x "$work/llvm-ar"
    configure other-ar -DCMAKE_C_COMPILER_AR="$work/llvm-ar" -DCMAKE_CXX_COMPILER_AR="$work/llvm-ar"
    shows "$work/other-ar.log" \
        "link-time optimization is off: .*llvm-ar is LLVM 3's, and clang [0-9]* needs the llvm-ar of LLVM [0-9]* or later" \
        "no clear line for an llvm-ar of another LLVM"
    if grep -q -e '-flto' "$work/other-ar/compile_commands.json"; then
        fail "an llvm-ar of another LLVM leaves -flto in the commands"
    fi
else
    refused fuzz "CPCACHE_FUZZ needs clang's libFuzzer" -DCPCACHE_FUZZ=ON
fi

# Only where the compiler can build 32-bit programs at all.
echo "int main(void) { return 0; }" > "$work/m32-probe.c"
if "$CC" -m32 "$work/m32-probe.c" -o "$work/m32-probe" > /dev/null 2>&1; then
    refused m32 "cpcache needs a 64-bit target" -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32
fi

# What a packager's nocheck build passes: no test is declared.
configure nocheck -DBUILD_TESTING=OFF
"$CTEST" --test-dir "$work/nocheck" -C Release -N > "$work/nocheck.test.log" 2>&1
shows "$work/nocheck.test.log" '^Total Tests: 0$' "BUILD_TESTING=OFF still declares tests"

# without DIR GTEST_LINE BENCHMARK_LINE [CMAKE_ARGUMENT...]: a build whose
# GoogleTest and Google Benchmark cannot be used, as the arguments arrange,
# builds and runs the program, says BENCHMARK_LINE and leaves the benchmarks
# out, and its test of GoogleTest fails with GTEST_LINE.
without() {
    dir=$1
    gtest_line=$2
    benchmark_line=$3
    shift 3
    configure "$dir" -DBUILD_TESTING=ON -DCPCACHE_BENCHMARKS=ON "$@"
    shows "$work/$dir.log" "$benchmark_line" "$dir: no status line for Google Benchmark"
    bounded build "$dir" run || fail "$dir: the run target failed"
    shows "$work/$dir.build.log" '^got 178$' "$dir: the run target did not print the trace"
    if "$CTEST" --test-dir "$work/$dir" -C Release -R '^googletest$' --output-on-failure \
        > "$work/$dir.test.log" 2>&1; then
        fail "$dir: the tests pass without GoogleTest"
    fi
    shows "$work/$dir.test.log" "$gtest_line" "$dir: no clear line for GoogleTest"
}

without missing \
    "^cpcache: the unit tests need GoogleTest: install Debian's libgtest-dev, or configure with -DBUILD_TESTING=OFF$" \
    "cpcache: benchmarks left out: .*libbenchmark-dev" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON

# Libraries whose main needs a function this compiler's runtime lacks, as
# a GoogleTest or Google Benchmark built by a newer compiler does.
fake=$work/fake
mkdir -p "$fake/gtest" "$fake/benchmark"
echo 'void from_a_newer_runtime(); int main() { from_a_newer_runtime(); }' > "$fake/main.cpp"
"$CXX" -c "$fake/main.cpp" -o "$fake/main.o"
# package FILE TARGET...: a package's configuration file, whose every
# target is that object.
package() {
    file=$1
    shift
    for target in "$@"; do
        echo "add_library($target UNKNOWN IMPORTED)"
        echo "set_target_properties($target PROPERTIES IMPORTED_LOCATION \"$fake/main.o\")"
    done > "$file"
}
package "$fake/gtest/GTestConfig.cmake" GTest::gtest GTest::gtest_main
package "$fake/benchmark/benchmarkConfig.cmake" benchmark::benchmark benchmark::benchmark_main
without unlinkable \
    "^cpcache: the unit tests need GoogleTest, but .* cannot link $fake/main.o, .*from_a_newer_runtime" \
    "cpcache: benchmarks left out: .* cannot link $fake/main.o, .*from_a_newer_runtime" \
    -DGTest_DIR="$fake/gtest" -Dbenchmark_DIR="$fake/benchmark"

if [ -n "$no_lto" ]; then
    echo "build_options: link-time optimization not checked: ${no_lto#*cpcache: }"
    exit 77
fi
echo "build_options: ok"
