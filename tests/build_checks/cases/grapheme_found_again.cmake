# promise: README, "The UTF-8 decoder": "What pkg-config found is kept in the folder: a libgrapheme installed since is taken up by the next configure, one removed since only by a configure that forgets it. `cmake --preset default -U '*GRAPHEME*'` forgets it"
# needs: pkg-config
configure(-DCPCACHE_GRAPHEME=auto)
# Installed since, where PKG_CONFIG_PATH names it.
set(ENV{PKG_CONFIG_PATH} ${LIBGRAPHEME}/lib/pkgconfig)
configure()
# Removed since: kept, until the folder forgets it.
unset(ENV{PKG_CONFIG_PATH})
configure()
configure(-U *GRAPHEME*)
