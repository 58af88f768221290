#!/bin/sh
# Checks that the build finds an installed libgrapheme through pkg-config,
# links it and leaves out the bundled decoder; and that the choice can be
# forced either way.
#
# libgrapheme itself cannot be installed here, so the bundled decoder is
# built as a stand-in: a shared libgrapheme.so.2 with a plain C header (no
# C++ guards, as the real header has none) and a libgrapheme.pc, installed
# in a temporary prefix.
#
# usage: grapheme_detect.sh SOURCE_DIR CXX_COMPILER EXPECTED_OUTPUT
set -eu
src=$1
cxx=$2
expected=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/cpcache-grapheme.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"

fail() {
    echo "grapheme_detect: $*" >&2
    exit 1
}

cat > "$prefix/include/grapheme.h" <<'HEADER'
#ifndef GRAPHEME_H
#define GRAPHEME_H

#include <stddef.h>
#include <stdint.h>

size_t grapheme_decode_utf8(const char *, size_t, uint_least32_t *);

#endif
HEADER

"$cxx" -std=c++20 -O2 -shared -fPIC -I"$src/src/compat" "$src/src/compat/grapheme.cpp" \
    -Wl,-soname,libgrapheme.so.2 -o "$prefix/lib/libgrapheme.so.2.0"
ln -s libgrapheme.so.2.0 "$prefix/lib/libgrapheme.so.2"
ln -s libgrapheme.so.2 "$prefix/lib/libgrapheme.so"
nm -D --defined-only "$prefix/lib/libgrapheme.so.2.0" | grep -q ' T grapheme_decode_utf8$' ||
    fail "stand-in library does not export grapheme_decode_utf8 with C linkage"

cat > "$prefix/lib/pkgconfig/libgrapheme.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libgrapheme
Description: stand-in for the test of the build's detection
Version: 2.0.1
Libs: -L\${libdir} -lgrapheme
Cflags: -I\${includedir}
PC

# configure NAME CHOICE: configures a build in $work/NAME; its log in NAME.log.
configure() {
    PKG_CONFIG_PATH=$prefix/lib/pkgconfig cmake -S "$src" -B "$work/$1" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
        -DCPCACHE_TESTS=OFF -DCPCACHE_BENCHMARKS=OFF -DCPCACHE_GRAPHEME="$2" \
        > "$work/$1.log" 2>&1
}

# auto and system both take the installed library.
for choice in auto system; do
    configure "$choice" "$choice" || { cat "$work/$choice.log"; fail "configure with $choice failed"; }
    grep -q "UTF-8 decoder: system libgrapheme 2.0.1" "$work/$choice.log" ||
        fail "$choice: configure does not report the system libgrapheme"
    cmake --build "$work/$choice" --target cpcache > "$work/$choice.build.log" 2>&1 ||
        { cat "$work/$choice.build.log"; fail "$choice: build failed"; }
    if grep -q 'src/compat' "$work/$choice/compile_commands.json"; then
        fail "$choice: the bundled decoder was compiled"
    fi
    readelf -d "$work/$choice/cpcache" | grep -q 'NEEDED.*\[libgrapheme\.so\.2\]' ||
        fail "$choice: cpcache does not link libgrapheme.so.2"
    "$work/$choice/cpcache" > "$work/$choice.out" || fail "$choice: cpcache failed"
    cmp -s "$work/$choice.out" "$expected" || fail "$choice: output differs"
done

# bundled ignores the installed library.
configure bundled bundled || fail "configure with bundled failed"
grep -q "UTF-8 decoder: bundled drop-in" "$work/bundled.log" ||
    fail "bundled: configure does not report the bundled decoder"

# system without the library is an error at configure time.
rm "$prefix/lib/pkgconfig/libgrapheme.pc"
if configure missing system; then
    fail "system: configure succeeded without libgrapheme"
fi
grep -q "finds no libgrapheme" "$work/missing.log" || fail "system: no clear message when missing"
echo "grapheme_detect: ok"
