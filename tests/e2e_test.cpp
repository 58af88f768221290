// The built program, run as a user runs it: its whole output, its standard
// error and its exit status.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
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
    int signal = 0;   // the signal that ended the program, 0 when it exited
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
    std::string path{};
    int fd = -1;
    bool closed = false;
};

// How the program is run: with `args`, its standard output sent to `out`
// and, when `address_limit` is not 0, that limit on its address space
// (RLIMIT_AS). `setup` tells the copy built for it how to set up its
// standard output (the modes of stdout_setup.cpp).
// With `close_fails`, every close of descriptor 1 fails with EIO, as on a
// file system that reports a delayed write error at close.
struct launch {
    std::vector<std::string> args{};
    output out{};
    rlim_t address_limit = 0;
    const char *program = CPCACHE_BIN;
    const char *setup = nullptr;
    bool close_fails = false;
};

// What a child that cannot arrange what its launch asks for on this host
// exits with, and says on standard error: the seccomp filter here, the
// streams of its own that the copy sets up in stdout_setup.cpp. Only this
// status with this line counts as a skip: a program that merely exits 125
// still fails.
constexpr int kCannot = 125;
constexpr char kNoFilter[] = "cannot install the seccomp filter\n";
constexpr char kNoStreamOfItsOwn[] = "cpcache_stdout: only glibc lets a program replace stdout\n";

// The null-terminated array of pointers to `words`, as execve takes it.
std::vector<char *> c_array(std::vector<std::string> &words) {
    std::vector<char *> array;
    array.reserve(words.size() + 1);
    for (std::string &w : words) array.push_back(w.data());
    array.push_back(nullptr);
    return array;
}

// Installs a seccomp filter under which close(1) fails with EIO; every
// other system call runs as before. False where the kernel refuses it.
bool fail_close_of_stdout() {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#else
    constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
        // The low half of the first argument, on these little-endian machines.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

run_result run(launch l) {
    output &out = l.out;
    const bool own_out = out.path.empty() && out.fd < 0 && !out.closed;
    if (own_out) out.path = temp_path("out");
    const std::string err_path = temp_path("err");
    std::vector<std::string> words{l.program};
    words.insert(words.end(), l.args.begin(), l.args.end());
    const std::vector<char *> argv = c_array(words);
    std::vector<std::string> variables;
    for (char **v = environ; *v != nullptr; ++v) variables.emplace_back(*v);
    if (l.setup != nullptr) variables.push_back(std::string("CPCACHE_TEST_STDOUT=") + l.setup);
    const std::vector<char *> envp = c_array(variables);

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
        const rlimit limit{l.address_limit, l.address_limit};
        if (l.address_limit != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        // A program that prints without end fails at 1 MiB of output instead
        // of filling the disk, or after 10 s of processor time where its
        // output takes everything.
        const rlimit file_size{1 << 20, 1 << 20};
        const rlimit cpu_time{10, 10};
        if (setrlimit(RLIMIT_FSIZE, &file_size) != 0 || setrlimit(RLIMIT_CPU, &cpu_time) != 0) {
            _exit(127);
        }
        // As a shell starts a program, whatever this process was started
        // with: SIGPIPE, which an ignoring parent would pass on, ends it.
        if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR) _exit(127);
        if (l.close_fails && !fail_close_of_stdout()) {
            [[maybe_unused]] const ssize_t said = write(2, kNoFilter, sizeof kNoFilter - 1);
            _exit(kCannot);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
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
        const run_result r = run({.args = args});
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

// A write that fails is reported with its cause, whatever the buffering of
// standard output: fully buffered (a file), the trace is written at the
// final flush; line-buffered (a terminal) or unbuffered, as it is printed,
// and the final close then succeeds. A close that fails after every write
// succeeded is reported with the close's cause; where a write failed too,
// the cause is the write's. The copy of the program built with another
// buffering shows that on any host, with no terminal.
TEST(Program, FailedWriteIsReportedWithItsCauseAndExitsOne) {
    const std::string expected = slurp(CPCACHE_EXPECTED);
    struct row {
        const char *what;
        output out;
        bool close_fails;
        int cause;
    };
    const row rows[] = {
        {"full device", {"/dev/full"}, false, ENOSPC},
        {"closed standard output", {"", -1, true}, false, EBADF},
        {"close that fails late", {}, true, EIO},
        {"full device and a close that fails", {"/dev/full"}, true, ENOSPC},
    };
    struct mode {
        const char *buffering;
        const char *program;
        const char *name;
    };
    const mode modes[] = {
        {nullptr, CPCACHE_BIN, "cpcache"},
        {"line", CPCACHE_STDOUT_BIN, "cpcache_stdout"},
        {"none", CPCACHE_STDOUT_BIN, "cpcache_stdout"},
    };
    bool no_filter = false;
    for (const mode &m : modes) {
        for (const row &r : rows) {
            const std::string what = std::string(r.what) + ", buffering " +
                                     (m.buffering != nullptr ? m.buffering : "full");
            const run_result got = run({.out = r.out,
                                        .program = m.program,
                                        .setup = m.buffering,
                                        .close_fails = r.close_fails});
            if (r.close_fails && got.status == kCannot && got.err == kNoFilter) {
                no_filter = true;
                continue;
            }
            EXPECT_EQ(got.status, 1) << what;
            EXPECT_EQ(got.err, std::string(m.name) + ": cannot write standard output: " +
                                   std::strerror(r.cause) + "\n")
                << what;
            // The close failed only after the whole trace was written.
            if (r.out.path.empty() && !r.out.closed) {
                EXPECT_EQ(got.out, expected) << what;
            }
        }
    }
    if (no_filter) {
        GTEST_SKIP() << "the rows whose close fails were not run: no seccomp filter can be "
                        "installed here";
    }
}

// A line that fails among lines that are written fails the trace, with
// the cause of the first failure, whatever fails after it.
TEST(Program, FirstFailedWriteAmongOthersGivesTheCause) {
    for (const char *mode : {"first-fails", "first-and-second-fail"}) {
        const run_result got = run({.program = CPCACHE_STDOUT_BIN, .setup = mode});
        if (got.status == kCannot && got.err == kNoStreamOfItsOwn) GTEST_SKIP() << got.err;
        EXPECT_EQ(got.status, 1) << mode;
        EXPECT_EQ(got.err, std::string("cpcache_stdout: cannot write standard output: ") +
                               std::strerror(EIO) + "\n")
            << mode;
    }
}

// A write that fails and leaves errno 0 is still a failure, reported
// without a cause rather than with a stale or made-up one.
TEST(Program, FailedWriteWithoutACauseIsReportedWithoutOne) {
    const run_result got = run({.program = CPCACHE_STDOUT_BIN, .setup = "causeless"});
    if (got.status == kCannot && got.err == kNoStreamOfItsOwn) GTEST_SKIP() << got.err;
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "cpcache_stdout: cannot write standard output\n");
}

// A hung-up terminal fails every write with EIO. Where the C library makes
// a terminal's stream line-buffered, the first line printed fails; where it
// asks the terminal first (musl asks for its window size, which fails too),
// the stream is fully buffered and the final flush fails. Either way the
// cause is EIO. Build chroots without devpts can make no terminal.
TEST(Program, FailedWriteToAHungUpTerminalIsReported) {
    const int terminal = hung_up_terminal();
    if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal can be made here";
    const run_result got = run({.out = {"", terminal}});
    close(terminal);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err,
              std::string("cpcache: cannot write standard output: ") + std::strerror(EIO) + "\n");
}

// A pipe whose reader has gone ends the program on SIGPIPE, with nothing
// on standard error, as it ends a filter; a shell reports status 141.
TEST(Program, PipeWithoutAReaderEndsItOnSigpipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0) << std::strerror(errno);
    close(ends[0]);
    const run_result got = run({.out = {"", ends[1]}});
    close(ends[1]);
    EXPECT_EQ(got.signal, SIGPIPE);
    EXPECT_EQ(got.err, "");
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
    const run_result r = run({.address_limit = rlim_t{32} << 20});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

}  // namespace
