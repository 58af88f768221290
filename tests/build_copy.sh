# shellcheck shell=sh
# Sourced by the scripts that configure, build or install copies of the
# project, or install the build itself, with the tools of the build that
# runs them.
#
# The tools come in variables that the test's registration sets: SCRATCH_DIR
# SOURCE_DIR CMAKE CTEST GENERATOR (a single-configuration one) MAKE_PROGRAM
# CC CXX AR (the C++ compiler's archiver) EXPECTED_OUTPUT. Sets $work, a new
# directory under SCRATCH_DIR (removed at exit), and defines fail, shows,
# cmake_copy, configure, refused, build, link_command and bounded.
#
# SCRATCH_DIR is in the build tree, not under $TMPDIR: the copies' programs
# are run, and a build tree, unlike many a /tmp, must allow that.
: "${SCRATCH_DIR:?}" "${SOURCE_DIR:?}" "${CMAKE:?}" "${CTEST:?}" "${GENERATOR:?}"
: "${MAKE_PROGRAM:?}" "${CC:?}" "${CXX:?}" "${AR:?}" "${EXPECTED_OUTPUT:?}"

name=$(basename "$0" .sh)
mkdir -p "$SCRATCH_DIR"
work=$(mktemp -d "$SCRATCH_DIR/$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$name: $*" >&2
    exit 1
}

# shows FILE PATTERN WHY: a line of FILE matches the basic regular
# expression PATTERN; otherwise FILE is shown and the test fails with WHY.
shows() {
    grep -q -e "$2" "$1" || { cat "$1"; fail "$3"; }
}

# cmake_copy DIR [CMAKE_ARGUMENT...]: configures (or reconfigures) a build in
# $work/DIR, a release build without tests or benchmarks unless the
# arguments say otherwise; the output goes to $work/DIR.log.
cmake_copy() {
    dir=$1
    shift
    "$CMAKE" -S "$SOURCE_DIR" -B "$work/$dir" -G "$GENERATOR" -DCMAKE_MAKE_PROGRAM="$MAKE_PROGRAM" \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DCPCACHE_BENCHMARKS=OFF "$@" > "$work/$dir.log" 2>&1
}

# configure DIR [CMAKE_ARGUMENT...]: as cmake_copy, and the configure must
# succeed without a CMake warning; otherwise its output is shown and the
# test fails.
configure() {
    cmake_copy "$@" || { cat "$work/$1.log"; fail "$1: configure failed"; }
    if grep -q 'CMake.*Warning' "$work/$1.log"; then
        cat "$work/$1.log"
        fail "$1: configure printed a CMake warning"
    fi
}

# refused DIR MESSAGE [CMAKE_ARGUMENT...]: as cmake_copy, and the configure
# must fail with MESSAGE in its output.
refused() {
    dir=$1
    message=$2
    shift 2
    if cmake_copy "$dir" "$@"; then
        fail "$dir: configure succeeded"
    fi
    grep -q -F -e "$message" "$work/$dir.log" || { cat "$work/$dir.log"; fail "$dir: no line '$message'"; }
}

# build DIR TARGET: builds one target; the output goes to $work/DIR.build.log.
build() {
    "$CMAKE" --build "$work/$1" --target "$2" > "$work/$1.build.log" 2>&1 ||
        { cat "$work/$1.build.log"; fail "$1: building $2 failed"; }
}

# link_command DIR: writes to $work/DIR.link the command with which a build
# of $work/DIR would link the program, building nothing: the link script
# that the configure wrote for Makefiles, the program's line of a dry run
# for Ninja.
link_command() {
    case $GENERATOR in
        *Makefiles)
            cp "$work/$1/CMakeFiles/cpcache.dir/link.txt" "$work/$1.link" ||
                fail "$1: no link script for the program"
            ;;
        *)
            "$CMAKE" --build "$work/$1" --target cpcache --verbose -- -n > "$work/$1.dry-run" 2>&1 ||
                { cat "$work/$1.dry-run"; fail "$1: no dry run of the build"; }
            grep -E -e '-o cpcache( |$)' "$work/$1.dry-run" > "$work/$1.link" ||
                { cat "$work/$1.dry-run"; fail "$1: no command links the program"; }
            ;;
    esac
}

# bounded COMMAND...: runs COMMAND (a function too) with the files each of
# its processes writes limited to $blocks blocks (2048, a MiB or two, unless
# set; a build that links a program wants more), and its processor time to
# 30 s, so that a program that prints or loops without end fails soon
# instead of filling the disk or running into the test's timeout. A program
# that is there but cannot be run (status 126) is said to be so, with the
# likely reason.
bounded() {
    # shellcheck disable=SC3045 # ulimit -t: Debian's dash has it, as bash and busybox do
    (ulimit -f "${blocks:-2048}" && ulimit -t 30 && "$@") && return 0
    status=$?
    if [ "$status" -eq 126 ] && [ -f "$1" ]; then
        [ -z "$(find "$1" -prune -perm -u+x)" ] || fail "$1 cannot be run though its mode allows" \
            "it: is its file system mounted noexec?"
        fail "$1 cannot be run: it is not executable"
    fi
    return "$status"
}
