# promise: HACKING, "The tests and their labels": "where the library is a static one, linked into the test program, that check is skipped, with a line that says why"
# needs: pkg-config googletest
# A libgrapheme installed as a static library alone: the comparison still
# runs, call for call.
set(ENV{PKG_CONFIG_LIBDIR} ${STATIC_LIBGRAPHEME}/lib/pkgconfig)
configure(-DBUILD_TESTING=ON -DGTest_DIR=${GTEST_DIR})
run(QUIET ${CMAKE_COMMAND} --build . --target dropin_test)
file(GLOB_RECURSE program "${folder_glob}/tests/*dropin_test")
run(LINES "static library|^compared |^\\[  (PASSED|SKIPPED) +\\] [0-9]" ${program})
