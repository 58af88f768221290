# Sourced by the tests that configure and build the project in a scratch
# directory with the tools of the build that runs them.
#
# The first six arguments: SOURCE_DIR CMAKE GENERATOR MAKE_PROGRAM C_COMPILER
# CXX_COMPILER. Sets $src, $cmake, $cc, $cxx and $work (removed at exit),
# and defines fail, configure, build and bounded.
src=$1
cmake=$2
generator=$3
make_program=$4
cc=$5
cxx=$6
shift 6

name=$(basename "$0" .sh)
work=$(mktemp -d "${TMPDIR:-/tmp}/cpcache-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$name: $*" >&2
    exit 1
}

# configure DIR [CMAKE_ARGUMENT...]: configures (or reconfigures) a build in
# $work/DIR, a release build without tests or benchmarks unless the
# arguments say otherwise; the output goes to $work/DIR.log.
configure() {
    dir=$1
    shift
    "$cmake" -S "$src" -B "$work/$dir" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
        -DCPCACHE_TESTS=OFF -DCPCACHE_BENCHMARKS=OFF "$@" > "$work/$dir.log" 2>&1
}

# build DIR TARGET: builds one target; the output goes to $work/DIR.build.log.
build() {
    "$cmake" --build "$work/$1" --target "$2" > "$work/$1.build.log" 2>&1 ||
        { cat "$work/$1.build.log"; fail "$1: building $2 failed"; }
}

# bounded COMMAND...: runs COMMAND (a function too) with the files each of
# its processes writes limited to 2048 blocks, a MiB or two, and its
# processor time to 30 s, so that a program that prints or loops without end
# fails soon instead of filling the disk or running into the test's timeout.
bounded() {
    (ulimit -f 2048 && ulimit -t 30 && "$@")
}
