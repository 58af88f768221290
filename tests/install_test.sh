#!/bin/sh
# Installs the build into a temporary prefix, then checks that the installed
# program prints the whole trace and that the manual page is in place. The
# build folder's install manifest, which lists what a real install put
# where, is left as it was.
#
# usage: install_test.sh CMAKE BUILD_DIR EXPECTED_OUTPUT
set -eu
cmake=$1
build=$2
expected=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/cpcache-install.XXXXXX")
prefix=$work/prefix
manifest=$build/install_manifest.txt
if [ -e "$manifest" ]; then
    cp -p "$manifest" "$work/manifest"
fi
restore() {
    if [ -e "$work/manifest" ]; then
        cp -p "$work/manifest" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap restore EXIT

fail() {
    echo "install_test: $*" >&2
    exit 1
}

# An exported DESTDIR would put the files under it instead of the prefix.
env -u DESTDIR "$cmake" --install "$build" --prefix "$prefix" > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "install failed"; }
[ -x "$prefix/bin/cpcache" ] || fail "no bin/cpcache"
# Its output is limited to 2048 blocks, a MiB or two, and its processor time
# to 30 s, so that a program that prints or loops without end fails soon.
(ulimit -f 2048 && ulimit -t 30 && exec "$prefix/bin/cpcache") > "$work/out" || fail "installed cpcache exited with $?"
cmp "$work/out" "$expected" || fail "installed cpcache prints something else"
page=$prefix/share/man/man1/cpcache.1
[ -f "$page" ] || fail "no share/man/man1/cpcache.1"
grep -q '^\.TH CPCACHE 1' "$page" || fail "cpcache.1 is not a section 1 manual page"
echo "install_test: ok"
