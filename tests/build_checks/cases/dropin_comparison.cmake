# promise: README, "Build options": configure prints a line for each part it leaves out, "the drop-in's comparison with libgrapheme (without the library)"
# needs: pkg-config googletest
set(tests -DBUILD_TESTING=ON -DGTest_DIR=${GTEST_DIR})
configure(${tests})
set(ENV{PKG_CONFIG_PATH} ${LIBGRAPHEME}/lib/pkgconfig)
configure(${tests})
configure(${tests} -DCPCACHE_GRAPHEME=bundled)
