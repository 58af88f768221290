// The built program, run as a user runs it: its whole output, its standard
// error and its exit status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "asan.h"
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

// The null-terminated array of pointers to `words`, as execve takes it.
std::vector<char *> c_array(std::vector<std::string> &words) {
    std::vector<char *> array;
    array.reserve(words.size() + 1);
    for (std::string &w : words) array.push_back(w.data());
    array.push_back(nullptr);
    return array;
}

// Runs `program` (the program itself unless said otherwise) with `args`,
// its standard output sent to `out` and, when `address_limit` is not 0, that
// limit on its address space (RLIMIT_AS).
run_result run(const std::vector<std::string> &args, output out = {}, rlim_t address_limit = 0,
               const char *program = CPCACHE_BIN) {
    const bool own_out = out.path.empty() && out.fd < 0 && !out.closed;
    if (own_out) out.path = temp_path("out");
    const std::string err_path = temp_path("err");
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    const std::vector<char *> argv = c_array(words);

    run_result r;
    std::fflush(nullptr);
    const pid_t pid = fork();
    EXPECT_GE(pid, 0) << "fork: " << std::strerror(errno);
    if (pid < 0) return r;
    if (pid == 0) {
        // Only calls that are safe between fork and exec; 127 when one fails.
        // Standard error first, so that a closed standard output stays closed.
        const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err_fd < 0 || dup2(err_fd, 2) < 0) _exit(127);
        if (err_fd != 2) close(err_fd);
        if (out.closed) {
            close(1);
        } else {
            const int out_fd =
                out.fd >= 0 ? out.fd : open(out.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out_fd < 0 || dup2(out_fd, 1) < 0) _exit(127);
            if (out_fd != 1) close(out_fd);
        }
        const rlimit limit{address_limit, address_limit};
        if (address_limit != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        // A program that prints without end fails at 1 MiB of output instead
        // of filling the disk, or after 10 s of processor time where its
        // output takes everything.
        const rlimit file_size{1 << 20, 1 << 20};
        const rlimit cpu_time{10, 10};
        if (setrlimit(RLIMIT_FSIZE, &file_size) != 0 || setrlimit(RLIMIT_CPU, &cpu_time) != 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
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

// A full device and a closed standard output: the final close finds the
// failure, with its cause in errno. A line-buffered standard output, as a
// terminal makes it, writes, and fails, as each line is printed, so nothing
// is left for the final close, which succeeds: the earlier failure must
// still count, and with errno no longer telling its cause the line gives
// none. The copy of the program built with a line-buffered standard output
// shows that on any host, with no terminal.
TEST(Program, FailedWriteIsReportedAndExitsOne) {
    struct row {
        const char *what;
        output out;
        const char *program;
        std::string err;
    };
    const std::string line = ": cannot write standard output";
    const row rows[] = {
        {"full device",
         {"/dev/full"},
         CPCACHE_BIN,
         "cpcache" + line + ": " + std::strerror(ENOSPC) + "\n"},
        {"closed standard output",
         {"", -1, true},
         CPCACHE_BIN,
         "cpcache" + line + ": " + std::strerror(EBADF) + "\n"},
        {"full device, line-buffered",
         {"/dev/full"},
         CPCACHE_LINE_BUFFERED_BIN,
         "cpcache_line_buffered" + line + "\n"},
    };
    for (const row &r : rows) {
        const run_result got = run({}, r.out, 0, r.program);
        EXPECT_EQ(got.status, 1) << r.what;
        EXPECT_EQ(got.err, r.err) << r.what;
    }
}

// A hung-up terminal fails every write with EIO. Where the C library makes
// a terminal's stream line-buffered, each line fails as it is printed, as
// on the line-buffered full device, and the line gives no cause; where it
// asks the terminal first (musl asks for its window size, which fails too),
// the stream is fully buffered and the final close fails with EIO. Build
// chroots without devpts can make no terminal.
TEST(Program, FailedWriteToAHungUpTerminalIsReported) {
    const int terminal = hung_up_terminal();
    if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal can be made here";
    const run_result got = run({}, {"", terminal});
    close(terminal);
    EXPECT_EQ(got.status, 1);
    const std::string line = "cpcache: cannot write standard output";
    EXPECT_TRUE(got.err == line + "\n" || got.err == line + ": " + std::strerror(EIO) + "\n")
        << got.err;
}

// With too little address space for the 64 MiB index, every insert fails
// and every get misses: the trace says so for each codepoint, in place of
// the line of the record read back, and the program still exits 0.
TEST(Program, WithoutRoomForTheIndexEveryInsertFails) {
#ifdef CPCACHE_ASAN
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    std::istringstream lines(slurp(CPCACHE_EXPECTED));
    std::string expected;
    int failed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("got ", 0) == 0) {
            line = "failed insert " + line.substr(4);
            ++failed;
        }
        expected += line + "\n";
    }
    ASSERT_EQ(failed, 30);
    const run_result r = run({}, {}, rlim_t{32} << 20);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

}  // namespace
