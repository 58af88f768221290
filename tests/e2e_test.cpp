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
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/cpcache-e2e-" + std::to_string(getpid()) +
           "-" + name;
}

// Runs the program with `args`. Standard output goes to `out_path` (a file
// of our own when empty), or is closed when `close_out` is set.
run_result run(const std::vector<std::string> &args, std::string out_path = "",
               bool close_out = false) {
    const bool own_out = out_path.empty() && !close_out;
    if (own_out) out_path = temp_path("out");
    const std::string err_path = temp_path("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (close_out) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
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
        r.out = slurp(out_path);
        std::remove(out_path.c_str());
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

TEST(Program, FailedWriteIsReportedAndExitsOne) {
    struct row {
        const char *what;
        const char *out_path;
        bool close_out;
        const char *err;
    };
    const row rows[] = {
        {"full device", "/dev/full", false,
         "cpcache: cannot write standard output: No space left on device\n"},
        {"closed standard output", "", true,
         "cpcache: cannot write standard output: Bad file descriptor\n"},
    };
    for (const row &r : rows) {
        const run_result got = run({}, r.out_path, r.close_out);
        EXPECT_EQ(got.status, 1) << r.what;
        EXPECT_EQ(got.err, r.err) << r.what;
    }
}

}  // namespace
