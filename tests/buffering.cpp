// Linked into a copy of the program: before main runs, sets the buffering of
// its standard output from CPCACHE_TEST_BUFFERING, "line" (as a terminal
// makes it on most C libraries, or `stdbuf -oL`) or "none" (`stdbuf -o0`),
// so that each line, or each write, is written, and can fail, as it is
// printed. A C++ initializer does it, so it holds with any C library and on
// any host, with no terminal and nothing preloaded.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Sets the mode; any other value, or none, leaves the C library's choice.
bool set_buffering() {
    const char *mode = std::getenv("CPCACHE_TEST_BUFFERING");
    if (mode == nullptr) return false;
    if (std::strcmp(mode, "line") == 0) return std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) == 0;
    if (std::strcmp(mode, "none") == 0) return std::setvbuf(stdout, nullptr, _IONBF, 0) == 0;
    return false;
}

[[maybe_unused]] const bool buffering_set = set_buffering();

}  // namespace
