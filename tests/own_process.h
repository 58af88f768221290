// Runs a test's body in a child process of its own. The cache's state
// belongs to the whole process and has no reset, so a test that needs a
// cache that has never been used runs its body this way; the test program
// then passes however it is run: by CTest one test at a time, or by hand
// with all its tests, --gtest_repeat or --gtest_shuffle.
//
// The child reports its failures as usual, on the output the two share, and
// ends with status 1 when it had any. Under gdb, `set follow-fork-mode child`
// follows the body into the child.
//
// A test that expects code to end the process runs it with run_child, which
// reads the child's standard error through a pipe. GoogleTest's death tests
// (1.12) keep it in a file in /tmp instead, which a run stopped midway
// leaves there.
#ifndef CPCACHE_TESTS_OWN_PROCESS_H
#define CPCACHE_TESTS_OWN_PROCESS_H

#include <regex.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Runs `body` in a child process and fails the current test when the child
// failed, died or did not end normally.
template <class Body>
void in_own_process(Body body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0) << "fork: " << std::strerror(errno);
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        std::exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid) << "waitpid: " << std::strerror(errno);
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the test's process died of signal " << WTERMSIG(status) << " ("
                      << strsignal(WTERMSIG(status)) << ")";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the test's process failed (status " << WEXITSTATUS(status) << ")";
    }
}

// Everything left to read from `fd`, up to its end or a read error.
inline std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        if (n == 0 || (n < 0 && errno != EINTR)) return text;
    }
}

// How a child process ended: its wait status, and what it wrote on standard
// error.
struct child_end {
    int status = -1;
    std::string err;
};

// Runs `body` in a child process whose standard error is a pipe, and waits
// for it. A body that returns ends the child with status 0, after the line
// "the body returned" on standard error. Status -1 means no child ran.
template <class Body>
child_end run_child(Body body) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, std::string("pipe: ") + std::strerror(errno)};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {-1, std::string("fork: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        body();
        std::fputs("the body returned\n", stderr);
        std::fflush(nullptr);
        _exit(0);
    }
    close(fds[1]);
    child_end end;
    end.err = read_all(fds[0]);
    close(fds[0]);
    while (waitpid(pid, &end.status, 0) < 0) {
        if (errno != EINTR) return {-1, std::string("waitpid: ") + std::strerror(errno)};
    }
    return end;
}

// `text` has a match of `pattern`, a POSIX extended regular expression, as
// GoogleTest's death tests read theirs on Linux.
inline bool matches(const std::string &text, const std::string &pattern) {
    regex_t re;
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    const bool found = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return found;
}

// `body`, in a child process, ends it with exit status `code`, having
// written on standard error what `pattern` matches.
template <class Body>
testing::AssertionResult exits_with(Body body, int code, const std::string &pattern) {
    const child_end end = run_child(body);
    const bool exited = end.status >= 0 && WIFEXITED(end.status);
    if (exited && WEXITSTATUS(end.status) == code && matches(end.err, pattern))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "expected exit status " << code << " and standard error matching\n  " << pattern
           << "\ngot " << (exited ? "exit status " : "wait status ")
           << (exited ? WEXITSTATUS(end.status) : end.status) << " and standard error\n  "
           << end.err;
}

// `body`, in a child process, ends it by a signal or with an exit status
// other than 0 (AddressSanitizer reports a fault and exits with 1).
template <class Body>
testing::AssertionResult dies(Body body) {
    const child_end end = run_child(body);
    if (end.status >= 0 && !(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the child did not die: wait status " << end.status
                                       << ", standard error\n  " << end.err;
}

// EXPECT_EXIT without GoogleTest's file in /tmp: `statement` exits with
// `code` and writes what `pattern` matches on standard error.
#define EXPECT_EXITS(statement, code, pattern) \
    EXPECT_TRUE(exits_with([&] { statement; }, code, pattern))

#endif
