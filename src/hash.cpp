// Open-addressing hash map with a multiplicative hash and triangular probing.
//
// Layout: one calloc'ed block, the `hm` header and then `size` slots. The
// block comes from the allocator already zeroed, so every slot starts empty
// (key 0) and the system supplies the zero pages only when they are first
// touched: a map of millions of slots costs only the pages its keys use.
//
// Hash: keys below 128 hash to themselves; larger keys take the high 32 bits
// of the 64-bit product with 2654435761 (0x9E3779B1, a prime close to 2^32
// divided by the golden ratio). That product keeps the order of dense key
// ranges, so runs of neighbouring keys land in neighbouring slots.
//
// Probe: home, home+1, home+3, home+6, ... (triangular offsets) modulo the
// power-of-two size. The first `size` probes visit every slot exactly once,
// so a probe that has met neither the key nor an empty slot after `size`
// steps has seen a full map without the key, and stops there.
#include "hash.h"

#include <bit>
#include <cstdlib>

namespace {

constexpr std::uint32_t kMaxRequest = 4096;
constexpr std::uint64_t kMultiplier = 2654435761u;
// The largest map, 2^31 slots, needs a byte count above 2^32.
static_assert(sizeof(std::size_t) >= sizeof(std::uint64_t));
// The slots start right after the header, so the header must keep them aligned.
static_assert(sizeof(hm) % alignof(hm_entry) == 0);

hm_entry *slots(hm *m) { return reinterpret_cast<hm_entry *>(m + 1); }

std::uint32_t hash(std::uint32_t k) {
    if (k <= 127) return k;
    return static_cast<std::uint32_t>((k * kMultiplier) >> 32u);
}

// First slot on the probe path of `k` that is empty or holds `k`; null when
// the map is full and does not hold `k`.
hm_entry *lookup(hm *m, std::uint32_t k) {
    hm_entry *table = slots(m);
    const std::uint32_t mask = m->size - 1;
    std::uint32_t h = hash(k);
    for (std::uint32_t step = 1;; ++step) {
        hm_entry *e = &table[h & mask];
        if (e->key == 0 || e->key == k) return e;
        if (step == m->size) return nullptr;
        h += step;
    }
}

}  // namespace

hm *hm_create(std::uint32_t n) {
    if (n == 0 || n > kMaxRequest) return nullptr;
    const std::uint64_t size = std::uint64_t{1} << static_cast<unsigned>(std::countl_zero(n));
    const std::uint64_t bytes = sizeof(hm) + size * sizeof(hm_entry);
    auto *m = static_cast<hm *>(std::calloc(1, bytes));
    if (m == nullptr) return nullptr;
    m->count = 0;
    m->size = static_cast<std::uint32_t>(size);
    return m;
}

void hm_destroy(hm *m) { std::free(m); }

hm_entry *hm_search(hm *m, std::uint32_t key) {
    if (m == nullptr || key == 0) return nullptr;
    hm_entry *e = lookup(m, key);
    return e != nullptr && e->key == key ? e : nullptr;
}

hm_entry *hm_insert(hm *m, const hm_entry *e) {
    if (m == nullptr || e == nullptr || e->key == 0 || e->key > UINT32_MAX) return nullptr;
    hm_entry *slot = lookup(m, static_cast<std::uint32_t>(e->key));
    if (slot == nullptr) return nullptr;
    slot->key = e->key;
    slot->value = e->value;
    return slot;
}
