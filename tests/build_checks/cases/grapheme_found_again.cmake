# promise: README, "The UTF-8 decoder": "What pkg-config found is kept in the folder: a libgrapheme installed since is taken up by the next configure, one removed since only by a configure that forgets it. `cmake --preset default -U '*GRAPHEME*'` forgets it and keeps every other `-D`, though it also resets `CPCACHE_GRAPHEME` to `auto`"
# needs: pkg-config
# With CPCACHE_GRAPHEME at its default throughout; a -D given once, which
# the folder must keep.
configure(-DCPCACHE_BUILD_CHECKS=ON)
# Installed since, where PKG_CONFIG_PATH names it.
set(ENV{PKG_CONFIG_PATH} ${LIBGRAPHEME}/lib/pkgconfig)
configure()
# Removed since: kept, until the folder forgets it.
unset(ENV{PKG_CONFIG_PATH})
configure()
configure(-DCPCACHE_GRAPHEME=bundled)
configure(-U *GRAPHEME*)
run(LINES "^CPCACHE_(GRAPHEME|BUILD_CHECKS):" ${CMAKE_COMMAND} -N -L .)
