# promise: README, "Build options": "`CPCACHE_BUILD_CHECKS` (`OFF`; every preset turns it on)", its default
# needs: copy
run(LINES "^Total Tests" ${CTEST} --test-dir ${COPY} -C Release -N -L ^build$)
