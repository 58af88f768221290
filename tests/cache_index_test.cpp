// What the cache asks of its index. This program links the cache with an
// index of its own in place of the hash map: a plain map from key to entry
// that counts the searches made of it, so that a test sees every get go
// through the index, whatever the get's key was asked before.
#include "cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <unordered_map>

#include "hash.h"
#include "own_process.h"

namespace {

hm header;
std::unordered_map<std::uint32_t, hm_entry> *entries;
long searches;

// The codepoints of the program's text, in its order.
constexpr std::array<std::uint32_t, 30> kText = {
    954, 8057, 963, 956, 949, 32, 99,  105, 97,  111, 32, 109, 97,  109, 109,
    97,  32,   64,  224, 96,  96, 178, 96,  178, 97,  97, 115, 179, 179, 178,
};

}  // namespace

hm *hm_create(std::uint32_t) {
    entries = new std::unordered_map<std::uint32_t, hm_entry>;
    return &header;
}

void hm_destroy(hm *) {
    delete entries;
    entries = nullptr;
}

hm_entry *hm_search(hm *m, std::uint32_t key) {
    ++searches;
    if (m == nullptr || entries == nullptr) return nullptr;
    const auto it = entries->find(key);
    return it == entries->end() ? nullptr : &it->second;
}

hm_entry *hm_insert(hm *m, const hm_entry *e) {
    if (m == nullptr || entries == nullptr) return nullptr;
    hm_entry &slot = (*entries)[static_cast<std::uint32_t>(e->key)];
    slot = *e;
    return &slot;
}

namespace {

// The program's run, twenty times over, with a get of the key inserted five
// codepoints before after each get of the key just inserted: hits on the
// newest record and on older ones, and misses on keys not inserted yet. Then
// records of 300 other keys fill the slots that the text's records had, so
// that gets of the text's keys miss on stale entries. Every get, whatever
// its key and result, is one search.
TEST(CacheIndexUse, EveryGetSearchesTheIndexOnce) {
    in_own_process([] {
        cache_init();
        long gets = 0;
        long hits = 0;
        long misses = 0;
        const auto get = [&](std::uint32_t key) {
            ++gets;
            const cache_entry *got = cache_get(key);
            if (got == nullptr) {
                ++misses;
                return false;
            }
            ++hits;
            EXPECT_EQ(got->key, key);
            return true;
        };
        get(97);
        get(41920);
        cache_entry record{0, {10, 10, 20, 20}};
        for (int round = 0; round < 20; ++round) {
            for (std::size_t i = 0; i < kText.size(); ++i) {
                record.key = kText[i];
                ASSERT_EQ(cache_insert(&record), 0);
                get(kText[i]);
                get(kText[(i + kText.size() - 5) % kText.size()]);
            }
        }
        for (std::uint32_t key = 100000; key < 100300; ++key) {
            record.key = key;
            ASSERT_EQ(cache_insert(&record), 0);
            get(key);
        }
        int stale = 0;
        for (std::uint32_t key : kText) stale += get(key) ? 0 : 1;
        cache_destroy();
        EXPECT_EQ(searches, gets);
        EXPECT_GT(hits, 0);
        EXPECT_GT(misses, stale);
        EXPECT_GT(stale, 0);
    });
}

}  // namespace
