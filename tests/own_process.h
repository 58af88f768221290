// Runs a test's body in a child process of its own. The cache's state
// belongs to the whole process and has no reset, so a test that needs a
// cache that has never been used runs its body this way; the test program
// then passes however it is run: by CTest one test at a time, or by hand
// with all its tests, --gtest_repeat or --gtest_shuffle.
//
// The child reports its failures as usual, on the output the two share, and
// ends with status 1 when it had any. Under gdb, `set follow-fork-mode child`
// follows the body into the child.
#ifndef CPCACHE_TESTS_OWN_PROCESS_H
#define CPCACHE_TESTS_OWN_PROCESS_H

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

#endif
