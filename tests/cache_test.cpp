// The record cache. Its state is process-wide and has no reset, so each
// test runs in a process of its own and starts from a cache that has never
// been used.
//
// The fixture inserts key 1 into slot 0 and reads it back, which gives the
// address of slot 0. From there the tests read the slots directly, to see
// which slot an insert took without a get, which would be a mark itself.
#include "cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "alloc_watch.h"
#include "hash.h"
#include "keys.h"
#include "own_process.h"

namespace {

constexpr int kWipeEvery = 256;

using snapshot = std::array<cache_entry, CACHE_SIZE>;

bool same(const cache_entry &a, const cache_entry &b) {
    return std::memcmp(&a, &b, sizeof(cache_entry)) == 0;
}

// Key 0 is asked for while no insert has been made into the current index:
// on the first index, with none, and on a second one.
TEST(CacheFresh, MissesBeforeAnyInsertDoNotMark) {
    in_own_process([] {
        cache_init();
        EXPECT_EQ(cache_get(0), nullptr);
        EXPECT_EQ(cache_get(97), nullptr);
        EXPECT_EQ(cache_get(41920), nullptr);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(cache_get(5), nullptr);
        cache_destroy();
        EXPECT_EQ(cache_get(0), nullptr);
        EXPECT_EQ(cache_get(97), nullptr);
        cache_init();
        EXPECT_EQ(cache_get(0), nullptr);
        // Had a miss been a mark, the wipe would come before key 1000.
        cache_entry e{0, {1, 2, 3, 4}};
        for (std::uint32_t k = 1; k <= 255; ++k) {
            e.key = k;
            ASSERT_EQ(cache_insert(&e), 0);
        }
        e.key = 1000;  // the 256th mark: slot 255, then the wipe
        ASSERT_EQ(cache_insert(&e), 0);
        e.key = 1001;
        ASSERT_EQ(cache_insert(&e), 0);
        const cache_entry *slot0 = cache_get(1001);
        const cache_entry *slot255 = cache_get(1000);
        ASSERT_NE(slot0, nullptr);
        ASSERT_NE(slot255, nullptr);
        EXPECT_EQ(slot255 - slot0, 255);
        EXPECT_EQ(cache_get(2) - slot0, 1);
        cache_destroy();
    });
}

// Each cache_init releases the index made before it, and cache_destroy
// releases the last: three indexes made and used, none left.
TEST(CacheIndex, EveryIndexIsReleased) {
    in_own_process([] {
        const cache_entry e{7, {0, 0, 0, 0}};
        int inserted = 0;
        alloc_watch_start();
        for (int i = 0; i < 3; ++i) {
            cache_init();
            inserted += cache_insert(&e) == 0 && cache_get(7) != nullptr;
        }
        cache_destroy();
        const alloc_counts c = alloc_watch_stop();
        EXPECT_EQ(inserted, 3);
        EXPECT_EQ(c.requests, 3);
        EXPECT_EQ(c.live, 0);
    });
}

class CacheTest : public ::testing::Test {
protected:
    // Runs `body` in a process of its own, on a cache set up as above.
    template <class Body>
    void isolated(Body body) {
        in_own_process([&] {
            start();
            if (!HasFatalFailure()) body();
            cache_destroy();
        });
    }

    void start() {
        cache_init();
        const cache_entry first{1, {0, 0, 0, 0}};
        ASSERT_EQ(cache_insert(&first), 0);
        slots = cache_get(1);
        ASSERT_NE(slots, nullptr);
        marks = 2;
    }

    // Inserts `key` with a payload seen nowhere else and returns the slot it
    // took, or -1 when the insert failed.
    int put(std::uint32_t key) {
        ++serial;
        const cache_entry e{key, {serial, -serial, serial, -serial}};
        if (cache_insert(&e) != 0) return -1;
        ++marks;
        for (int i = 0; i < CACHE_SIZE; ++i) {
            if (same(slots[i], e)) return i;
        }
        ADD_FAILURE() << "record of key " << key << " is in no slot";
        return -1;
    }

    // The slot cache_get returns for `key`, or -1 for a miss.
    int get(std::uint32_t key) {
        const cache_entry *p = cache_get(key);
        if (p == nullptr) return -1;
        EXPECT_EQ(p->key, key);
        ++marks;
        return static_cast<int>(p - slots);
    }

    // A new key, or `reuse` again and again when it is set.
    std::uint32_t filler() { return reuse != 0 ? reuse : next_key++; }

    // Inserts fillers until `target` marks have been made since start.
    void advance_to(int target) {
        while (marks < target) ASSERT_GE(put(filler()), 0);
    }

    // Checks that the cache has seen exactly `marks` marks: the next mark
    // that is a multiple of 256 must wipe the bitmap, and the insert after it
    // must take slot 0 (slot 1 when the wiping mark fell on slot 0).
    void expect_wipe_when_due() {
        advance_to((marks / kWipeEvery + 1) * kWipeEvery - 1);
        const int wiping = put(filler());
        ASSERT_GE(wiping, 0);
        EXPECT_EQ(put(filler()), wiping == 0 ? 1 : 0);
    }

    snapshot copy() const {
        snapshot s;
        std::memcpy(s.data(), slots, sizeof(s));
        return s;
    }

    bool unchanged(const snapshot &s) const { return std::memcmp(s.data(), slots, sizeof(s)) == 0; }

    const cache_entry *slots = nullptr;
    int marks = 0;
    std::int32_t serial = 0;
    std::uint32_t next_key = 100000;
    std::uint32_t reuse = 0;
};

TEST_F(CacheTest, InsertsTakeSlotsInOrderAndGetsDoNotChangeIt) {
    isolated([&] {
        for (std::uint32_t k = 2; k <= 60; ++k) {
            EXPECT_EQ(put(k), static_cast<int>(k - 1));
            if (k % 3 == 0) {
                EXPECT_EQ(get(k), static_cast<int>(k - 1));
            }
            if (k % 7 == 0) {
                EXPECT_EQ(get(2), 1);
            }
        }
        for (std::uint32_t k = 1; k <= 60; ++k) EXPECT_EQ(get(k), static_cast<int>(k - 1));
        expect_wipe_when_due();
    });
}

TEST_F(CacheTest, InsertCopiesTheWholeRecordAndGetReturnsIt) {
    isolated([&] {
        const cache_entry e{954, {10, 10, -20, INT32_MIN}};
        ASSERT_EQ(cache_insert(&e), 0);
        const cache_entry *got = cache_get(954);
        ASSERT_EQ(got, slots + 1);
        EXPECT_TRUE(same(*got, e));
        marks += 2;
        expect_wipe_when_due();
    });
}

TEST_F(CacheTest, RepeatedKeyTakesAnotherSlotAndGetReturnsTheNewest) {
    isolated([&] {
        const int older = put(7);
        const int newer = put(7);
        EXPECT_EQ(older, 1);
        EXPECT_EQ(newer, 2);
        EXPECT_EQ(get(7), newer);
        EXPECT_EQ(slots[older].key, 7u);
        EXPECT_EQ(put(8), 3);
    });
}

TEST_F(CacheTest, WipeByAnInsertLeavesOnlyItsSlotMarked) {
    isolated([&] {
        advance_to(kWipeEvery - 1);  // slots 0 to 253 filled
        EXPECT_EQ(put(5000), 254);   // the 256th mark
        EXPECT_EQ(put(5001), 0);
        EXPECT_EQ(put(5002), 1);
        EXPECT_EQ(get(5000), 254);
        EXPECT_EQ(put(5003), 2);
    });
}

TEST_F(CacheTest, WipeByAGetOfSlotZeroMakesTheNextInsertTakeSlotOne) {
    isolated([&] {
        advance_to(kWipeEvery - 1);
        EXPECT_EQ(get(1), 0);  // the 256th mark
        EXPECT_EQ(put(5000), 1);
        EXPECT_EQ(put(5001), 2);
        EXPECT_EQ(get(1), 0);
        EXPECT_EQ(put(5002), 3);
    });
}

TEST_F(CacheTest, GetAfterAWipeMarksItsSlotAgain) {
    isolated([&] {
        advance_to(kWipeEvery - 1);
        EXPECT_EQ(put(5000), 254);  // the 256th mark
        EXPECT_EQ(get(100001), 2);  // the second filler, unmarked since the wipe
        EXPECT_EQ(put(5001), 0);
        EXPECT_EQ(put(5002), 1);
        EXPECT_EQ(put(5003), 3);
    });
}

TEST_F(CacheTest, StaleIndexEntryIsAMissAndMarksNothing) {
    isolated([&] {
        advance_to(kWipeEvery - 1);
        EXPECT_EQ(put(5000), 254);
        EXPECT_EQ(put(5001), 0);  // overwrites key 1
        EXPECT_EQ(put(5002), 1);  // overwrites the first key of advance_to
        const snapshot before = copy();
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(cache_get(1), nullptr);
            ASSERT_EQ(cache_get(100000), nullptr);
        }
        EXPECT_TRUE(unchanged(before));
        EXPECT_EQ(get(5001), 0);
        EXPECT_EQ(get(100001), 2);  // untouched since its insert, still indexed
        expect_wipe_when_due();
    });
}

TEST_F(CacheTest, KeyZeroAndNullAreRefusedAndChangeNothing) {
    isolated([&] {
        const snapshot before = copy();
        EXPECT_EQ(cache_get(0), nullptr);
        const cache_entry zero{0, {1, 2, 3, 4}};
        EXPECT_EQ(cache_insert(&zero), -1);
        EXPECT_EQ(cache_insert(nullptr), -1);
        EXPECT_EQ(cache_get(0), nullptr);
        EXPECT_TRUE(unchanged(before));
        EXPECT_EQ(put(2), 1);
        expect_wipe_when_due();
    });
}

TEST_F(CacheTest, SecondInitEmptiesTheIndexButKeepsSlotsAndMarks) {
    isolated([&] {
        EXPECT_EQ(put(50), 1);
        cache_destroy();
        for (std::uint32_t k : {50u, 1u, 60u}) EXPECT_EQ(cache_get(k), nullptr) << k;
        const cache_entry e{60, {0, 0, 0, 0}};
        EXPECT_EQ(cache_insert(&e), -1);
        cache_destroy();
        cache_init();
        EXPECT_EQ(get(50), -1);
        EXPECT_EQ(get(1), -1);
        EXPECT_EQ(slots[1].key, 50u);
        EXPECT_EQ(put(50), 2);  // slots 0 and 1 are still marked
        EXPECT_EQ(get(50), 2);
        expect_wipe_when_due();
    });
}

// A caller may write through the pointer a get returns. A record whose key
// it changed is no longer the old key's, the key of the newest insert too,
// and the new key was never indexed.
TEST_F(CacheTest, RecordWhoseKeyWasOverwrittenIsAMiss) {
    isolated([&] {
        EXPECT_EQ(put(500), 1);
        EXPECT_EQ(put(600), 2);
        for (const std::uint32_t key : {600u, 500u}) {
            cache_entry *got = cache_get(key);
            ASSERT_NE(got, nullptr) << key;
            ++marks;
            got->key = key + 1;
            const snapshot before = copy();
            EXPECT_EQ(cache_get(key), nullptr) << key;
            EXPECT_EQ(cache_get(key + 1), nullptr) << key;
            EXPECT_TRUE(unchanged(before)) << key;
        }
        expect_wipe_when_due();
    });
}

TEST_F(CacheTest, InitAgainWithoutDestroyStartsAFreshIndex) {
    isolated([&] {
        cache_init();
        EXPECT_EQ(get(1), -1);
        EXPECT_EQ(put(1), 1);
        EXPECT_EQ(get(1), 1);
    });
}

// The index of 2^22 slots is filled with keys that each land in their home
// slot, key 1 of the fixture among them. A further new key cannot be
// indexed: the insert fails and leaves slots and marks as they were.
TEST_F(CacheTest, FullIndexRefusesANewKeyButTakesAKnownOne) {
    isolated([&] {
        constexpr std::uint32_t kIndexSlots = 1u << 22;
        std::uint32_t last = 0;
        for (std::uint32_t h = 0; h < kIndexSlots; ++h) {
            if (h == 1) continue;
            last = key_at_home(kIndexSlots, h);
            const cache_entry e{last, {0, 0, 0, 0}};
            ASSERT_EQ(cache_insert(&e), 0) << h;
            ++marks;
        }
        const snapshot before = copy();
        // Each refusal probes all 2^22 slots; had one marked, the wipe check at
        // the end would find the mark count off by one. The refused key is not
        // found afterwards.
        for (std::uint32_t h : {kIndexSlots + 5, 3 * kIndexSlots}) {
            const cache_entry e{key_with_hash(h), {9, 9, 9, 9}};
            ASSERT_EQ(cache_insert(&e), -1);
            EXPECT_EQ(cache_get(e.key), nullptr) << h;
        }
        EXPECT_TRUE(unchanged(before));
        EXPECT_GE(get(last), 0);
        const int again = put(last);
        EXPECT_GE(again, 0);
        EXPECT_EQ(get(last), again);
        reuse = last;
        expect_wipe_when_due();
    });
}

}  // namespace
