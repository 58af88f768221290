# promise: README, "Build options": "`CPCACHE_FUZZ` (`OFF`): build the libFuzzer targets; clang only.", and the error's advice works in the folder of the error
# needs: gnu clang
# Refused with this build's compiler, which is not clang, then configured
# in the same folder as the error says. The compiler's name is a pattern.
configure(-DCPCACHE_FUZZ=ON)
configure(--fresh -DCPCACHE_FUZZ=ON -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX})
