# promise: README, "What it needs": "Configuring for a 32-bit target (`-m32`, say) stops: where 32-bit libraries are installed, with the project's line that says so"
# The compilers' checks only compile, so that the project's line is reached
# where no 32-bit library is installed either.
configure(-DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY)
