# promise: README, "Build options": "Sanitized builds leave them out" (the build's checks), and HACKING: the valgrind tests only "where the build is not sanitized"
configure(-DCMAKE_C_FLAGS=-fsanitize=undefined -DCMAKE_CXX_FLAGS=-fsanitize=undefined
    -DBUILD_TESTING=ON -DCPCACHE_BUILD_CHECKS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
run(LINES "Test +#" ${CTEST} -N)
