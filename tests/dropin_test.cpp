// The drop-in decoder of src/compat against the libgrapheme this build
// found: the same length and codepoint, call for call, over every class of
// byte a decoder tells apart at each position. Both define
// grapheme_decode_utf8, so the drop-in is compiled for this program under
// the name dropin_decode_utf8 (tests/CMakeLists.txt). The first test asks
// the dynamic linker which file answers each name, so that neither side can
// stand in for the other unseen; it is skipped where the file pkg-config
// named is a static library, whose code is linked into this program.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dropin.h"
#include "guard_page.h"

namespace {

using decoder = size_t (*)(const char *, size_t, uint_least32_t *);

// The bytes tried after the first: each edge of each class, so that every
// branch of a decoder meets both sides of its boundary.
constexpr std::array<unsigned char, 21> kLater = {
    0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
    0xC2, 0xDF, 0xE0, 0xEF, 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF,
};
constexpr int kReported = 20;

std::string real_path(const char *path) {
    char buf[PATH_MAX];
    if (realpath(path, buf) == nullptr) return std::string("(no file ") + path + ")";
    return buf;
}

// The file whose code answers calls to `f`.
std::string file_of(decoder f) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(f), &info) == 0 || info.dli_fname == nullptr) {
        return "(no file)";
    }
    return real_path(info.dli_fname);
}

// Whether the file at `path` is a static library: an ar archive, which
// begins "!<arch>\n".
bool is_archive(const char *path) {
    constexpr char kMagic[] = "!<arch>\n";
    char head[sizeof kMagic - 1] = {};
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    const bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    return read && std::memcmp(head, kMagic, sizeof head) == 0;
}

struct comparison {
    long long calls = 0;  // a side
    long long differences = 0;
    std::string report;  // the first kReported differences, a line each
};

// Decodes `len` bytes at `s`, of which `shown` are readable, on both sides,
// with and without a codepoint pointer.
void compare(comparison &c, const char *s, size_t shown, size_t len) {
    decode_difference d;
    if (!decoders_agree(s, len, d) && ++c.differences <= kReported) {
        c.report += describe(s, shown, len, d);
    }
    c.calls += 2;
}

// Every input of `n` readable bytes (1 to 4), ending at the unreadable page:
// each first byte, and each byte of kLater at every later position, decoded
// with length `len`.
void every_input(comparison &c, size_t n, size_t len) {
    char *s = guard_page() - n;
    std::array<size_t, 4> digit{};
    for (;;) {
        s[0] = static_cast<char>(digit[0]);
        for (size_t i = 1; i < n; ++i) s[i] = static_cast<char>(kLater[digit[i]]);
        compare(c, s, n, len);
        // The last position turns fastest; the walk ends when the first wraps.
        size_t i = n;
        for (;;) {
            if (i == 0) return;
            --i;
            if (++digit[i] < (i == 0 ? 256 : kLater.size())) break;
            digit[i] = 0;
        }
    }
}

TEST(DropInVsLibgrapheme, EachSideAnswersFromItsOwnFile) {
    if (is_archive(CPCACHE_LIBGRAPHEME)) {
        GTEST_SKIP() << CPCACHE_LIBGRAPHEME << " is a static library: its code is linked into "
                     << "this program, so no file of its own answers for it";
    }
    const std::string library = real_path(CPCACHE_LIBGRAPHEME);
    EXPECT_EQ(file_of(&grapheme_decode_utf8), library)
        << "grapheme_decode_utf8 is not answered by the libgrapheme pkg-config named";
    EXPECT_NE(file_of(&dropin_decode_utf8), library)
        << "the drop-in is answered by the libgrapheme pkg-config named";
    EXPECT_EQ(file_of(&dropin_decode_utf8), real_path("/proc/self/exe"))
        << "the drop-in is not answered by this test program";
}

TEST(DropInVsLibgrapheme, SameResultOnEveryInputClass) {
    constexpr size_t kLengths[] = {0, 1, 2, 3, 4, SIZE_MAX};
    comparison c;
    for (const size_t len : kLengths) compare(c, nullptr, 0, len);
    compare(c, guard_page(), 0, 0);
    for (size_t n = 1; n <= 4; ++n) every_input(c, n, n);
    every_input(c, 4, SIZE_MAX);
    EXPECT_EQ(c.differences, 0) << c.differences << " inputs differ; the first:\n" << c.report;
    // 12 with a null string, 2 with length 0, then 256 * 21^(n-1) inputs of
    // n bytes with length n, and those of 4 bytes again with no limit; each
    // with and without a codepoint pointer.
    EXPECT_EQ(c.calls, 9'720'334);
    std::printf("compared %lld calls a side\n", c.calls);
}

}  // namespace
