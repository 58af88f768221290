// Keys with a chosen home slot, for tests that need to place keys in the
// hash map exactly: the map hashes k < 128 to k and larger k to the high 32
// bits of k * 2654435761.
#ifndef CPCACHE_TESTS_KEYS_H
#define CPCACHE_TESTS_KEYS_H

#include <cstdint>

// The smallest key of at least 128 whose hash is `h` (h >= 79), or, for h
// below 128 when `small` is set, h itself. 2654435761 / 2^32 is below 1, so
// the smallest k with k * 2654435761 >= h * 2^32 hashes to exactly h.
inline std::uint32_t key_with_hash(std::uint32_t h, bool small = true) {
    if (small && h < 128) return h;
    const std::uint64_t m = 2654435761u;
    return static_cast<std::uint32_t>(((std::uint64_t{h} << 32) + m - 1) / m);
}

// A key whose home is `slot` in a map of `size` slots, for filling a map
// with every key at its home. Slot 0 gets a key hashing to `size`, since
// key 0 marks an empty slot.
inline std::uint32_t key_at_home(std::uint32_t size, std::uint32_t slot) {
    return key_with_hash(slot == 0 ? size : slot);
}

#endif
