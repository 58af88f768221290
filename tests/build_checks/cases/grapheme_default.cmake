# promise: README, "The UTF-8 decoder": "`CPCACHE_GRAPHEME` chooses: `auto` (the default)"
# needs: pkg-config
set(ENV{PKG_CONFIG_LIBDIR} ${LIBGRAPHEME}/lib/pkgconfig)
configure()
run(LINES "^CPCACHE_GRAPHEME:" ${CMAKE_COMMAND} -N -L .)
