#!/bin/sh
# Checks that the build finds an installed libgrapheme through pkg-config,
# links it and leaves out the bundled decoder; that the choice can be forced
# either way; that changing it in a configured build folder, any way round,
# takes effect; and that such a folder follows the library when it goes away
# and when it comes back. Without pkg-config, through which the library is
# found, only the bundled decoder is checked, and the test is skipped.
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

# A space, a backslash or a quote in the prefix is escaped, as pkg-config
# reads them.
pc_prefix=$(printf '%s\n' "$prefix" | sed "s/[\\\\ '\"]/\\\\&/g")
cat > "$prefix/lib/pkgconfig/libgrapheme.pc" <<PC
prefix=$pc_prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libgrapheme
Description: stand-in for the test of the build's detection
Version: 2.0.1
Libs: -L\${libdir} -lgrapheme
Cflags: -I\${includedir}
PC
# PKG_CONFIG_LIBDIR replaces pkg-config's default path; PKG_CONFIG_PATH, and
# CMAKE_PREFIX_PATH that CMake adds to it, would only come before it.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH CMAKE_PREFIX_PATH

# decoder DIR CHOICE: configures DIR with CPCACHE_GRAPHEME=CHOICE.
decoder() {
    configure "$1" -DCPCACHE_GRAPHEME="$2"
}

# expect DIR system|bundled: the last configure of DIR reported that
# decoder, and the program built there uses it, and it alone, and prints
# the whole trace.
expect() {
    if [ "$2" = system ]; then
        shows "$work/$1.log" "UTF-8 decoder: system libgrapheme 2.0.1 (.*libgrapheme" \
            "$1: configure does not report the system libgrapheme"
    else
        shows "$work/$1.log" "UTF-8 decoder: bundled drop-in" \
            "$1: configure does not report the bundled decoder"
    fi
    build "$1" cpcache
    compiled=no
    grep -q 'src/compat' "$work/$1/compile_commands.json" && compiled=yes
    linked=no
    readelf -d "$(program "$1" cpcache)" | grep -q 'NEEDED.*\[libgrapheme\.so\.2\]' && linked=yes
    case "$2:$compiled:$linked" in
        system:no:yes | bundled:yes:no) ;;
        *) fail "$1: wants the $2 decoder, but bundled compiled: $compiled, libgrapheme linked: $linked" ;;
    esac
    bounded "$(program "$1" cpcache)" > "$work/$1.out" || fail "$1: cpcache failed"
    cmp -s "$work/$1.out" "$EXPECTED_OUTPUT" || fail "$1: output differs"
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

# auto and system both take the installed library.
expect auto system
decoder system system
expect system system

# bundled ignores the installed library.
decoder bundled bundled
expect bundled bundled

# One folder switched every way round, each time without starting afresh.
for step in bundled:bundled system:system bundled:bundled auto:system; do
    decoder auto "${step%:*}"
    expect auto "${step#*:}"
done

# The library goes away, and comes back: each configure of a folder looks
# again. system without it is an error at configure time.
mv "$prefix" "$prefix.away"
decoder auto auto
expect auto bundled
refused system "finds no libgrapheme" -DCPCACHE_GRAPHEME=system
mv "$prefix.away" "$prefix"
decoder auto auto
expect auto system
echo "grapheme_detect: ok"
