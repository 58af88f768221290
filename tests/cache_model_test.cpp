// Drives the cache with a long deterministic random sequence of inserts and
// gets, and compares every result with a reference model written as plainly
// as possible. Keys come from a small range, so wipes, reused slots, repeated
// keys and stale index entries all happen many times over.
#include "cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>

namespace {

constexpr int kNone = -1;

// What the cache should do, from program start.
struct model {
    std::set<int> marked;                              // slots marked since the last wipe
    long marks = 0;                                    // every mark ever made
    std::array<std::uint32_t, CACHE_SIZE> slot_key{};  // key of each slot's record
    std::map<std::uint32_t, int> index;                // key -> slot of its newest record
};

void mark(model &m, int slot) {
    ++m.marks;
    if (m.marks % 256 == 0) m.marked.clear();
    m.marked.insert(slot);
}

int model_insert(model &m, std::uint32_t key) {
    if (key == 0) return kNone;
    int slot = 0;
    while (m.marked.count(slot) != 0) ++slot;
    if (slot == CACHE_SIZE) return kNone;
    mark(m, slot);
    m.slot_key[slot] = key;
    m.index[key] = slot;
    return slot;
}

int model_get(model &m, std::uint32_t key) {
    const auto it = m.index.find(key);
    if (it == m.index.end() || m.slot_key[it->second] != key) return kNone;
    mark(m, it->second);
    return it->second;
}

TEST(CacheModel, MillionOperationsMatchTheModel) {
    cache_init();
    model m;
    // The first insert of the process takes slot 0; its get gives slot 0's address.
    const cache_entry first{1, {0, 0, 0, 0}};
    ASSERT_EQ(cache_insert(&first), 0);
    ASSERT_EQ(model_insert(m, 1), 0);
    const cache_entry *slots = cache_get(1);
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(model_get(m, 1), 0);

    std::mt19937 rng(20261222);
    std::uniform_int_distribution<std::uint32_t> key_of(0, 700);
    std::uniform_int_distribution<int> kind(0, 99);
    // Gets often ask for one of the last two keys inserted, as the program
    // asks for the key it has just inserted, also when a later insert failed.
    std::array<std::uint32_t, 2> recent{1, 1};
    long stale = 0;
    long hits = 0;
    for (std::int32_t op = 1; op <= 1000000; ++op) {
        const int k = kind(rng);
        std::uint32_t key = key_of(rng);
        if (k < 45) {
            recent = {recent[1], key};
            const cache_entry e{key, {op, -op, op, -op}};
            const int expected = model_insert(m, key);
            ASSERT_EQ(cache_insert(&e), expected == kNone ? -1 : 0) << "op " << op;
            if (expected != kNone) {
                ASSERT_EQ(slots[expected].key, key) << "op " << op;
                ASSERT_EQ(slots[expected].payload[1], -op) << "op " << op;
            }
        } else {
            if (k >= 85) key = recent[k % 2];
            const bool indexed = m.index.count(key) != 0;
            const int expected = model_get(m, key);
            const cache_entry *got = cache_get(key);
            ASSERT_EQ(got == nullptr ? kNone : static_cast<int>(got - slots), expected)
                << "op " << op << " key " << key;
            hits += expected != kNone;
            stale += indexed && expected == kNone;
        }
    }
    // The sequence must have reached the cases it is meant to cover.
    EXPECT_GT(m.marks, 256L * 1000);
    EXPECT_GT(stale, 10000);
    EXPECT_GT(hits, 10000);
    cache_destroy();
}

}  // namespace
