// Utility routines: allocation that ends the process on failure, loading a
// whole file, printing a byte in binary.
//
// Every failure here ends the process through err(3) with exit status 1 and
// one line on standard error: "PROGRAM: MESSAGE: ERRNO-TEXT". Nothing
// returns an error code.
#ifndef CPCACHE_UTIL_H
#define CPCACHE_UTIL_H

#include <cstddef>

// The four binary digits of 0 to 15, most significant first ("0000" ...).
extern const char *const bit_rep[16];

// malloc(size); never returns null.
void *emalloc(std::size_t size);

// calloc(nmemb, size): zeroed memory; never returns null.
void *ecalloc(std::size_t nmemb, std::size_t size);

// free(p); null is allowed.
void efree(void *p);

// Maps the whole file at `path` read-only and private; stores the address in
// `*map` and the length in `*size`. The caller unmaps it with munmap(*map,
// *size). Fatal for a null argument, a path that cannot be opened or is a
// directory, an unseekable file (a pipe or a FIFO, which is never waited
// for), a file of 2 GiB or more, and an empty file (a zero-length mapping is
// refused).
void map_file(void **map, int *size, const char *path);

// Reads the whole file at `path` into a new buffer from emalloc; stores it in
// `*buf` and the number of bytes read in `*size`. The caller releases it with
// efree. No terminator is added; a short read is no failure. Fatal for a null
// argument, a path that cannot be opened or is a directory, an unseekable
// file (as for map_file), a file of 2 GiB or more and a read error.
void dump_file(const char *path, void **buf, int *size);

// Prints the eight binary digits of `b` on standard output, most significant
// first, without a newline.
void print_byte(unsigned char b);

#endif
