// Record cache: 512 static slots, a recently-used bitmap and a hash index.
//
// Every fill and every successful read of a slot is a mark. A mark advances
// `cycles` (modulo 256); when it comes back to 0 the whole bitmap is wiped
// before the mark sets its own bit. So at most 256 bits are ever set, and an
// insert always finds one of the other slots free: it takes the lowest slot
// whose bit is clear, found a 64-bit word at a time.
//
// The index maps each key to the address of the slot of its newest record
// and is never told when a slot is overwritten. Every get searches the index
// and checks that the slot it names still holds the key: an entry whose slot
// now holds another key (a later insert's, or one a caller wrote through the
// returned pointer) is stale and counts as a miss. The slot's number, for its
// mark, is its distance from the start of the array.
#include "cache.h"

#include <array>
#include <bit>
#include <cstddef>

#include "hash.h"

namespace {

constexpr int kWipeEvery = 256;
constexpr int kWordBits = 64;
constexpr int kWords = CACHE_SIZE / kWordBits;
// Between two wipes at most kWipeEvery bits are set, fewer than there are
// slots, so an insert always finds a clear bit; the bitmap is whole words.
static_assert(kWipeEvery < CACHE_SIZE && CACHE_SIZE % kWordBits == 0);

hm *hash_table;
std::array<cache_entry, CACHE_SIZE> cache_array;
std::array<std::uint64_t, kWords> bitmap;
std::int32_t cycles;

// Counts the mark, wiping the bitmap on the 256th, and sets slot `i`'s bit.
// `cycles` stays in 0..255, so it wraps by a comparison, without the sign
// fix-up a signed % compiles to on every mark.
void set_bit(std::uint32_t i) {
    cycles = cycles == kWipeEvery - 1 ? 0 : cycles + 1;
    if (cycles == 0) bitmap.fill(0);
    bitmap[i / kWordBits] |= std::uint64_t{1} << (i % kWordBits);
}

// Index of the first bitmap word with a clear bit, or kWords when all are set.
int free_word() {
    int w = 0;
    while (w < kWords && bitmap[w] == ~std::uint64_t{0}) ++w;
    return w;
}

}  // namespace

void cache_init() {
    hm_destroy(hash_table);
    // A request of 512 gets 2^22 slots, not 512 (the map's size falls as the
    // request grows): one block of 64 MiB, of which only the pages that keys
    // touch become resident.
    hash_table = hm_create(CACHE_SIZE);
}

void cache_destroy() {
    hm_destroy(hash_table);
    hash_table = nullptr;
}

cache_entry *cache_get(std::uint32_t key) {
    const hm_entry *s = hm_search(hash_table, key);
    if (s == nullptr) return nullptr;
    auto *record = static_cast<cache_entry *>(s->value);
    if (record->key != key) return nullptr;
    set_bit(static_cast<std::uint32_t>(record - cache_array.data()));
    return record;
}

int cache_insert(const cache_entry *e) {
    if (e == nullptr || e->key == 0 || hash_table == nullptr) return -1;
    const int w = free_word();
    if (w == kWords) return -1;
    const int slot = w * kWordBits + std::countr_one(bitmap[w]);
    cache_entry *record = &cache_array[static_cast<std::size_t>(slot)];
    // The index is asked first so that a key it cannot take changes nothing.
    const hm_entry index_entry{e->key, record};
    if (hm_insert(hash_table, &index_entry) == nullptr) return -1;
    set_bit(static_cast<std::uint32_t>(slot));
    *record = *e;
    return 0;
}
