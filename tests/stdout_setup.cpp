// Linked into a copy of the program: before main runs, sets up its standard
// output as CPCACHE_TEST_STDOUT says. "line" makes it line-buffered (as a
// terminal makes it on most C libraries, or `stdbuf -oL`) and "none"
// unbuffered (`stdbuf -o0`), so that each line, or each write, is written,
// and can fail, as it is printed. "causeless" replaces it with a stream
// whose writes fail and leave errno 0, as no C library's own do, so that
// the failure's cause is truly unknown, and whose close succeeds but leaves
// errno set, as a successful call may; only glibc lets a program replace
// stdout, and elsewhere the copy says so and exits at once with status 125.
// A mode that is unknown or cannot be set up ends the copy the same way,
// with a line of its own, so that no test runs on an output it did not ask
// for. C++ initializers do it, so that it holds with no terminal and nothing
// preloaded.
#include <stdio.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#ifdef __GLIBC__
ssize_t fail_without_cause(void * /*cookie*/, const char * /*data*/, size_t /*size*/) {
    errno = 0;
    return -1;
}

int close_leaving_errno(void * /*cookie*/) {
    errno = ENOTTY;
    return 0;
}
#endif

[[noreturn]] void cannot(const char *what, const char *mode) {
    std::fprintf(stderr, "cpcache_stdout: %s%s\n", what, mode);
    std::_Exit(125);
}

bool set_up() {
    const char *mode = std::getenv("CPCACHE_TEST_STDOUT");
    if (mode == nullptr) return false;
    if (std::strcmp(mode, "line") == 0) {
        if (std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) != 0) cannot("cannot set up ", mode);
    } else if (std::strcmp(mode, "none") == 0) {
        if (std::setvbuf(stdout, nullptr, _IONBF, 0) != 0) cannot("cannot set up ", mode);
    } else if (std::strcmp(mode, "causeless") == 0) {
#ifdef __GLIBC__
        FILE *failing =
            fopencookie(nullptr, "w", {nullptr, fail_without_cause, nullptr, close_leaving_errno});
        if (failing == nullptr) cannot("cannot set up ", mode);
        stdout = failing;
#else
        cannot("only glibc lets a program replace stdout", "");
#endif
    } else {
        cannot("no such mode: ", mode);
    }
    return true;
}

[[maybe_unused]] const bool set = set_up();

}  // namespace
