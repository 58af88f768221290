// The cache, an insert and then a get per codepoint as the program does,
// beside a 512-record LRU made of std::list and std::unordered_map.
//
// As in the program, the insert's result is only tested and the record the
// get returns is used (here through DoNotOptimize, which also stands for the
// program's printf between one codepoint and the next).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "cache.h"
#include "texts.h"

namespace {

// The usual alternative: most recently used at the front, evict the back.
struct lru {
    std::list<cache_entry> order;
    std::unordered_map<std::uint32_t, std::list<cache_entry>::iterator> where;
};

void lru_insert(lru &c, const cache_entry &e) {
    const auto it = c.where.find(e.key);
    if (it != c.where.end()) {
        *it->second = e;
        c.order.splice(c.order.begin(), c.order, it->second);
        return;
    }
    if (c.order.size() == CACHE_SIZE) {
        c.where.erase(c.order.back().key);
        c.order.pop_back();
    }
    c.order.push_front(e);
    c.where.emplace(e.key, c.order.begin());
}

const cache_entry *lru_get(lru &c, std::uint32_t key) {
    const auto it = c.where.find(key);
    if (it == c.where.end()) return nullptr;
    c.order.splice(c.order.begin(), c.order, it->second);
    return &*it->second;
}

void insert_get_cache(benchmark::State &state, const std::string &text) {
    const std::vector<std::uint32_t> keys = codepoints(text);
    cache_init();
    cache_entry record{0, {10, 10, 20, 20}};
    long failed = 0;
    for (auto _ : state) {
        for (std::uint32_t k : keys) {
            record.key = k;
            failed += cache_insert(&record) != 0;
            benchmark::DoNotOptimize(cache_get(k));
        }
    }
    cache_destroy();
    if (failed != 0) state.SkipWithError("an insert failed");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

void insert_get_lru(benchmark::State &state, const std::string &text) {
    const std::vector<std::uint32_t> keys = codepoints(text);
    lru c;
    c.where.reserve(CACHE_SIZE);
    cache_entry record{0, {10, 10, 20, 20}};
    for (auto _ : state) {
        for (std::uint32_t k : keys) {
            record.key = k;
            lru_insert(c, record);
            benchmark::DoNotOptimize(lru_get(c, k));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

BENCHMARK_CAPTURE(insert_get_cache, european, european_text());
BENCHMARK_CAPTURE(insert_get_lru, european, european_text());
BENCHMARK_CAPTURE(insert_get_cache, cjk, cjk_text());
BENCHMARK_CAPTURE(insert_get_lru, cjk, cjk_text());

}  // namespace
