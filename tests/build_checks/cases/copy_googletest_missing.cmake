# promise: README, "Build options": "Without GoogleTest the program still builds, and the test command fails with one line that says what to install."
# needs: copy
# How many tests the copy has depends on whether valgrind is installed.
run(LINES "^cpcache: |tests failed" ${CTEST} --test-dir ${COPY} -C Release --output-on-failure)
