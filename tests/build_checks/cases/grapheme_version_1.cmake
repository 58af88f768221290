# promise: README, "The UTF-8 decoder": "CMake looks for the library through pkg-config (module `libgrapheme`, version 2 or later)"
# needs: pkg-config
# pkg-config sees the libgrapheme 1 that configure passes over.
set(ENV{PKG_CONFIG_LIBDIR} ${LIBGRAPHEME_1})
configure()
run(${PKG_CONFIG} --modversion libgrapheme)
