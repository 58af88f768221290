// What the modules do when the system refuses memory. The refusals are made
// certain by lowering the process's address-space limit, which each test
// raises again before it ends; the tests of the cache run in a process of
// their own.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "address_limit.h"
#include "asan.h"
#include "cache.h"
#include "escape.h"
#include "fatal.h"
#include "hash.h"
#include "own_process.h"
#include "temp_dir.h"
#include "util.h"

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
    if (m == nullptr) GTEST_SKIP() << "the system refuses a map of 2^31 slots";
    EXPECT_EQ(m->size, 1u << 31);
    const hm_entry e{UINT32_MAX, nullptr};
    EXPECT_NE(hm_insert(m, &e), nullptr);
    EXPECT_NE(hm_search(m, UINT32_MAX), nullptr);
    hm_destroy(m);
}

TEST(Refusal, CacheWithoutAnIndexMissesAndRefusesUntilInitSucceeds) {
    in_own_process([] {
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
    });
}

// An index that cannot be made replaces one that worked: the keys stored
// under the old one, the last one inserted too, are not found.
TEST(Refusal, FailedInitAfterAGoodOneLosesEveryKey) {
    in_own_process([] {
        cache_init();
        for (std::uint32_t k : {5u, 70000u, 3u}) {
            const cache_entry e{k, {1, 2, 3, 4}};
            ASSERT_EQ(cache_insert(&e), 0) << k;
            ASSERT_NE(cache_get(k), nullptr) << k;
        }
        // Room for 16 MiB more once the old index, 64 MiB, is released.
        rlimit saved{};
        ASSERT_TRUE(lower_address_limit(&saved, (16l << 20) - (64l << 20)));
        cache_init();
        restore_address_limit(saved);
        for (std::uint32_t k : {3u, 5u, 70000u, 1u}) EXPECT_EQ(cache_get(k), nullptr) << k;
        const cache_entry e{9, {0, 0, 0, 0}};
        EXPECT_EQ(cache_insert(&e), -1);
        EXPECT_EQ(cache_get(9), nullptr);
        cache_destroy();
    });
}

// Under AddressSanitizer, the allocator's own warning about the refusal comes
// before the program's line, except for a calloc whose byte count overflows.
std::string fatal_alloc(const std::string &message) {
#ifdef CPCACHE_ASAN
    return fatal(message, ENOMEM,
                 "(==[0-9]+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n)?");
#else
    return fatal(message, ENOMEM);
#endif
}

// Sizes no allocator grants, printed unsigned in full: SIZE_MAX is
// 18446744073709551615, not -1. The sizes are hidden from the compiler,
// which would otherwise warn about them, and the blocks escape, since it
// may drop an allocation that nothing uses.
TEST(RefusalDeathTest, FailedAllocationEndsTheProcessWithItsSize) {
    EXPECT_EXITS(escape(emalloc(opaque(std::size_t{1} << 62))), 1,
                 fatal_alloc("malloc() of size 4611686018427387904"));
    EXPECT_EXITS(escape(emalloc(opaque(SIZE_MAX))), 1,
                 fatal_alloc("malloc() of size 18446744073709551615"));
    struct row {
        std::size_t nmemb;
        std::size_t size;
        const char *message;
    };
    const row rows[] = {
        {3, std::size_t{1} << 61, "calloc() of size 2305843009213693952, nmemb 3"},
        {1, SIZE_MAX, "calloc() of size 18446744073709551615, nmemb 1"},
        {SIZE_MAX, 1, "calloc() of size 1, nmemb 18446744073709551615"},
        {SIZE_MAX, SIZE_MAX, "calloc() of size 18446744073709551615, nmemb 18446744073709551615"},
    };
    for (const row &r : rows) {
        EXPECT_EXITS(escape(ecalloc(opaque(r.nmemb), opaque(r.size))), 1, fatal_alloc(r.message))
            << r.message;
    }
}

// dump_file's buffer comes from emalloc: a file larger than the memory
// left ends the process with that line, instead of a read into nothing.
// The file is sparse, so it takes no room on the disk.
TEST(RefusalDeathTest, FileLargerThanTheMemoryLeftEndsTheProcessInDumpFile) {
    const std::string path = temp_dir() + "/cpcache-refusal-" + std::to_string(getpid());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const bool sized = ftruncate(fd, off_t{64} << 20) == 0;
    close(fd);
    ASSERT_TRUE(sized) << std::strerror(errno);
    EXPECT_EXITS(
        {
            rlimit saved{};
            if (!lower_address_limit(&saved)) _exit(2);
            void *buf = nullptr;
            int size = 0;
            dump_file(path.c_str(), &buf, &size);
            _exit(0);
        },
        1, fatal_alloc("malloc() of size 67108864"));
    unlink(path.c_str());
}

}  // namespace
