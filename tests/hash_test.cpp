// The hash map: slot counts, home slots, probe order, overwrite, full maps.
#include "hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "alloc_watch.h"
#include "escape.h"
#include "keys.h"

namespace {

hm_entry *table(hm *m) { return reinterpret_cast<hm_entry *>(m + 1); }

long slot_of(hm *m, const hm_entry *e) { return e == nullptr ? -1 : e - table(m); }

void *value(std::uintptr_t v) { return reinterpret_cast<void *>(v); }

hm_entry *put(hm *m, std::uint64_t key, std::uintptr_t v) {
    const hm_entry e{key, value(v)};
    return hm_insert(m, &e);
}

// The `count` smallest keys of at least 128 whose home slot in `m` is `home`.
std::vector<std::uint32_t> keys_with_home(hm *m, std::uint32_t home, int count) {
    std::vector<std::uint32_t> keys;
    for (std::uint64_t h = home; keys.size() < static_cast<std::size_t>(count); h += m->size) {
        if (h < 128) continue;
        keys.push_back(key_with_hash(static_cast<std::uint32_t>(h), false));
    }
    return keys;
}

TEST(HashCreate, SlotCountFollowsLeadingZerosOfTheRequest) {
    struct row {
        std::uint32_t n;
        std::uint32_t size;  // 0: no map
    };
    const row rows[] = {
        {0, 0},           {4097, 0},        {UINT32_MAX, 0}, {4096, 1u << 19}, {4095, 1u << 20},
        {2048, 1u << 20}, {1000, 1u << 22}, {512, 1u << 22}, {511, 1u << 23},
    };
    for (const row &r : rows) {
        hm *m = hm_create(r.n);
        if (r.size == 0) {
            EXPECT_EQ(m, nullptr) << "n=" << r.n;
            continue;
        }
        ASSERT_NE(m, nullptr) << "n=" << r.n;
        EXPECT_EQ(m->size, r.size) << "n=" << r.n;
        EXPECT_EQ(m->count, 0u);
        EXPECT_EQ(table(m)[0].key, 0u);
        EXPECT_EQ(table(m)[r.size - 1].key, 0u);
        hm_destroy(m);
    }
}

// A request out of range is refused before anything is allocated, so the
// refusal does not hang on what the allocator would grant (n = 0 would ask
// for 2^32 slots). A request in range takes one block of exactly the header
// and its slots, which hm_destroy gives back.
TEST(HashCreate, EachMapIsOneBlockAndRefusedRequestsAllocateNothing) {
    for (std::uint32_t n : {0u, 4097u, 1u << 31, UINT32_MAX}) {
        alloc_watch_start();
        hm *m = hm_create(n);
        const alloc_counts c = alloc_watch_stop();
        EXPECT_EQ(m, nullptr) << n;
        EXPECT_EQ(c.requests, 0) << n;
        hm_destroy(m);
    }
    for (std::uint32_t n : {4096u, 512u}) {
        alloc_watch_start();
        hm *m = hm_create(n);
        escape(m);
        const std::uint32_t size = m != nullptr ? m->size : 0;
        hm_destroy(m);
        const alloc_counts c = alloc_watch_stop();
        ASSERT_NE(m, nullptr) << n;
        EXPECT_EQ(c.requests, 1) << n;
        EXPECT_EQ(c.bytes, sizeof(hm) + std::uint64_t{size} * sizeof(hm_entry)) << n;
        EXPECT_EQ(c.live, 0) << n;
    }
}

TEST(HashSearch, NewMapHoldsNoKey) {
    hm *m = hm_create(4096);
    ASSERT_NE(m, nullptr);
    for (std::uint32_t k : {1u, 97u, 127u, 128u, 954u, 41920u, UINT32_MAX}) {
        EXPECT_EQ(hm_search(m, k), nullptr) << k;
    }
    hm_destroy(m);
}

TEST(HashInsert, KeysLandInTheirHomeSlots) {
    hm *m = hm_create(512);
    ASSERT_NE(m, nullptr);
    struct row {
        std::uint32_t key;
        long home;
    };
    // The largest key is a key like any other.
    const row rows[] = {{97, 97}, {128, 79}, {954, 589}, {41920, 25907}, {UINT32_MAX, 3635632}};
    for (const row &r : rows) {
        hm_entry *e = put(m, r.key, r.key);
        ASSERT_EQ(slot_of(m, e), r.home) << r.key;
        EXPECT_EQ(hm_search(m, r.key), e);
        EXPECT_EQ(e->value, value(r.key));
    }
    hm_destroy(m);
}

TEST(HashInsert, CollidingKeysTakeTheNextSlotOnTheProbePath) {
    hm *m = hm_create(512);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(slot_of(m, put(m, 79, 1)), 79);
    EXPECT_EQ(slot_of(m, put(m, 128, 2)), 80);
    EXPECT_EQ(slot_of(m, hm_search(m, 128)), 80);
    EXPECT_EQ(hm_search(m, 128)->value, value(2));
    EXPECT_EQ(hm_search(m, 79)->value, value(1));
    hm_destroy(m);
}

// Offsets 0, 1, 3, 6, 10 from a home two slots before the end of the table:
// the path wraps around to slots 1, 4 and 8.
TEST(HashInsert, ProbePathIsTriangularAndWrapsAroundTheEnd) {
    hm *m = hm_create(4096);
    ASSERT_NE(m, nullptr);
    const std::uint32_t home = m->size - 2;
    const std::vector<std::uint32_t> keys = keys_with_home(m, home, 5);
    const long expected[] = {home, home + 1, 1, 4, 8};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slot_of(m, put(m, keys[i], i + 1)), expected[i]) << i;
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slot_of(m, hm_search(m, keys[i])), expected[i]) << i;
    }
    // A sixth key with that home passes the five taken slots and stops at an
    // empty one.
    EXPECT_EQ(hm_search(m, keys_with_home(m, home, 6)[5]), nullptr);
    hm_destroy(m);
}

TEST(HashInsert, SameKeyOverwritesItsValueInPlace) {
    hm *m = hm_create(4096);
    ASSERT_NE(m, nullptr);
    hm_entry *first = put(m, 97, 0xA);
    hm_entry *second = put(m, 97, 0xB);
    EXPECT_EQ(first, second);
    EXPECT_EQ(hm_search(m, 97), first);
    EXPECT_EQ(first->value, value(0xB));
    long copies = 0;
    for (std::uint32_t i = 0; i < m->size; ++i) copies += table(m)[i].key == 97;
    EXPECT_EQ(copies, 1);
    hm_destroy(m);
}

TEST(HashInsert, RefusesInvalidKeysAndArguments) {
    hm *m = hm_create(4096);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(put(m, 0, 1), nullptr);
    EXPECT_EQ(put(m, std::uint64_t{1} << 32, 1), nullptr);
    EXPECT_EQ(put(m, (std::uint64_t{1} << 32) | 97, 1), nullptr);
    EXPECT_EQ(hm_search(m, 97), nullptr);
    EXPECT_EQ(hm_search(m, 0), nullptr);
    const hm_entry e{5, nullptr};
    EXPECT_EQ(hm_insert(nullptr, &e), nullptr);
    EXPECT_EQ(hm_insert(m, nullptr), nullptr);
    EXPECT_EQ(hm_search(nullptr, 5), nullptr);
    for (std::uint32_t i = 0; i < m->size; ++i) ASSERT_EQ(table(m)[i].key, 0u) << i;
    hm_destroy(m);
    hm_destroy(nullptr);
}

// Fills every slot of `m` but `free_slot` (none when out of range) with a
// key placed at its home. Returns the key of each slot, 0 for the free one.
std::vector<std::uint32_t> fill_at_home(hm *m, std::uint64_t free_slot = UINT64_MAX) {
    std::vector<std::uint32_t> keys(m->size);
    for (std::uint32_t h = 0; h < m->size; ++h) {
        if (h == free_slot) continue;
        keys[h] = key_at_home(m->size, h);
        if (slot_of(m, put(m, keys[h], h)) != h) {
            ADD_FAILURE() << "key " << keys[h] << " is not in its home slot " << h;
            break;
        }
    }
    return keys;
}

// Every slot of the smallest map holds a key placed at its home. A probe for
// any other key then meets neither it nor an empty slot, and must stop.
TEST(HashFull, AbsentKeyIsNotFoundAndNotInsertedAndPresentKeysStillWork) {
    hm *m = hm_create(4096);
    ASSERT_NE(m, nullptr);
    const std::vector<std::uint32_t> keys = fill_at_home(m);
    const std::uint32_t absent[] = {key_with_hash(m->size + 7), key_with_hash(3 * m->size), 200};
    for (std::uint32_t k : absent) {
        EXPECT_EQ(hm_search(m, k), nullptr) << k;
        EXPECT_EQ(put(m, k, 0xDEAD), nullptr) << k;
    }
    for (std::uint32_t h = 0; h < m->size; ++h) {
        ASSERT_EQ(table(m)[h].key, keys[h]) << h;
        ASSERT_EQ(table(m)[h].value, value(h)) << h;
    }
    EXPECT_EQ(slot_of(m, put(m, keys[12345], 7)), 12345);
    EXPECT_EQ(hm_search(m, keys[12345])->value, value(7));
    EXPECT_EQ(slot_of(m, hm_search(m, keys[0])), 0);
    hm_destroy(m);
}

// The last of the `size` probes from a home is at offset (size-1)*size/2,
// which is size/2 modulo a power of two. With only that slot free, a new key
// of that home must walk its whole path to be stored, and then, in the full
// map, a search must walk it again to find the key.
TEST(HashFull, LastSlotOfAProbePathIsTakenAndFound) {
    hm *m = hm_create(4096);
    ASSERT_NE(m, nullptr);
    const std::uint32_t home = 1000;
    const std::uint32_t last = (home + m->size / 2) & (m->size - 1);
    fill_at_home(m, last);
    const std::uint32_t key = key_with_hash(m->size + home);
    EXPECT_EQ(slot_of(m, put(m, key, 0xE)), last);
    EXPECT_EQ(slot_of(m, hm_search(m, key)), last);
    EXPECT_EQ(slot_of(m, put(m, key, 0xF)), last);
    EXPECT_EQ(table(m)[last].value, value(0xF));
    hm_destroy(m);
}

}  // namespace
