# promise: README, "Build options": "`CPCACHE_FUZZ` (`OFF`): build the libFuzzer targets; clang only."
# needs: gnu clang
# Refused with g++, then configured in the same folder as the error says.
configure(-DCPCACHE_FUZZ=ON)
configure(--fresh -DCPCACHE_FUZZ=ON -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX})
