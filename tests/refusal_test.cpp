// What the modules do when the system refuses memory. The refusals are made
// certain by lowering the process's address-space limit, so each test runs in
// a process of its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "address_limit.h"
#include "cache.h"
#include "hash.h"

namespace {

TEST(Refusal, MapThatCannotBeAllocatedIsNull) {
    rlimit saved{};
    ASSERT_TRUE(lower_address_limit(&saved));
    hm *m = hm_create(512);  // 64 MiB, with 16 MiB to spare
    restore_address_limit(saved);
    EXPECT_EQ(m, nullptr);
    m = hm_create(512);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->size, 1u << 22);
    hm_destroy(m);
}

// 2^31 slots take 32 GiB and a header: a byte count that must not be cut to
// 32 bits. Where the system grants it, the map is whole.
TEST(Refusal, LargestMapIsNullOrWhole) {
    hm *m = hm_create(1);
    if (m == nullptr) return;
    EXPECT_EQ(m->size, 1u << 31);
    const hm_entry e{UINT32_MAX, nullptr};
    EXPECT_NE(hm_insert(m, &e), nullptr);
    EXPECT_NE(hm_search(m, UINT32_MAX), nullptr);
    hm_destroy(m);
}

TEST(Refusal, CacheWithoutAnIndexMissesAndRefusesUntilInitSucceeds) {
    rlimit saved{};
    ASSERT_TRUE(lower_address_limit(&saved));
    cache_init();
    restore_address_limit(saved);
    const cache_entry e{2, {1, 2, 3, 4}};
    EXPECT_EQ(cache_insert(&e), -1);
    EXPECT_EQ(cache_get(2), nullptr);
    cache_destroy();
    EXPECT_EQ(cache_insert(&e), -1);
    cache_init();
    ASSERT_EQ(cache_insert(&e), 0);
    const cache_entry *got = cache_get(2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->payload[3], 4);
    cache_destroy();
}

}  // namespace
