// Prints the figures the manual page and the README give about the cache and
// its index, as the code defines them, for tests/manual_page.cmake: the
// number of record slots, and the slots and bytes of the map that
// cache_init's request, hm_create(CACHE_SIZE), gets. Exits 1 when that map
// cannot be made.
#include <cstdio>

#include "cache.h"
#include "hash.h"

int main() {
    hm *index = hm_create(CACHE_SIZE);
    if (index == nullptr) {
        std::fprintf(stderr, "figures: hm_create(%d) failed\n", CACHE_SIZE);
        return 1;
    }
    std::printf("cache_size %d\nindex_slots %u\nindex_bytes %zu\n", CACHE_SIZE, index->size,
                index->size * sizeof(hm_entry));
    hm_destroy(index);
    return 0;
}
