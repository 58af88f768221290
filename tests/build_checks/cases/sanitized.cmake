# promise: HACKING, "The tests and their labels": the valgrind tests run "where valgrind is installed and the build is not sanitized", and the build's checks "where `CPCACHE_BUILD_CHECKS` is on and the build is not sanitized"
configure(-DCMAKE_C_FLAGS=-fsanitize=undefined -DCMAKE_CXX_FLAGS=-fsanitize=undefined
    -DBUILD_TESTING=ON -DCPCACHE_BUILD_CHECKS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
run(LINES "Test +#" ${CTEST} -N)
