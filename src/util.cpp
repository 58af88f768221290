// Utility routines. Each failure ends the process through err(3), which
// prints the program's name, the message and the text for errno.
#include "util.h"

#include <err.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

const char *const bit_rep[16] = {
    "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
    "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111",
};

namespace {

[[noreturn]] void invalid(const char *message) {
    errno = EINVAL;
    err(1, "%s", message);
}

// Opens `path` for reading and returns the stream, its descriptor at the
// file's end, and the file's length, which must fit the callers' int. The
// open does not wait: a FIFO that no process has open for writing would
// otherwise block it forever. A FIFO is then refused at the seek, as a pipe
// is. O_NONBLOCK stays set: regular files and block devices, the files that
// have an end to seek to, ignore it.
// Directories are refused: they open, and their end offset is meaningless.
std::FILE *open_sized(const char *path, int *size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    std::FILE *f = fd == -1 ? nullptr : fdopen(fd, "r");
    if (f == nullptr) err(1, "Cannot open file %s", path);
    struct stat st = {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        err(1, "Cannot open file %s", path);
    }
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end == -1) err(1, "lseek() failed");
    if (end > INT_MAX) {
        errno = EFBIG;
        err(1, "File %s too large", path);
    }
    *size = static_cast<int>(end);
    return f;
}

void close_file(std::FILE *f) {
    if (std::fclose(f) != 0) err(1, "Error closing file");
}

}  // namespace

void *emalloc(std::size_t size) {
    void *p = std::malloc(size);
    if (p == nullptr) err(1, "malloc() of size %zu", size);
    return p;
}

void *ecalloc(std::size_t nmemb, std::size_t size) {
    void *p = std::calloc(nmemb, size);
    if (p == nullptr) err(1, "calloc() of size %zu, nmemb %zu", size, nmemb);
    return p;
}

void efree(void *p) {
    if (p != nullptr) std::free(p);
}

void map_file(void **map, int *size, const char *path) {
    if (path == nullptr) invalid("NULL filename");
    if (map == nullptr) invalid("No buffer specified");
    if (size == nullptr) invalid("Nowhere to store buffer size");
    std::FILE *f = open_sized(path, size);
    *map = mmap(nullptr, static_cast<std::size_t>(*size), PROT_READ, MAP_PRIVATE, fileno(f), 0);
    if (*map == MAP_FAILED) err(1, "mmap() failed");
    close_file(f);
}

void dump_file(const char *path, void **buf, int *size) {
    if (path == nullptr) invalid("NULL filename");
    if (buf == nullptr) invalid("No buffer specified");
    if (size == nullptr) invalid("Nowhere to store buffer size");
    std::FILE *f = open_sized(path, size);
    *buf = emalloc(static_cast<std::size_t>(*size));
    // The stream has not been used yet: it reads from where the descriptor is.
    if (lseek(fileno(f), 0, SEEK_SET) != 0) err(1, "lseek() failed");
    const std::size_t got = std::fread(*buf, 1, static_cast<std::size_t>(*size), f);
    if (std::ferror(f)) err(1, "Error reading file %s", path);
    *size = static_cast<int>(got);
    close_file(f);
}

void print_byte(unsigned char b) {
    std::printf("%s%s", bit_rep[unsigned{b} >> 4u], bit_rep[b & 15u]);
}
