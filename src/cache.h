// Process-wide cache of at most CACHE_SIZE fixed-size records, looked up by
// a non-zero 32-bit key.
//
// Records live in static slots. A bitmap marks the slots filled or read
// since the last wipe, and the bitmap is wiped on every 256th mark, so an
// insert takes the lowest slot not marked since then. A hash map indexes
// each key to the slot of its newest record.
#ifndef CPCACHE_CACHE_H
#define CPCACHE_CACHE_H

#include <cstdint>

// The number of record slots.
constexpr int CACHE_SIZE = 512;

// A record: the key it is stored under and four values the cache keeps as
// they are.
struct cache_entry {
    std::uint32_t key;
    std::int32_t payload[4];  // carried unchanged, never read by the cache
};

// Creates an empty index, releasing any index made before. Slots, bitmap
// and mark count keep whatever they held. If the index cannot be created,
// gets miss and inserts fail until a later cache_init succeeds.
void cache_init();

// Releases the index; gets miss and inserts fail until the next cache_init.
void cache_destroy();

// Returns the record stored under `key` and marks its slot, or returns null
// and marks nothing when the key is 0, not indexed, or its slot now holds
// another key: a later insert's, or one a caller wrote through the pointer.
// The pointer stays valid for the life of the process; the record it shows
// changes when its slot is reused.
cache_entry *cache_get(std::uint32_t key);

// Copies `*e` into the lowest unmarked slot, marks it and indexes the key
// there; there is always such a slot, as fewer slots are ever marked than
// there are. Returns 0 when stored; returns -1, changing nothing, when `e`
// is null, its key is 0, or the index cannot take the key (there is none,
// or it is full).
int cache_insert(const cache_entry *e);

#endif
