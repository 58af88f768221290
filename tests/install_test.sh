#!/bin/sh
# Installs the build into a temporary prefix, then checks that the installed
# program prints the whole trace and that the manual page is in place.
#
# usage: install_test.sh BUILD_DIR EXPECTED_OUTPUT
set -eu
build=$1
expected=$2

prefix=$(mktemp -d "${TMPDIR:-/tmp}/cpcache-install.XXXXXX")
trap 'rm -rf "$prefix" "$prefix.log"' EXIT

fail() {
    echo "install_test: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; fail "install failed"; }
[ -x "$prefix/bin/cpcache" ] || fail "no bin/cpcache"
"$prefix/bin/cpcache" > "$prefix/out" || fail "installed cpcache exited with $?"
cmp "$prefix/out" "$expected" || fail "installed cpcache prints something else"
page=$prefix/share/man/man1/cpcache.1
[ -f "$page" ] || fail "no share/man/man1/cpcache.1"
grep -q '^\.TH CPCACHE 1' "$page" || fail "cpcache.1 is not a section 1 manual page"
echo "install_test: ok"
