// Drives the cache with a long deterministic random sequence of inserts,
// gets and new indexes, and compares every result with a reference model
// written as plainly as possible.
//
// Keys are a small number below 701 with one of a few high halves, so
// repeated keys, reused slots and stale index entries all happen many
// times over, keys that differ only above bit 16 are common, and the range
// reaches up to 0xFFFF02BC; a few keys are drawn from the whole 32-bit
// range. The mix of inserts and gets changes every thousand operations, and
// in runs of inserts only, every slot an insert can take (0 to 256) is
// taken.
#include "cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>

#include "own_process.h"

namespace {

constexpr int kNone = -1;

// What the cache should do, from program start.
struct model {
    std::set<int> marked;                              // slots marked since the last wipe
    long marks = 0;                                    // every mark ever made
    std::array<std::uint32_t, CACHE_SIZE> slot_key{};  // key of each slot's record
    bool has_index = true;                             // between cache_init and cache_destroy
    std::map<std::uint32_t, int> index;                // key -> slot of its newest record
};

void mark(model &m, int slot) {
    ++m.marks;
    if (m.marks % 256 == 0) m.marked.clear();
    m.marked.insert(slot);
}

int model_insert(model &m, std::uint32_t key) {
    if (key == 0 || !m.has_index) return kNone;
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

void model_index(model &m, bool made) {
    m.index.clear();
    m.has_index = made;
}

TEST(CacheModel, MillionOperationsMatchTheModel) {
    in_own_process([] {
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
        std::uniform_int_distribution<std::uint32_t> low_of(0, 700);
        std::uniform_int_distribution<int> percent(0, 99);
        const std::uint32_t highs[] = {0, 1, 0x100, 0xFFFF};
        auto random_key = [&] {
            if (percent(rng) < 3) return static_cast<std::uint32_t>(rng());
            return low_of(rng) | highs[rng() % 4] << 16;
        };
        const int insert_shares[] = {10, 45, 90, 100};
        int insert_share = 45;
        // Gets often ask for one of the last two keys inserted, as the program
        // asks for the key it has just inserted, also when a later insert
        // failed; or for a key that differs from the last only in its high half.
        std::array<std::uint32_t, 2> recent{1, 1};
        long stale = 0;
        long hits = 0;
        long high_hits = 0;
        int highest_slot = 0;
        for (std::int32_t op = 1; op <= 1000000; ++op) {
            if (op % 1000 == 0) insert_share = insert_shares[rng() % 4];
            const int k = percent(rng);
            std::uint32_t key = random_key();
            if (rng() % 2000 == 0) {
                // A new index, or none for a while.
                const bool made = rng() % 4 != 0;
                if (made) {
                    cache_init();
                } else {
                    cache_destroy();
                }
                model_index(m, made);
            } else if (k < insert_share) {
                recent = {recent[1], key};
                const cache_entry e{key, {op, -op, op, -op}};
                const int expected = model_insert(m, key);
                ASSERT_EQ(cache_insert(&e), expected == kNone ? -1 : 0) << "op " << op;
                if (expected != kNone) {
                    ASSERT_EQ(slots[expected].key, key) << "op " << op;
                    ASSERT_EQ(slots[expected].payload[1], -op) << "op " << op;
                    highest_slot = std::max(highest_slot, expected);
                }
            } else {
                const int pick = percent(rng);
                if (pick < 40) key = recent[pick % 2];
                if (pick >= 40 && pick < 50)
                    key = recent[1] ^ (std::uint32_t{1} << (16 + pick % 16));
                const bool indexed = m.index.count(key) != 0;
                const int expected = model_get(m, key);
                const cache_entry *got = cache_get(key);
                ASSERT_EQ(got == nullptr ? kNone : static_cast<int>(got - slots), expected)
                    << "op " << op << " key " << key;
                hits += expected != kNone;
                high_hits += expected != kNone && key > 0xFFFF;
                stale += indexed && expected == kNone;
            }
        }
        // The sequence must have reached the cases it is meant to cover.
        EXPECT_GT(m.marks, 256L * 1000);
        EXPECT_GT(stale, 10000);
        EXPECT_GT(hits, 10000);
        EXPECT_GT(high_hits, 10000);
        EXPECT_EQ(highest_slot, 256);
        cache_destroy();
    });
}

}  // namespace
