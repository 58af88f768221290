# promise: README, "Build options": "Without GoogleTest the program still builds, and the test command fails with one line that says what to install."
# needs: copy
# The test that stands for the unit tests, alone, so that another test's
# failure in the copy is not taken for it.
run(LINES "^cpcache: |tests failed" ${CTEST} --test-dir ${COPY} -C Release -R ^googletest$
    --output-on-failure)
