// The UTF-8 decoder, one codepoint per call over a NUL-terminated text as the
// program calls it, beside glibc's mbrtoc32 in the C.UTF-8 locale.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdint>
#include <cuchar>
#include <cwchar>

#include "texts.h"

extern "C" {
#include <grapheme.h>
}

namespace {

// The caller's item count already spans all iterations, whereas bytes are one text's size times
// the iterations, leaving out the terminator.
void report(benchmark::State &state, std::int64_t items, const std::string &text) {
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void decode_grapheme(benchmark::State &state, const std::string &text) {
    std::int64_t items = 0;
    for (auto _ : state) {
        const char *p = text.c_str();
        uint_least32_t cp = 0;
        std::uint32_t sum = 0;
        for (;;) {
            const std::size_t n = grapheme_decode_utf8(p, SIZE_MAX, &cp);
            // The terminator decodes as a one-byte sequence with codepoint 0, so the codepoint,
            // not the length, ends the walk.
            if (cp == 0) break;
            sum += cp;
            p += n;
            ++items;
        }
        // Using the sum keeps the compiler from dropping the decoding as dead work.
        benchmark::DoNotOptimize(sum);
    }
    report(state, items, text);
}

void decode_mbrtoc32(benchmark::State &state, const std::string &text) {
    // mbrtoc32 decodes by the current locale's encoding, so this must succeed before any timing.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
        state.SkipWithError("no C.UTF-8 locale");
        return;
    }
    std::int64_t items = 0;
    for (auto _ : state) {
        const char *p = text.c_str();
        // The range takes in the NUL, so that mbrtoc32 meets it and returns 0.
        const char *end = p + text.size() + 1;
        std::mbstate_t st{};
        char32_t cp = 0;
        std::uint32_t sum = 0;
        for (;;) {
            const std::size_t n = std::mbrtoc32(&cp, p, static_cast<std::size_t>(end - p), &st);
            // Error returns are size_t values near the maximum, such as (size_t)-1 for an invalid
            // sequence; no UTF-8 sequence exceeds 4 bytes, so one comparison catches them.
            if (n == 0 || n > 4) break;
            sum += cp;
            p += n;
            ++items;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, items, text);
}

BENCHMARK_CAPTURE(decode_grapheme, ascii, ascii_text());
BENCHMARK_CAPTURE(decode_mbrtoc32, ascii, ascii_text());
BENCHMARK_CAPTURE(decode_grapheme, mixed, mixed_text());
BENCHMARK_CAPTURE(decode_mbrtoc32, mixed, mixed_text());

}  // namespace
