# promise: README, "The UTF-8 decoder": "`CPCACHE_GRAPHEME` chooses: ... or `bundled`"
# needs: pkg-config
# pkg-config sees the libgrapheme 2 that configure is told to leave.
set(ENV{PKG_CONFIG_LIBDIR} ${LIBGRAPHEME}/lib/pkgconfig)
configure(-DCPCACHE_GRAPHEME=bundled)
run(${PKG_CONFIG} --modversion libgrapheme)
