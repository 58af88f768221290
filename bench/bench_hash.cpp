// hm_search hits and misses beside std::unordered_map::find on the same keys.
// The map is the size the cache uses, holding every distinct codepoint of the
// text; misses look up the same codepoints shifted by 0x200000, above the
// last codepoint, so none of them is in the map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hash.h"
#include "texts.h"

namespace {

constexpr std::uint32_t kMissOffset = 0x200000;

void *value_of(std::uint32_t k) { return reinterpret_cast<void *>(std::uintptr_t{k}); }

std::vector<std::uint32_t> keys_of(const std::string &text, bool hits) {
    std::vector<std::uint32_t> keys = codepoints(text);
    if (!hits) {
        for (std::uint32_t &k : keys) k += kMissOffset;
    }
    return keys;
}

void search_hm(benchmark::State &state, const std::string &text, bool hits) {
    hm *m = hm_create(512);
    for (std::uint32_t k : codepoints(text)) {
        const hm_entry e{k, value_of(k)};
        hm_insert(m, &e);
    }
    const std::vector<std::uint32_t> keys = keys_of(text, hits);
    for (auto _ : state) {
        for (std::uint32_t k : keys) benchmark::DoNotOptimize(hm_search(m, k));
    }
    hm_destroy(m);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

void search_unordered_map(benchmark::State &state, const std::string &text, bool hits) {
    std::unordered_map<std::uint32_t, void *> m;
    for (std::uint32_t k : codepoints(text)) m.emplace(k, value_of(k));
    const std::vector<std::uint32_t> keys = keys_of(text, hits);
    for (auto _ : state) {
        for (std::uint32_t k : keys) benchmark::DoNotOptimize(m.find(k));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

BENCHMARK_CAPTURE(search_hm, european_hits, european_text(), true);
BENCHMARK_CAPTURE(search_unordered_map, european_hits, european_text(), true);
BENCHMARK_CAPTURE(search_hm, european_misses, european_text(), false);
BENCHMARK_CAPTURE(search_unordered_map, european_misses, european_text(), false);
BENCHMARK_CAPTURE(search_hm, cjk_hits, cjk_text(), true);
BENCHMARK_CAPTURE(search_unordered_map, cjk_hits, cjk_text(), true);

}  // namespace
