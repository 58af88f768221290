// The utility routines: every fatal path, with its exact line on standard
// error and exit status 1, and the results of the calls that succeed.
//
// The test program is linked with lseek, fread and fclose wrapped (see
// CMakeLists.txt). A test can so make the seek back to the first byte fail,
// make the next read fail for real (the descriptor is swapped for a
// directory's), shrink the file just before it is read, or make the next
// close fail (the descriptor is closed first). The wrapped close also notes
// the access mode the stream's descriptor was opened with. The test program
// is also linked with the allocation watch, to see the blocks the
// allocation routines take and give back.
#include "util.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "alloc_watch.h"
#include "escape.h"
#include "fatal.h"
#include "own_process.h"
#include "temp_dir.h"

namespace {

enum class sabotage { none, seek_back_error, read_error, short_read, close_error };
sabotage next_call = sabotage::none;
int closed_access_mode = -1;  // O_RDONLY, O_WRONLY or O_RDWR

}  // namespace

extern "C" {
off_t __real_lseek(int fd, off_t offset, int whence);
std::size_t __real_fread(void *ptr, std::size_t size, std::size_t n, std::FILE *f);
int __real_fclose(std::FILE *f);

off_t __wrap_lseek(int fd, off_t offset, int whence) {
    if (next_call == sabotage::seek_back_error && whence == SEEK_SET) {
        next_call = sabotage::none;
        errno = EIO;
        return -1;
    }
    return __real_lseek(fd, offset, whence);
}

// The name that lseek has where the headers ask for 64-bit offsets
// (_FILE_OFFSET_BITS=64); off_t is 64 bits wide either way.
off_t __wrap_lseek64(int fd, off_t offset, int whence) { return __wrap_lseek(fd, offset, whence); }

std::size_t __wrap_fread(void *ptr, std::size_t size, std::size_t n, std::FILE *f) {
    if (next_call == sabotage::read_error) {
        const int dir = open("/", O_RDONLY | O_DIRECTORY);
        dup2(dir, fileno(f));
        close(dir);
        next_call = sabotage::none;
    } else if (next_call == sabotage::short_read) {
        // The stream is read-only; truncate the file through its name.
        const std::string self = "/proc/self/fd/" + std::to_string(fileno(f));
        if (truncate(self.c_str(), 2) != 0) std::abort();
        next_call = sabotage::none;
    }
    return __real_fread(ptr, size, n, f);
}

int __wrap_fclose(std::FILE *f) {
    const int flags = fcntl(fileno(f), F_GETFL);
    closed_access_mode = flags == -1 ? -1 : flags & O_ACCMODE;
    if (next_call == sabotage::close_error) {
        close(fileno(f));
        next_call = sabotage::none;
    }
    return __real_fclose(f);
}
}

namespace {

class UtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_dir(temp_dir(), "cpcache-util");
        ASSERT_NE(dir, "") << "cannot make a directory under " << temp_dir();
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        EXPECT_FALSE(ec) << ec.message();
    }

    std::string file(const std::string &name, const std::string &content) {
        const std::string path = dir + "/" + name;
        std::FILE *f = std::fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return path;
        EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), f), content.size());
        std::fclose(f);
        return path;
    }

    // A file of `length` bytes that takes no disk space.
    std::string sparse(const std::string &name, off_t length) {
        const std::string path = dir + "/" + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, length), 0);
        close(fd);
        return path;
    }

    std::string dir;
    void *buf = nullptr;
    int size = -1;
};

using UtilDeathTest = UtilTest;

TEST_F(UtilDeathTest, NullArgumentsAreCheckedInOrder) {
    const std::string path = file("five", "12345");
    const char *p = path.c_str();
    EXPECT_EXITS(dump_file(nullptr, nullptr, nullptr), 1, fatal("NULL filename", EINVAL));
    EXPECT_EXITS(dump_file(nullptr, &buf, &size), 1, fatal("NULL filename", EINVAL));
    EXPECT_EXITS(dump_file(p, nullptr, nullptr), 1, fatal("No buffer specified", EINVAL));
    EXPECT_EXITS(dump_file(p, &buf, nullptr), 1, fatal("Nowhere to store buffer size", EINVAL));
    EXPECT_EXITS(map_file(nullptr, nullptr, nullptr), 1, fatal("NULL filename", EINVAL));
    EXPECT_EXITS(map_file(&buf, &size, nullptr), 1, fatal("NULL filename", EINVAL));
    EXPECT_EXITS(map_file(nullptr, nullptr, p), 1, fatal("No buffer specified", EINVAL));
    EXPECT_EXITS(map_file(&buf, nullptr, p), 1, fatal("Nowhere to store buffer size", EINVAL));
}

// Files both routines refuse, with the same line from each, at once: a
// routine still waiting after ten seconds is ended by SIGALRM. A FIFO is
// refused whether or not a process has it open for writing.
TEST_F(UtilDeathTest, UnusableFilesEndTheProcess) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string fifo = dir + "/fifo";
    const std::string fifo_with_writer = dir + "/fifo-with-writer";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(fifo_with_writer.c_str(), 0600), 0);
    // Opened for reading and writing, which does not wait for a reader.
    const int writer = open(fifo_with_writer.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    struct row {
        std::string path;
        std::string message;
        int errnum;
    };
    const std::string missing = dir + "/missing";
    const std::string two_gib = sparse("two-gib", off_t{1} << 31);
    const std::string huge = sparse("huge", off_t{1} << 40);
    std::vector<row> rows = {
        {missing, "Cannot open file " + missing, ENOENT},
        {dir, "Cannot open file " + dir, EISDIR},
        {"/proc/self/fd/" + std::to_string(fds[0]), "lseek() failed", ESPIPE},
        {fifo, "lseek() failed", ESPIPE},
        {fifo_with_writer, "lseek() failed", ESPIPE},
        {two_gib, "File " + two_gib + " too large", EFBIG},
        {huge, "File " + huge + " too large", EFBIG},
    };
    // A file that may be positioned, but not at its end, as the kernel's seq
    // files are where it refuses SEEK_END on them.
    const char *status = "/proc/self/status";
    if (const int status_fd = open(status, O_RDONLY); status_fd >= 0) {
        if (lseek(status_fd, 0, SEEK_END) == -1) {
            const int refused = errno;
            rows.push_back({status, "lseek() failed", refused});
        }
        close(status_fd);
    }
    // A directory on tmpfs, where, unlike on ext4, a seek to its end fails.
    const char *shm_dir = "/dev/shm";
    struct stat shm = {};
    const bool has_shm = stat(shm_dir, &shm) == 0 && S_ISDIR(shm.st_mode);
    if (has_shm) rows.push_back({shm_dir, std::string("Cannot open file ") + shm_dir, EISDIR});
    for (const row &r : rows) {
        EXPECT_EXITS(
            {
                alarm(10);
                dump_file(r.path.c_str(), &buf, &size);
            },
            1, fatal(r.message, r.errnum))
            << r.path;
        EXPECT_EXITS(
            {
                alarm(10);
                map_file(&buf, &size, r.path.c_str());
            },
            1, fatal(r.message, r.errnum))
            << r.path;
    }
    close(fds[0]);
    close(fds[1]);
    close(writer);
    if (!has_shm) GTEST_SKIP() << "no /dev/shm: the directory on tmpfs was left out";
}

TEST_F(UtilDeathTest, EmptyFileCannotBeMapped) {
    const std::string empty = file("empty", "");
    EXPECT_EXITS(map_file(&buf, &size, empty.c_str()), 1, fatal("mmap() failed", EINVAL));
}

// A call that fails midway, in each routine that makes it: the close in both,
// the seek back to the first byte and the read in dump_file alone.
TEST_F(UtilDeathTest, FailedCallsEndTheProcess) {
    const std::string path = file("five", "12345");
    struct row {
        sabotage call;
        std::string message;
        int errnum;
        bool maps;  // map_file makes the call too
    };
    const row rows[] = {
        {sabotage::seek_back_error, "lseek() failed", EIO, false},
        {sabotage::read_error, "Error reading file " + path, EISDIR, false},
        {sabotage::close_error, "Error closing file", EBADF, true},
    };
    for (const row &r : rows) {
        EXPECT_EXITS(
            {
                next_call = r.call;
                dump_file(path.c_str(), &buf, &size);
            },
            1, fatal(r.message, r.errnum))
            << r.message;
        if (!r.maps) continue;
        EXPECT_EXITS(
            {
                next_call = r.call;
                map_file(&buf, &size, path.c_str());
            },
            1, fatal(r.message, r.errnum))
            << r.message;
    }
}

// The file may be written, but the mapping of it may not: a write through
// it faults.
TEST_F(UtilDeathTest, MappingIsReadOnly) {
    map_file(&buf, &size, file("five", "12345").c_str());
    ASSERT_EQ(size, 5);
    EXPECT_TRUE(dies([&] { static_cast<volatile char *>(buf)[0] = 'x'; }));
    EXPECT_EQ(munmap(buf, 5), 0);
}

const std::string kWithNul("ab\0cd", 5);

TEST_F(UtilTest, DumpFileReadsEveryByte) {
    dump_file(file("nul", kWithNul).c_str(), &buf, &size);
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::string(static_cast<char *>(buf), 5), kWithNul);
    efree(buf);
}

TEST_F(UtilTest, DumpFileOfAnEmptyFileGivesSizeZeroAndABlock) {
    dump_file(file("empty", "").c_str(), &buf, &size);
    EXPECT_EQ(size, 0);
    EXPECT_NE(buf, nullptr);
    efree(buf);
}

TEST_F(UtilTest, ShortReadIsNoFailureAndGivesTheCountRead) {
    const std::string path = file("shrinks", "12345");
    next_call = sabotage::short_read;
    dump_file(path.c_str(), &buf, &size);
    ASSERT_EQ(size, 2);
    EXPECT_EQ(std::string(static_cast<char *>(buf), 2), "12");
    efree(buf);
}

// The permissions of the mapping that starts at `p`, as /proc/self/maps
// shows them ("r--p"), or "" when no mapping starts there.
std::string mapping_permissions(const void *p) {
    std::FILE *maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return "";
    unsigned long start = 0;
    char perms[5] = "";
    std::string found;
    char line[4096];
    while (found.empty() && std::fgets(line, sizeof line, maps) != nullptr) {
        if (std::sscanf(line, "%lx-%*x %4s", &start, perms) == 2 &&
            start == reinterpret_cast<std::uintptr_t>(p)) {
            found = perms;
        }
    }
    std::fclose(maps);
    return found;
}

// The mapping is private, read-only and not executable, and it stays when
// the stream is closed.
TEST_F(UtilTest, MapFileMapsEveryByteAndOutlivesTheStream) {
    map_file(&buf, &size, file("nul", kWithNul).c_str());
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::string(static_cast<char *>(buf), 5), kWithNul);
    EXPECT_EQ(mapping_permissions(buf), "r--p");
    EXPECT_EQ(munmap(buf, 5), 0);
}

// The largest size that fits an int; mapped, not read, so nothing is
// allocated for it, and no page of it is read until it is used.
TEST_F(UtilTest, MapFileTakesAFileOfIntMaxBytes) {
    map_file(&buf, &size, sparse("largest", INT_MAX).c_str());
    ASSERT_EQ(size, INT_MAX);
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident((static_cast<std::size_t>(size) + page - 1) / page);
    ASSERT_EQ(mincore(buf, static_cast<std::size_t>(size), resident.data()), 0);
    std::size_t read = 0;
    for (unsigned char r : resident) read += r & 1;
    EXPECT_EQ(read, 0u) << "pages read in by the mapping itself";
    EXPECT_EQ(static_cast<char *>(buf)[INT_MAX - 1], 0);
    EXPECT_EQ(munmap(buf, static_cast<std::size_t>(size)), 0);
}

// A file that its owner may not write is loaded by both routines, which
// open their files for reading only: a routine that asked for more would be
// refused here by anyone but root, and the descriptor that each closes is
// seen to be read-only, whoever runs the test.
TEST_F(UtilTest, FileThatMayNotBeWrittenLoads) {
    const std::string path = file("read-only", kWithNul);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    closed_access_mode = -1;
    map_file(&buf, &size, path.c_str());
    EXPECT_EQ(closed_access_mode, O_RDONLY) << "map_file";
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::string(static_cast<char *>(buf), 5), kWithNul);
    EXPECT_EQ(munmap(buf, 5), 0);
    closed_access_mode = -1;
    dump_file(path.c_str(), &buf, &size);
    EXPECT_EQ(closed_access_mode, O_RDONLY) << "dump_file";
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::string(static_cast<char *>(buf), 5), kWithNul);
    efree(buf);
}

// Each routine takes one block, which efree gives back.
TEST(Util, AllocationsAreUsableAndReleased) {
    alloc_watch_start();
    auto *p = static_cast<unsigned char *>(emalloc(64));
    std::memset(p, 0xAB, 64);
    escape(p);
    efree(p);
    const alloc_counts malloced = alloc_watch_stop();

    alloc_watch_start();
    auto *z = static_cast<unsigned char *>(ecalloc(16, 4));
    bool zeroed = true;
    for (int i = 0; i < 64; ++i) zeroed = zeroed && z[i] == 0;
    escape(z);
    efree(z);
    efree(nullptr);
    const alloc_counts calloced = alloc_watch_stop();

    EXPECT_EQ(malloced.requests, 1);
    EXPECT_EQ(malloced.live, 0);
    EXPECT_EQ(calloced.requests, 1);
    EXPECT_EQ(calloced.live, 0);
    EXPECT_TRUE(zeroed);
}

// A caller can read the table but change neither an entry nor its digits.
static_assert(std::is_same_v<decltype(bit_rep), const char *const[16]>);

TEST(Util, BitRepHoldsTheDigitsOfEachNibble) {
    for (int i = 0; i < 16; ++i) {
        std::string digits;
        for (int bit = 3; bit >= 0; --bit) digits += ((i >> bit) & 1) != 0 ? '1' : '0';
        EXPECT_STREQ(bit_rep[i], digits.c_str()) << i;
    }
}

// What `body` prints on standard output, read through a pipe, which holds
// the few bytes these tests print (GoogleTest's capture keeps them in a file
// in /tmp).
template <class Body>
std::string stdout_of(Body body) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string out = read_all(fds[0]);
    close(fds[0]);
    return out;
}

TEST(Util, PrintByteWritesEightDigitsAndNoNewline) {
    struct row {
        unsigned char b;
        const char *digits;
    };
    const row rows[] = {
        {0xA5, "10100101"}, {0x00, "00000000"}, {0xFF, "11111111"},
        {0x01, "00000001"}, {0x80, "10000000"}, {0x3C, "00111100"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(stdout_of([&] { print_byte(r.b); }), r.digits) << int{r.b};
    }
    EXPECT_EQ(stdout_of([] {
                  print_byte(0x0F);
                  print_byte(0xF0);
              }),
              "0000111111110000");
}

}  // namespace
