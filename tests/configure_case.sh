#!/bin/sh
# One case of what a configure decides and says: configures a fresh copy of
# the project, then checks what the configure shows, building nothing
# unless a check says so. tests/CMakeLists.txt holds the table of cases.
#
#   configure_case.sh NAME [VARIABLE=VALUE...] [CMAKE_ARGUMENT...] -- CHECK...
#
# The variables go into the configure's environment, but for GENERATOR,
# which replaces the build's generator, with CMake's own choice of the
# program it runs (`needs ninja` for one of Ninja's). In the arguments and
# the checks, @FAKE@ stands for a folder of stand-in tools and libraries
# (see make_fakes) and @COPY@ for the copy's build folder. Each CHECK is a
# word and its argument, and patterns are extended regular expressions that
# match a stable part of a line:
#   says PATTERN      a line of the configure's output matches
#   refused PATTERN   the configure fails, with a line that matches
#   has WORD          some compile command holds WORD (compile_commands.json),
#                     as a word of its own: -pie is not in -no-pie
#   lacks WORD        no compile command holds WORD
#   every WORD        every compile command holds WORD
#   links WORD        the command that would link the program holds WORD
#   silent PATTERN    no line of the configure's output matches
#   cache ENTRY       CMakeCache.txt has the line ENTRY
#   file PATH PATTERN a line of the file PATH in the copy matches
#   tests PATTERN     a declared test's name matches; no-tests: none does
#   fails TEST PATTERN  the declared test TEST fails, with a line that matches
#   runs              the run target builds and prints the trace
#   lto               link-time optimization as this toolchain allows it:
#                     on, with -flto, where it can build a program from an
#                     archive of link-time objects, else off, with the reason
#   needs lto|own-llvm-ar|ninja|ubsan  the case is skipped (status 77)
#                     unless the toolchain can optimize at link time, has
#                     the llvm-ar of clang's own version, ninja is
#                     installed, or the compilers build programs with
#                     -fsanitize=undefined
#
# The build's tools come as build_copy.sh says; AR is the outer build's
# archiver, CTEST names ctest, and CMAKE_TOOLCHAIN_FILE, where the outer
# build has one, is handed on.
set -eu
. "$(dirname "$0")/build_copy.sh"
: "${AR:?}" "${CTEST:?}"

case_name=$1
shift
copy=$work/copy
fake=$work/fake
mkdir -p "$fake"

# clang's major version, empty for another compiler.
clang_major=
if "$CXX" --version | grep -q clang; then
    clang_major=$("$CXX" -dumpversion | cut -d . -f 1)
fi

# The llvm-ar installed beside clang, which is of clang's own version.
own_llvm_ar() {
    dir=$(dirname "$(readlink -f "$(command -v "$CXX")")")
    [ -x "$dir/llvm-ar" ] && echo "$dir/llvm-ar"
}

# Whether the toolchain builds a program from an archive of link-time
# objects, as the link-time check does, with the archiver the copy takes.
lto_works() {
    printf 'int f() { return 0; }\n' > "$work/lto-f.cpp"
    printf 'int f();\nint main() { return f(); }\n' > "$work/lto-main.cpp"
    "$CXX" -flto -c "$work/lto-f.cpp" -o "$work/lto-f.o" > /dev/null 2>&1 &&
        "$AR" cr "$work/lto.a" "$work/lto-f.o" > /dev/null 2>&1 &&
        "$CXX" -flto "$work/lto-main.cpp" "$work/lto.a" -o "$work/lto" > /dev/null 2>&1 || return 1
    # An llvm-ar of an older LLVM than clang's may archive one small file,
    # but not read every object clang writes.
    [ -n "$clang_major" ] || return 0
    ar_major=$("$AR" --version 2> /dev/null | sed -n 's/.*LLVM version \([0-9]*\).*/\1/p' | head -n 1)
    [ -z "$ar_major" ] || [ "$ar_major" -ge "$clang_major" ]
}

skip() {
    echo "$case_name: skipped: $*"
    exit 77
}

# Stand-ins. An archiver that fails with an indented error line after a
# line that only names a -Werror= flag; llvm-ar wrappers that give another
# version; a valgrind that is never run.
make_fakes() {
    cat > "$fake/failing-ar" <<'AR'
#!/bin/sh
echo "fake-ar: run with -Werror=all"
echo "  fake-ar: error: cannot write $2" >&2
exit 1
AR
    printf '#!/bin/sh\necho "LLVM version 3.0.0"\n' > "$fake/llvm-ar-3"
    printf '#!/bin/sh\nexit 1\n' > "$fake/valgrind"
    if own=$(own_llvm_ar) && [ -n "$clang_major" ]; then
        for ar in own:"$clang_major" newer:"$((clang_major + 1))"; do
            cat > "$fake/llvm-ar-${ar%:*}" <<AR
#!/bin/sh
[ "\$1" != --version ] || { echo "LLVM version ${ar#*:}.0.0"; exit 0; }
exec "$own" "\$@"
AR
        done
    fi
    chmod +x "$fake"/*
}

# package FILE INCLUDE PROPERTIES TARGET=LIBRARY...: FILE, under @FAKE@, a
# CMake package configuration whose targets are imported static libraries
# with the folder INCLUDE for headers and the PROPERTIES given; each target
# after the first links the first, as a *_main library links its library.
package() {
    file=$fake/$1
    include=$fake/$2
    properties=$3
    shift 3
    mkdir -p "$(dirname "$file")"
    first=
    for pair in "$@"; do
        target=${pair%%=*}
        echo "add_library($target STATIC IMPORTED)"
        echo "set_target_properties($target PROPERTIES IMPORTED_LOCATION \"$fake/${pair#*=}\""
        echo "    INTERFACE_INCLUDE_DIRECTORIES \"$include\" $properties)"
        [ -z "$first" ] || echo "set_property(TARGET $target PROPERTY INTERFACE_LINK_LIBRARIES $first)"
        [ -n "$first" ] || first=$target
    done > "$file"
}

# library FILE SOURCE: @FAKE@/FILE, a static library of one object
# compiled from SOURCE.
library() {
    mkdir -p "$(dirname "$fake/$1")"
    echo "$2" > "$fake/$1.cpp"
    "$CXX" -c "$fake/$1.cpp" -o "$fake/$1.o"
    "$AR" cr "$fake/$1" "$fake/$1.o"
}

# GoogleTest and Google Benchmark packages, in @FAKE@/unlinkable, with
# headers of their own, whose libraries call a function this compiler's
# runtime lacks, as libraries built by a newer compiler do, and in
# @FAKE@/headerless, which link but whose headers the compiler cannot find:
# their targets have it search no system folder, as if the headers had
# never been installed.
make_packages() {
    mkdir -p "$fake/unlinkable/include/gtest" "$fake/unlinkable/include/benchmark" \
        "$fake/headerless/include"
    : > "$fake/unlinkable/include/gtest/gtest.h"
    : > "$fake/unlinkable/include/benchmark/benchmark.h"
    for kind in unlinkable headerless; do
        properties=
        body='void from_a_newer_runtime(); void core() { from_a_newer_runtime(); }'
        if [ "$kind" = headerless ]; then
            properties="INTERFACE_COMPILE_OPTIONS -nostdinc"
            body='void core() {}'
        fi
        for library in gtest benchmark; do
            library "$kind/lib$library.a" "$body"
            library "$kind/lib${library}_main.a" 'void core(); int main() { core(); }'
        done
        package "$kind/gtest/GTestConfig.cmake" "$kind/include" "$properties" \
            GTest::gtest="$kind/libgtest.a" GTest::gtest_main="$kind/libgtest_main.a"
        package "$kind/benchmark/benchmarkConfig.cmake" "$kind/include" "$properties" \
            benchmark::benchmark="$kind/libbenchmark.a" \
            benchmark::benchmark_main="$kind/libbenchmark_main.a"
    done
}

# The case's words, with the placeholders filled in.
expand() {
    printf '%s\n' "$1" | sed -e "s|@FAKE@|$fake|g" -e "s|@COPY@|$copy|g"
}

# The environment, the configure's arguments and the checks, one a line.
: > "$work/environment"
: > "$work/arguments"
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
        -*) expand "$1" >> "$work/arguments" ;;
        GENERATOR=*)
            GENERATOR=${1#GENERATOR=}
            MAKE_PROGRAM=
            ;;
        *=*) expand "$1" >> "$work/environment" ;;
        *) fail "$case_name: not a variable or an argument: $1" ;;
    esac
    shift
done
[ $# -gt 0 ] || fail "$case_name: no checks"
shift
for word in "$@"; do expand "$word"; done > "$work/checks"

# Cases the toolchain cannot show are skipped before anything is made.
while IFS= read -r word; do
    [ "$word" = needs ] || continue
    IFS= read -r what
    case $what in
        lto) lto_works || skip "the toolchain cannot optimize at link time" ;;
        own-llvm-ar) own_llvm_ar > /dev/null || skip "no llvm-ar beside $CXX" ;;
        ninja) command -v ninja > /dev/null || skip "ninja is not installed" ;;
        ubsan)
            echo "int main(void) { return 0; }" > "$work/ubsan.c"
            for compiler in "$CC" "$CXX"; do
                "$compiler" -fsanitize=undefined -x c "$work/ubsan.c" -o "$work/ubsan" \
                    > /dev/null 2>&1 || skip "$compiler cannot build with -fsanitize=undefined"
            done
            ;;
        *) fail "$case_name: needs what: $what" ;;
    esac
done < "$work/checks"

make_fakes
if grep -q -e "$fake/unlinkable" -e "$fake/headerless" "$work/arguments"; then
    make_packages
fi

# The configure, in a fresh folder as a new clone meets it.
toolchain=
[ -z "${CMAKE_TOOLCHAIN_FILE:-}" ] || toolchain=-DCMAKE_TOOLCHAIN_FILE=$CMAKE_TOOLCHAIN_FILE
set --
while IFS= read -r argument; do set -- "$@" "$argument"; done < "$work/arguments"
status=0
(
    while IFS= read -r variable; do export "${variable?}"; done < "$work/environment"
    exec "$CMAKE" -S "$SOURCE_DIR" -B "$copy" -G "$GENERATOR" \
        ${MAKE_PROGRAM:+"-DCMAKE_MAKE_PROGRAM=$MAKE_PROGRAM"} -DCMAKE_C_COMPILER="$CC" \
        -DCMAKE_CXX_COMPILER="$CXX" ${toolchain:+"$toolchain"} "$@"
) > "$work/log" 2>&1 || status=$?
log=$work/log

# shown FILE WHY: FILE is shown, and the case fails with WHY.
shown() {
    cat "$1"
    fail "$case_name: $2"
}

# check WORD ARGUMENT...: one check.
check() {
    what=$1
    shift
    case $what in
        says) grep -q -E -e "$1" "$log" || shown "$log" "no line /$1/" ;;
        silent) ! grep -q -E -e "$1" "$log" || shown "$log" "a line /$1/" ;;
        refused)
            [ "$status" -ne 0 ] || shown "$log" "the configure succeeded"
            grep -q -E -e "$1" "$log" || shown "$log" "no line /$1/"
            ;;
        has | lacks | every)
            commands=$copy/compile_commands.json
            [ -f "$commands" ] || shown "$log" "no compile_commands.json"
            all=$(grep -c '"command"' "$commands")
            with=$(grep '"command"' "$commands" | grep -c -w -F -e "$1" || true)
            case $what:$with in
                has:0) fail "$case_name: no compile command holds $1" ;;
                lacks:0) ;;
                lacks:*) fail "$case_name: $with compile commands hold $1" ;;
                every:*) [ "$with" -eq "$all" ] ||
                    fail "$case_name: $((all - with)) of $all compile commands lack $1" ;;
            esac
            ;;
        links)
            link_command copy
            grep -q -w -F -e "$1" "$work/copy.link" ||
                shown "$work/copy.link" "the program's link lacks $1"
            ;;
        cache) grep -q -x -F -e "$1" "$copy/CMakeCache.txt" || fail "$case_name: no cache entry $1" ;;
        file) grep -q -E -e "$2" "$copy/$1" || shown "$copy/$1" "$1 has no line /$2/" ;;
        tests | no-tests)
            "$CTEST" --test-dir "$copy" -N > "$work/tests" 2>&1 || shown "$work/tests" "ctest -N failed"
            found=yes
            sed -n 's/^ *Test *#[0-9]*: //p' "$work/tests" | grep -q -E -e "$1" || found=no
            case $what:$found in
                tests:no) shown "$work/tests" "no test /$1/" ;;
                no-tests:yes) shown "$work/tests" "a test /$1/ is declared" ;;
            esac
            ;;
        fails)
            if "$CTEST" --test-dir "$copy" -R "^$1\$" --output-on-failure > "$work/test" 2>&1; then
                shown "$work/test" "$1 passes"
            fi
            grep -q -E -e "$2" "$work/test" || shown "$work/test" "$1 says no /$2/"
            ;;
        runs)
            # An unoptimized program with its debug information may pass a
            # MiB (zig's, with the C++ runtime linked in, does).
            blocks=65536
            bounded "$CMAKE" --build "$copy" --target run > "$work/run" 2>&1 ||
                shown "$work/run" "the run target failed"
            blocks=
            grep -q '^got 178$' "$work/run" || shown "$work/run" "the run target printed no trace"
            ;;
        lto)
            if lto_works; then
                check says "cpcache: link-time optimization: on in release builds"
                check has -flto
            else
                check says "cpcache: link-time optimization is off: the toolchain cannot do it: "
                check lacks -flto
            fi
            ;;
        needs) ;;
        *) fail "$case_name: no such check: $what" ;;
    esac
}

# Every check reads the configure's results; a configure that failed
# unasked fails them all at once.
if [ "$status" -ne 0 ] && ! grep -q -x refused "$work/checks"; then
    shown "$log" "the configure failed"
fi
! grep -q 'CMake.*Warning' "$log" || shown "$log" "the configure printed a CMake warning"
set --
while IFS= read -r word; do set -- "$@" "$word"; done < "$work/checks"
while [ $# -gt 0 ]; do
    case $1 in
        runs | lto) check "$1"; shift ;;
        file | fails) check "$1" "$2" "$3"; shift 3 ;;
        *) check "$1" "$2"; shift 2 ;;
    esac
done
echo "$case_name: ok"
