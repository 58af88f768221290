#!/bin/sh
# grapheme_detect.sh choice|install
#
# Both parts check that the build finds an installed libgrapheme 2 or
# later through pkg-config, links it and leaves out the bundled decoder.
#
# choice: checks that the choice can be forced either way, and that
# changing it in a configured build folder, any way round, takes effect;
# and that a libgrapheme 1 is not taken.
#
# install: checks that a configured folder follows the library when it
# goes away, comes back and moves; then builds the program against it,
# installs it with a bin and a man folder of its own, and runs it from
# there, where it must find the library, which is outside the system's
# library path.
#
# What the decoder is, each part sees in what configure says and in the
# commands it writes, with no build.
#
# Without pkg-config, through which the library is found, only the bundled
# decoder is checked, and the test is skipped.
#
# The bundled decoder is built as a stand-in for libgrapheme: a shared
# libgrapheme.so.2 with a plain C header (no C++ guards, as the real header
# has none) and a libgrapheme.pc, installed in a scratch prefix. pkg-config
# looks there and nowhere else, so a libgrapheme that the system has
# installed is neither found nor taken for the stand-in.
#
# The build's tools come as build_copy.sh says.
set -eu
. "$(dirname "$0")/build_copy.sh"
part=${1:?choice or install}

prefix=$work/prefix
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"

cat > "$prefix/include/grapheme.h" <<'HEADER'
#ifndef GRAPHEME_H
#define GRAPHEME_H

#include <stddef.h>
#include <stdint.h>

size_t grapheme_decode_utf8(const char *, size_t, uint_least32_t *);

#endif
HEADER

"$CXX" -std=c++20 -O2 -shared -fPIC -I"$SOURCE_DIR/src/compat" "$SOURCE_DIR/src/compat/grapheme.cpp" \
    -Wl,-soname,libgrapheme.so.2 -o "$prefix/lib/libgrapheme.so.2.0"
ln -s libgrapheme.so.2.0 "$prefix/lib/libgrapheme.so.2"
ln -s libgrapheme.so.2 "$prefix/lib/libgrapheme.so"
nm -D --defined-only "$prefix/lib/libgrapheme.so.2.0" | grep -q ' T grapheme_decode_utf8$' ||
    fail "stand-in library does not export grapheme_decode_utf8 with C linkage"

# pc FOLDER VERSION: the stand-in's libgrapheme.pc for a prefix in FOLDER,
# of that version. A space, a backslash or a quote in the prefix is
# escaped, as pkg-config reads them.
pc() {
    mkdir -p "$1/lib/pkgconfig"
    pc_prefix=$(printf '%s\n' "$1" | sed "s/[\\\\ '\"]/\\\\&/g")
    cat > "$1/lib/pkgconfig/libgrapheme.pc" <<PC
prefix=$pc_prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libgrapheme
Description: stand-in for the test of the build's detection
Version: $2
Libs: -L\${libdir} -lgrapheme
Cflags: -I\${includedir}
PC
}
pc "$prefix" 2.0.1
# A libgrapheme 1, whose interface differs, with the same files.
old=$work/prefix1
mkdir -p "$old"
cp -R "$prefix/include" "$prefix/lib" "$old"
pc "$old" 1.0.0

# PKG_CONFIG_LIBDIR replaces pkg-config's default path; PKG_CONFIG_PATH, and
# CMAKE_PREFIX_PATH that CMake adds to it, would only come before it.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH CMAKE_PREFIX_PATH

# decoder DIR CHOICE [CMAKE_ARGUMENT...]: configures DIR with
# CPCACHE_GRAPHEME=CHOICE.
decoder() {
    dir=$1
    choice=$2
    shift 2
    configure "$dir" -DCPCACHE_GRAPHEME="$choice" "$@"
}

# expect DIR system|bundled: the last configure of DIR reported that
# decoder, and the program's build compiles the bundled one, or links the
# library in $prefix, and not both.
expect() {
    if [ "$2" = system ]; then
        shows "$work/$1.log" "UTF-8 decoder: system libgrapheme 2.0.1 ($prefix/lib/libgrapheme" \
            "$1: configure does not report the system libgrapheme in $prefix"
    else
        shows "$work/$1.log" "UTF-8 decoder: bundled drop-in" \
            "$1: configure does not report the bundled decoder"
    fi
    compiled=no
    grep -q 'src/compat' "$work/$1/compile_commands.json" && compiled=yes
    link_command "$1"
    linked=no
    grep -q -F "$prefix/lib/libgrapheme" "$work/$1.link" && linked=yes
    case "$2:$compiled:$linked" in
        system:no:yes | bundled:yes:no) ;;
        *) fail "$1: wants the $2 decoder, but bundled compiled: $compiled, libgrapheme linked: $linked" ;;
    esac
}

# The choice, changed every way round in one folder, each time without
# starting afresh; then a libgrapheme 1 in the same folder.
check_choice() {
    for step in bundled:bundled system:system bundled:bundled auto:system; do
        decoder auto "${step%:*}"
        expect auto "${step#*:}"
    done
    PKG_CONFIG_LIBDIR="$old/lib/pkgconfig"
    decoder auto auto
    shows "$work/auto.log" "UTF-8 decoder: bundled drop-in (src/compat): pkg-config finds no" \
        "libgrapheme 1 is taken, or left without a reason"
    refused auto "finds no libgrapheme >= 2" -DCPCACHE_GRAPHEME=system
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
}

# Without pkg-config an installed library cannot be found: auto takes the
# bundled decoder and says why, and the rest is not checked.
decoder auto auto
if grep -q "pkg-config, through which libgrapheme is found, is not installed" "$work/auto.log"; then
    expect auto bundled
    echo "grapheme_detect: skipped: pkg-config is not installed; the detection of an installed" \
        "libgrapheme needs it"
    exit 77
fi

expect auto system
if [ "$part" = choice ]; then
    check_choice
    echo "grapheme_detect: ok"
    exit 0
fi

# The library goes away, and comes back: each configure of a folder looks
# again. system without it is an error at configure time.
mv "$prefix" "$prefix.away"
decoder auto auto
expect auto bundled
refused auto "finds no libgrapheme" -DCPCACHE_GRAPHEME=system
mv "$prefix.away" "$prefix"
decoder auto auto
expect auto system

# The library moves to another prefix: the folder links it there. The new
# prefix is reached through a link from outside the project: an installed
# program's rpath gets only folders outside the source and build trees, as
# a real library's are, and the scratch folder is in the build tree, often
# itself in the source tree. The link's folder may be mounted noexec: the
# files stay where they are.
source=$(cd "$SOURCE_DIR" && pwd -P)
outside=
for dir in "${TMPDIR:-/tmp}" /tmp /var/tmp; do
    physical=$(cd "$dir" 2> /dev/null && pwd -P) || continue
    case $physical/ in "$source"/* | "$SCRATCH_DIR"/*) continue ;; esac
    outside=$(mktemp -d "$physical/cpcache-grapheme.XXXXXX") && break
done
if [ -z "$outside" ]; then
    echo "grapheme_detect: the moved library and the install not checked: TMPDIR, /tmp and" \
        "/var/tmp are all in $source"
    exit 77
fi
trap 'rm -rf "$work" "$outside"' EXIT
mv "$prefix" "$prefix.moved"
ln -s "$prefix.moved" "$outside/prefix"
prefix=$outside/prefix
pc "$prefix" 2.0.1
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
decoder auto auto -DCMAKE_INSTALL_BINDIR=sbin -DCMAKE_INSTALL_MANDIR=man -DCMAKE_BUILD_TYPE=Debug
expect auto system

# Built, installed and run: the program needs the library, and finds it
# where it was linked, with the files in the folders asked for.
build auto cpcache
readelf -d "$work/auto/cpcache" | grep -q 'NEEDED.*\[libgrapheme\.so\.2\]' ||
    fail "the program does not need libgrapheme.so.2"
installed=$work/installed
env -u DESTDIR "$CMAKE" --install "$work/auto" --prefix "$installed" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "install failed"; }
[ -f "$installed/man/man1/cpcache.1" ] || fail "no man/man1/cpcache.1"
bounded "$installed/sbin/cpcache" > "$work/out" 2> "$work/err" ||
    { cat "$work/err"; fail "the installed program failed"; }
cmp -s "$work/out" "$EXPECTED_OUTPUT" || fail "the installed program prints something else"
echo "grapheme_detect: ok"
