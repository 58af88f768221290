// Linked into a copy of the program: makes its standard output line-buffered
// before main runs, as a terminal makes it on most C libraries, so that each
// line is written, and can fail, as it is printed. A C++ initializer does it,
// so it holds with any C library and on any host, with no terminal and
// nothing preloaded.
#include <cstdio>

namespace {

[[maybe_unused]] const bool line_buffered = std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) == 0;

}  // namespace
