// The built program, run as a user runs it: its whole output, its standard
// error and its exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

extern char **environ;

namespace {

struct run_result {
    int status = -1;  // exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string temp_path(const char *name) {
    return temp_dir() + "/cpcache-e2e-" + std::to_string(getpid()) + "-" + name;
}

// Where the program's standard output goes: to the file at `path` (one of
// our own, read back into the result, when empty), to the open descriptor
// `fd`, or nowhere when `closed` is set.
struct output {
    std::string path;
    int fd = -1;
    bool closed = false;
};

// Runs the program with `args` and its standard output sent to `out`.
run_result run(const std::vector<std::string> &args, output out = {}) {
    const bool own_out = out.path.empty() && out.fd < 0 && !out.closed;
    if (own_out) out.path = temp_path("out");
    const std::string err_path = temp_path("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out.closed) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else if (out.fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out.fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out.path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char *> argv{const_cast<char *>(CPCACHE_BIN)};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    run_result r;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CPCACHE_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << CPCACHE_BIN;
    if (rc != 0) return r;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (own_out) {
        r.out = slurp(out.path);
        std::remove(out.path.c_str());
    }
    r.err = slurp(err_path);
    std::remove(err_path.c_str());
    return r;
}

TEST(Program, PrintsTheWholeTraceAndNothingElse) {
    const std::string expected = slurp(CPCACHE_EXPECTED);
    ASSERT_FALSE(expected.empty());
    for (const auto &args : {std::vector<std::string>{}, std::vector<std::string>{"-h", "x y"}}) {
        const run_result r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
}

// The terminal side of a pseudo-terminal whose other side is already
// closed: every write to it fails, at once, with EIO.
int hung_up_terminal() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return -1;
    int slave = -1;
    if (grantpt(master) == 0 && unlockpt(master) == 0) {
        slave = open(ptsname(master), O_WRONLY | O_NOCTTY);
    }
    close(master);
    return slave;
}

// On a hung-up terminal each line is written, and fails, as it is printed,
// so nothing is left for the final close, which succeeds. The earlier
// failure must still count, and with errno no longer telling its cause the
// line gives none.
TEST(Program, FailedWriteIsReportedAndExitsOne) {
    const int terminal = hung_up_terminal();
    ASSERT_GE(terminal, 0);
    struct row {
        const char *what;
        output out;
        const char *err;
    };
    const row rows[] = {
        {"full device",
         {"/dev/full"},
         "cpcache: cannot write standard output: No space left on device\n"},
        {"closed standard output",
         {"", -1, true},
         "cpcache: cannot write standard output: Bad file descriptor\n"},
        {"hung-up terminal", {"", terminal}, "cpcache: cannot write standard output\n"},
    };
    for (const row &r : rows) {
        const run_result got = run({}, r.out);
        EXPECT_EQ(got.status, 1) << r.what;
        EXPECT_EQ(got.err, r.err) << r.what;
    }
    close(terminal);
}

}  // namespace
