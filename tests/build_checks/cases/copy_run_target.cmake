# promise: README, "Quick start": "The first command builds the program in `build/default` and runs it" (its run target), in a build that CMake takes for a cross build too
# needs: copy
run(LINES "^<trace>$" ${CMAKE_COMMAND} --build ${COPY} --config Release --target run)
