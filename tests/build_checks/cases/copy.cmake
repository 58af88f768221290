# promise: README, "Build options": "Without GoogleTest the program still builds"
# needs: pkg-config
# A packager's copy, built once for the cases copy_*, with no build type
# (a multi-configuration generator builds Release). It requires the stand-in
# libgrapheme, finds neither GoogleTest nor Google Benchmark, and puts the
# program in a folder of its own choosing and the page in the default one.
# It is dated by SOURCE_DATE_EPOCH (172799, the last second of 1970-01-02)
# in a time zone where that is already the next day. CMAKE_SYSTEM_NAME
# makes CMake take it for a cross build, as a toolchain file does.
set(ENV{PKG_CONFIG_LIBDIR} ${LIBGRAPHEME}/lib/pkgconfig)
set(ENV{SOURCE_DATE_EPOCH} 172799)
set(ENV{TZ} XYZ-14)
# The tests and the benchmarks are left to their defaults.
configure(-U BUILD_TESTING -U CPCACHE_BENCHMARKS -DCPCACHE_GRAPHEME=system
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_INSTALL_BINDIR=sbin -DCMAKE_SYSTEM_NAME=${CMAKE_HOST_SYSTEM_NAME})
run(QUIET ${CMAKE_COMMAND} --build . --config Release)
