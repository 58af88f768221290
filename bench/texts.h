// Texts the benchmarks run over, built once: NUL-terminated UTF-8 and the
// same text as codepoints.
#ifndef CPCACHE_BENCH_TEXTS_H
#define CPCACHE_BENCH_TEXTS_H

#include <cstdint>
#include <string>
#include <vector>

// English prose, ASCII only, about 64 KiB.
const std::string &ascii_text();

// Latin with accents, Greek, CJK and emoji mixed, about 64 KiB.
const std::string &mixed_text();

// ASCII, Latin-1 letters and Greek, about 64 KiB.
const std::string &european_text();

// Two thousand ideographs of the CJK block, repeated to about 64 KiB.
const std::string &cjk_text();

// The codepoints of a UTF-8 text, as the program's decoder reads them.
std::vector<std::uint32_t> codepoints(const std::string &utf8);

#endif
