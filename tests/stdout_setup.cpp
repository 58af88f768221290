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
//
// "first-fails" and "first-and-second-fail" replace it, line-buffered, with
// a stream whose first write (the first line) fails with EIO, and whose
// second fails with ENOSPC in the second mode; every other write goes to
// descriptor 1. Only glibc lets a program do so, as above.
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void cannot(const char *what, const char *mode) {
    std::fprintf(stderr, "cpcache_stdout: %s%s\n", what, mode);
    std::_Exit(125);
}

ssize_t fail_without_cause(void * /*cookie*/, const char * /*data*/, size_t /*size*/) {
    errno = 0;
    return -1;
}

int close_leaving_errno(void * /*cookie*/) {
    errno = ENOTTY;
    return 0;
}

// The causes of the stream's first writes, 0 for one that is written.
int fail_with[2];
int writes;

ssize_t fail_some(void * /*cookie*/, const char *data, size_t size) {
    const int n = writes++;
    if (n < 2 && fail_with[n] != 0) {
        errno = fail_with[n];
        return -1;
    }
    return write(1, data, size);
}

int close_descriptor(void * /*cookie*/) { return close(1); }

// Replaces stdout with a line-buffered stream of `writer` and `closer`.
void replace_stdout(ssize_t (*writer)(void *, const char *, size_t), int (*closer)(void *),
                    const char *mode) {
#ifdef __GLIBC__
    FILE *stream = fopencookie(nullptr, "w", {nullptr, writer, nullptr, closer});
    if (stream == nullptr || std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ) != 0) {
        cannot("cannot set up ", mode);
    }
    stdout = stream;
#else
    static_cast<void>(writer);
    static_cast<void>(closer);
    static_cast<void>(mode);
    cannot("only glibc lets a program replace stdout", "");
#endif
}

bool set_up() {
    const char *mode = std::getenv("CPCACHE_TEST_STDOUT");
    if (mode == nullptr) return false;
    if (std::strcmp(mode, "line") == 0) {
        if (std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) != 0) cannot("cannot set up ", mode);
    } else if (std::strcmp(mode, "none") == 0) {
        if (std::setvbuf(stdout, nullptr, _IONBF, 0) != 0) cannot("cannot set up ", mode);
    } else if (std::strcmp(mode, "causeless") == 0) {
        replace_stdout(fail_without_cause, close_leaving_errno, mode);
    } else if (std::strcmp(mode, "first-fails") == 0) {
        fail_with[0] = EIO;
        replace_stdout(fail_some, close_descriptor, mode);
    } else if (std::strcmp(mode, "first-and-second-fail") == 0) {
        fail_with[0] = EIO;
        fail_with[1] = ENOSPC;
        replace_stdout(fail_some, close_descriptor, mode);
    } else {
        cannot("no such mode: ", mode);
    }
    return true;
}

[[maybe_unused]] const bool set = set_up();

}  // namespace
