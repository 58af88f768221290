# shellcheck shell=sh
# Sourced by the tests that configure and build the project in a scratch
# directory with the tools of the build that runs them, and by the install
# test, which takes the same arguments for its scratch prefix, fail and
# bounded.
#
# The first eight arguments: SCRATCH_DIR SOURCE_DIR CMAKE GENERATOR
# MULTI_CONFIG MAKE_PROGRAM C_COMPILER CXX_COMPILER. MULTI_CONFIG is 1 for a
# generator that builds several configurations in one folder. Sets $src,
# $cmake, $cc, $cxx and $work, a new directory under SCRATCH_DIR (removed at
# exit), and defines fail, configure, build, program and bounded.
#
# SCRATCH_DIR is in the build tree, not under $TMPDIR: the copies' programs
# are run, and a build tree, unlike many a /tmp, must allow that.
scratch=$1
src=$2
cmake=$3
generator=$4
multi_config=$5
make_program=$6
cc=$7
cxx=$8
shift 8

name=$(basename "$0" .sh)
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$name: $*" >&2
    exit 1
}

# The copies are release builds; a multi-configuration folder holds that
# configuration alone, and its programs are in a folder of that name.
if [ "$multi_config" = 1 ]; then
    build_type=-DCMAKE_CONFIGURATION_TYPES=Release
    config_dir=/Release
else
    build_type=-DCMAKE_BUILD_TYPE=Release
    config_dir=
fi

# configure DIR [CMAKE_ARGUMENT...]: configures (or reconfigures) a build in
# $work/DIR, a release build without tests or benchmarks unless the
# arguments say otherwise; the output goes to $work/DIR.log.
configure() {
    dir=$1
    shift
    "$cmake" -S "$src" -B "$work/$dir" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "$build_type" \
        -DBUILD_TESTING=OFF -DCPCACHE_BENCHMARKS=OFF "$@" > "$work/$dir.log" 2>&1
}

# build DIR TARGET: builds one target; the output goes to $work/DIR.build.log.
build() {
    "$cmake" --build "$work/$1" --config Release --target "$2" > "$work/$1.build.log" 2>&1 ||
        { cat "$work/$1.build.log"; fail "$1: building $2 failed"; }
}

# program DIR NAME: the path of the program NAME built in $work/DIR.
program() {
    echo "$work/$1$config_dir/$2"
}

# bounded COMMAND...: runs COMMAND (a function too) with the files each of
# its processes writes limited to 2048 blocks, a MiB or two, and its
# processor time to 30 s, so that a program that prints or loops without end
# fails soon instead of filling the disk or running into the test's timeout.
# A program that is there but cannot be run (status 126) is said to be so,
# with the likely reason.
bounded() {
    # shellcheck disable=SC3045 # ulimit -t: Debian's dash has it, as bash and busybox do
    (ulimit -f 2048 && ulimit -t 30 && "$@") && return 0
    status=$?
    if [ "$status" -eq 126 ] && [ -f "$1" ]; then
        [ -z "$(find "$1" -prune -perm -u+x)" ] || fail "$1 cannot be run though its mode allows" \
            "it: is its file system mounted noexec?"
        fail "$1 cannot be run: it is not executable"
    fi
    return "$status"
}
