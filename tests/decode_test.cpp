// The UTF-8 decoder: every class of valid and invalid input, and a round trip
// over every codepoint but the surrogates, which UTF-8 cannot encode. Every
// input ends where readable memory ends (guard_page.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "guard_page.h"
#include "utf8.h"

extern "C" {
#include <grapheme.h>
}

namespace {

// A well-formed EF BF BD decodes to this value too, so the codepoint alone does not show an error;
// the tests check the returned length beside it.
constexpr uint_least32_t kInvalid = 0xFFFD;

// One decoder call and its expected outcome. `len` may be smaller than `bytes`, which then holds
// more than the decoder may look at.
struct row {
    const char *what;
    std::string bytes;
    std::size_t len;  // SIZE_MAX: no limit, as the program decodes
    uint_least32_t cp;
    // Bytes consumed, or, for a sequence cut short by `len`, the length its lead byte calls for.
    // That is more than `len`: C3 alone with length 1 gives 2.
    std::size_t result;
};

// Takes a list because a string literal converted to std::string would end at its first 00. The
// elements are unsigned char, since values above 7F in braces would be a narrowing error where
// char is signed.
std::string b(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(Decode, TableOfInputClasses) {
    // A broken sequence counts only the bytes before the one that does not fit, so decoding can
    // resume there: E1 BD 41 gives 2. Overlong forms and surrogates of full length are consumed
    // whole: C0 80 gives 2. When input is both short and broken, the break decides: F0 90 41 gives
    // 2, while F0 90 80 with length 3 gives 4.
    const row rows[] = {
        {"empty length", "a", 0, kInvalid, 0},
        {"NUL", b({0x00}), 1, 0, 1},
        {"ASCII", "A", 1, 'A', 1},
        {"DEL", b({0x7F}), 1, 0x7F, 1},
        {"ASCII then junk", b({'A', 0x80}), 2, 'A', 1},
        {"lone continuation 80", b({0x80, 0x80}), 2, kInvalid, 1},
        {"lone continuation BF", b({0xBF}), 1, kInvalid, 1},
        {"lead F8", b({0xF8, 0x80, 0x80, 0x80, 0x80}), 5, kInvalid, 1},
        {"lead FF", b({0xFF}), SIZE_MAX, kInvalid, 1},
        {"two bytes", b({0xC3, 0xA0}), 2, 0xE0, 2},
        {"two bytes, highest", b({0xDF, 0xBF}), 2, 0x7FF, 2},
        {"two bytes, overlong C0", b({0xC0, 0x80}), 2, kInvalid, 2},
        {"two bytes, overlong C1", b({0xC1, 0xBF}), 2, kInvalid, 2},
        {"three bytes", b({0xE1, 0xBD, 0xB9}), 3, 0x1F79, 3},
        {"three bytes, lowest", b({0xE0, 0xA0, 0x80}), 3, 0x800, 3},
        {"three bytes, highest", b({0xEF, 0xBF, 0xBF}), 3, 0xFFFF, 3},
        {"three bytes, overlong", b({0xE0, 0x9F, 0xBF}), 3, kInvalid, 3},
        {"below surrogates", b({0xED, 0x9F, 0xBF}), 3, 0xD7FF, 3},
        {"first surrogate", b({0xED, 0xA0, 0x80}), 3, kInvalid, 3},
        {"last surrogate", b({0xED, 0xBF, 0xBF}), 3, kInvalid, 3},
        {"above surrogates", b({0xEE, 0x80, 0x80}), 3, 0xE000, 3},
        {"four bytes, lowest", b({0xF0, 0x90, 0x80, 0x80}), 4, 0x10000, 4},
        {"four bytes, highest", b({0xF4, 0x8F, 0xBF, 0xBF}), 4, 0x10FFFF, 4},
        {"four bytes, overlong", b({0xF0, 0x8F, 0xBF, 0xBF}), 4, kInvalid, 4},
        {"four bytes, above range", b({0xF4, 0x90, 0x80, 0x80}), 4, kInvalid, 4},
        {"four bytes, F7", b({0xF7, 0xBF, 0xBF, 0xBF}), 4, kInvalid, 4},
        {"broken after lead", b({0xC3, 0x41}), 2, kInvalid, 1},
        {"broken after two", b({0xE1, 0xBD, 0x41}), 3, kInvalid, 2},
        {"broken after three", b({0xF0, 0x90, 0x80, 0x41}), 4, kInvalid, 3},
        {"broken by a new lead", b({0xE1, 0xC3, 0xA0}), 3, kInvalid, 1},
        {"broken by NUL, no limit", b({0xE1, 0xBD, 0x00}), SIZE_MAX, kInvalid, 2},
        {"truncated two", b({0xC3}), 1, kInvalid, 2},
        {"truncated three after two", b({0xE1, 0xBD}), 2, kInvalid, 3},
        {"truncated four after three", b({0xF0, 0x90, 0x80}), 3, kInvalid, 4},
        {"truncated four after one", b({0xF0, 0x90, 0x80, 0x80}), 1, kInvalid, 4},
        {"truncated and broken", b({0xF0, 0x90, 0x41}), 3, kInvalid, 2},
        {"truncated and broken at once", b({0xF0, 0x41}), 2, kInvalid, 1},
        {"truncated overlong", b({0xC0}), 1, kInvalid, 2},
        {"truncated surrogate", b({0xED, 0xA0}), 2, kInvalid, 3},
        {"truncated overlong four", b({0xF0, 0x80}), 2, kInvalid, 4},
        {"ASCII, no limit", "A", SIZE_MAX, 'A', 1},
        {"two bytes, no limit", b({0xC3, 0xA0}), SIZE_MAX, 0xE0, 2},
        {"three bytes, no limit", b({0xE1, 0xBD, 0xB9}), SIZE_MAX, 0x1F79, 3},
        {"four bytes, no limit", b({0xF4, 0x8F, 0xBF, 0xBF}), SIZE_MAX, 0x10FFFF, 4},
        {"surrogate, no limit", b({0xED, 0xA0, 0x80}), SIZE_MAX, kInvalid, 3},
        {"broken after lead, no limit", b({0xE1, 0x41}), SIZE_MAX, kInvalid, 1},
        {"broken after three, no limit", b({0xF0, 0x90, 0x80, 0x41}), SIZE_MAX, kInvalid, 3},
    };
    // Only the bytes within the length are readable.
    for (const row &r : rows) {
        // The smaller of the two sizes is copied: with SIZE_MAX the whole string, otherwise no
        // byte past `len`. The decoder must therefore stop by content when there is no limit, as
        // at the 00 of E1 BD 00.
        const char *s = at_end(r.bytes.data(), std::min(r.len, r.bytes.size()));
        // No row expects this value, so a call that stores nothing fails the comparison below.
        uint_least32_t cp = 0x12345;
        EXPECT_EQ(grapheme_decode_utf8(s, r.len, &cp), r.result) << r.what;
        EXPECT_EQ(cp, r.cp) << r.what;
        // A null output pointer must not change the count.
        EXPECT_EQ(grapheme_decode_utf8(s, r.len, nullptr), r.result) << r.what;
    }
}

// A null input counts as empty even when the length says 4.
TEST(Decode, NoInputGivesReplacementAndZero) {
    uint_least32_t cp = 0;
    EXPECT_EQ(grapheme_decode_utf8(nullptr, 4, &cp), 0u);
    EXPECT_EQ(cp, kInvalid);
    // Cleared so that the next call has to store the replacement itself.
    cp = 0;
    EXPECT_EQ(grapheme_decode_utf8(nullptr, 0, &cp), 0u);
    EXPECT_EQ(cp, kInvalid);
    EXPECT_EQ(grapheme_decode_utf8(nullptr, 0, nullptr), 0u);
}

// Each valid codepoint decodes from exactly its own bytes, with the length
// given and with no limit, and is cut short with one byte too few; nothing
// after those bytes can be read.
TEST(Decode, RoundTripOverEveryValidCodepoint) {
    for (uint_least32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string bytes = utf8(cp);
        const char *s = at_end(bytes.data(), bytes.size());
        uint_least32_t got = kInvalid;
        // ASSERT ends the test at the first mismatch; EXPECT could report over a million.
        ASSERT_EQ(grapheme_decode_utf8(s, bytes.size(), &got), bytes.size()) << cp;
        ASSERT_EQ(got, cp);
        ASSERT_EQ(grapheme_decode_utf8(s, SIZE_MAX, &got), bytes.size()) << cp;
        ASSERT_EQ(got, cp);
        // A one-byte sequence cut by one is empty input, which returns 0 instead of the full
        // length.
        if (bytes.size() > 1) {
            // Placed anew so that the missing last byte is unreadable. U+10000 cut to F0 90 80
            // must still return 4.
            s = at_end(bytes.data(), bytes.size() - 1);
            ASSERT_EQ(grapheme_decode_utf8(s, bytes.size() - 1, &got), bytes.size()) << cp;
            // `got` held `cp` before this call, so the replacement must have been stored by it,
            // except at U+FFFD, where both are equal.
            ASSERT_EQ(got, kInvalid);
        }
    }
}

}  // namespace
