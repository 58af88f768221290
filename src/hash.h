// Fixed-size open-addressing hash map from 32-bit keys to pointers.
//
// A map is one heap block: the `hm` header followed directly by `size`
// `hm_entry` slots. Key 0 marks an empty slot and is never a valid key.
// Slots go from empty to occupied and never back; there is no removal
// and the map never grows.
#ifndef CPCACHE_HASH_H
#define CPCACHE_HASH_H

#include <cstdint>

// A slot: a key and the value stored under it.
struct hm_entry {
    std::uint64_t key;  // 0: empty; otherwise a 32-bit key, zero-extended
    void *value;        // opaque to the map
};

// A map's header, at the start of its block.
struct hm {
    // Always 0; no routine counts the keys. It pads the header to the
    // alignment of the slots after it, which hash.cpp asserts.
    std::uint32_t count;
    std::uint32_t size;  // number of slots, a power of two
    // `size` hm_entry slots follow in the same block.
};

// Creates an empty map for a request of `n` (1 to 4096). The map gets
// 2^countl_zero(n) slots, between 2^19 and 2^31. Returns null when `n` is
// out of range or the block cannot be allocated.
hm *hm_create(std::uint32_t n);

// Releases `m` and every slot pointer handed out for it. Null is allowed.
void hm_destroy(hm *m);

// Returns the slot holding `key`, or null when the key is absent, is 0, or
// `m` is null.
hm_entry *hm_search(hm *m, std::uint32_t key);

// Stores `e->key` and `e->value`: in place over the value of a key that is
// already present, otherwise in the first empty slot of the key's probe
// path. Returns that slot. Returns null, changing nothing, when the key is
// 0 or does not fit in 32 bits, when the key is new and the map is full,
// or when `m` or `e` is null.
hm_entry *hm_insert(hm *m, const hm_entry *e);

#endif
