/*
 * Builds the benchmark texts and splits a text into codepoints. Each text is a function-local
 * static, made on the first call by repeating a short piece, and later calls return a reference to
 * the same string. The decoder that splits the text is the one the program calls.
 */
#include "texts.h"

#include "utf8.h"

extern "C" {
#include <grapheme.h>
}

namespace {

constexpr std::size_t kTarget = 64 * 1024;

// Appends whole pieces, so no sequence is cut and the result overshoots the target by less than
// one piece. The piece must not be empty, or the loop never ends.
std::string repeat(const std::string &piece) {
    std::string s;
    while (s.size() < kTarget) s += piece;
    return s;
}

}  // namespace

const std::string &ascii_text() {
    static const std::string text = repeat(
        "It was the best of times, it was the worst of times, it was the age of wisdom, "
        "it was the age of foolishness, it was the epoch of belief, it was the epoch of "
        "incredulity, it was the season of Light, it was the season of Darkness. ");
    return text;
}

const std::string &mixed_text() {
    static const std::string text = repeat(
        "Crème brûlée à la française, naïve façade; "
        "Καλημέρα κόσμε, η γλώσσα μου έδωσαν ελληνική; "
        "你好，世界。東京は日本の首都です。서울은 한국의 수도입니다. "
        "😀🎉🚀🌍 ok 👍🏽 ");
    return text;
}

const std::string &european_text() {
    static const std::string text = repeat(
        "The quick brown fox jumps over the lazy dog. "
        "Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich. "
        "Voix ambiguë d'un cœur qui, au zéphyr, préfère les jattes de kiwis. "
        "Γαζέες καὶ μυρτιὲς δὲν θὰ βρῶ πιὰ στὸ χρυσαφὶ ξέφωτο. ");
    return text;
}

const std::string &cjk_text() {
    static const std::string text = [] {
        std::string piece;
        std::uint32_t state = 12345;
        for (int i = 0; i < 2000; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same text on
            // every run.
            state = state * 1103515245u + 12345u;
            append_utf8(piece, 0x4E00 + (state >> 16) % 3000);
        }
        return repeat(piece);
    }();
    return text;
}

std::vector<std::uint32_t> codepoints(const std::string &utf8) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        uint_least32_t cp = 0;
        // A sequence cut short by the end may report more bytes than remain, which still ends the
        // loop.
        i += grapheme_decode_utf8(utf8.data() + i, utf8.size() - i, &cp);
        out.push_back(cp);
    }
    return out;
}
