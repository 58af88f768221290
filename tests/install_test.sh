#!/bin/sh
# Installs the build into a scratch prefix, then checks that the installed
# program prints the whole trace, that it needs none of the C++ runtime's
# libraries (it uses nothing from them, and its link drops what it does not
# use), and that the manual page is in place.
#
# The build folder's install_manifest.txt lists what a real install put
# where, for an uninstall to read; an install writes it, so the test
# installs the component that holds every file instead, whose manifest has
# a name of its own. The folder's manifest is never written, however many
# runs of the test overlap, and the test checks that it is as it was.
#
# The build's tools come as build_copy.sh says; BUILD_DIR is the build to
# install, CONFIG its configuration (empty in a single-configuration build
# without a build type) and VERSION the project's version.
set -eu
. "$(dirname "$0")/build_copy.sh"
: "${BUILD_DIR:?}" "${CONFIG?}" "${VERSION:?}"

prefix=$work/prefix
manifest=$BUILD_DIR/install_manifest.txt
state() {
    if [ -e "$manifest" ]; then cksum < "$manifest"; else echo absent; fi
}
before=$(state)
component_manifest=$BUILD_DIR/install_manifest_Unspecified.txt
[ -e "$component_manifest" ] || trap 'rm -f "$component_manifest"; rm -rf "$work"' EXIT

# An exported DESTDIR would put the files under it instead of the prefix.
env -u DESTDIR "$CMAKE" --install "$BUILD_DIR" ${CONFIG:+--config "$CONFIG"} --component Unspecified \
    --prefix "$prefix" > "$work/log" 2>&1 || { cat "$work/log"; fail "install failed"; }
[ "$(state)" = "$before" ] || fail "the install changed $manifest"
[ -e "$prefix/bin/cpcache" ] || fail "no bin/cpcache"
bounded "$prefix/bin/cpcache" > "$work/out" || fail "installed cpcache exited with $?"
cmp "$work/out" "$EXPECTED_OUTPUT" || fail "installed cpcache prints something else"
readelf -d "$prefix/bin/cpcache" > "$work/dynamic" || fail "readelf cannot read bin/cpcache"
sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' "$work/dynamic" | while IFS= read -r library; do
    case $library in
        libstdc++* | libc++* | libm.so* | libgcc_s*) fail "the program needs $library" ;;
    esac
done
page=$prefix/share/man/man1/cpcache.1
[ -f "$page" ] || fail "no share/man/man1/cpcache.1"
shows "$page" "^\\.TH CPCACHE 1 [0-9-]* \"cpcache $VERSION\"" \
    "cpcache.1 is not the section 1 manual page of cpcache $VERSION"
echo "install_test: ok"
