// Fuzzes the hash map: a bounded sequence of inserts and searches decoded
// from the input, checked against std::unordered_map. One map serves the
// whole process, so that the time goes to inputs rather than to making and
// zeroing 8 MiB for each: after an input, the slots it filled are emptied
// again, and every 4096th input the whole map is checked to be empty.
//
// Each operation takes three bytes: an opcode and a 16-bit operand. Plain
// keys are dense (the operand itself), which the multiplicative hash keeps
// in order; chained keys all share one home slot near the end of the table,
// so their probe paths are long and wrap around.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "hash.h"
#include "keys.h"

namespace {

constexpr std::size_t kMaxOps = 4096;
constexpr int kFullCheckEvery = 4096;

struct placed {
    void *value;
    hm_entry *slot;
};

void check(bool ok) {
    if (!ok) std::abort();
}

// The `j`th key of at least 128 whose home slot in a map of `size` slots
// is `size` - 3.
std::uint32_t chained_key(std::uint32_t size, std::uint32_t j) {
    return key_with_hash(size - 3 + j * size, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static hm *const m = hm_create(4096);
    static int inputs = 0;
    check(m != nullptr);
    std::unordered_map<std::uint64_t, placed> model;
    for (std::size_t i = 0; i + 3 <= size && i / 3 < kMaxOps; i += 3) {
        const std::uint8_t op = data[i];
        const std::uint32_t operand = data[i + 1] | (std::uint32_t{data[i + 2]} << 8);
        std::uint64_t key = (op & 2) != 0 ? chained_key(m->size, operand % 4096) : operand;
        if ((op & 0x1C) == 0x1C) key |= std::uint64_t{operand | 1} << 32;  // not a 32-bit key
        void *value = reinterpret_cast<void *>(static_cast<std::uintptr_t>(i + 1));
        const auto known = model.find(key);

        if ((op & 1) == 0) {
            const hm_entry e{key, value};
            hm_entry *slot = hm_insert(m, &e);
            if (key == 0 || key > UINT32_MAX) {
                check(slot == nullptr);
                continue;
            }
            check(slot != nullptr && slot->key == key && slot->value == value);
            if (known != model.end()) check(known->second.slot == slot);
            model[key] = placed{value, slot};
        } else {
            if (key > UINT32_MAX) continue;
            hm_entry *slot = hm_search(m, static_cast<std::uint32_t>(key));
            if (known == model.end()) {
                check(slot == nullptr);
            } else {
                check(slot == known->second.slot && slot->value == known->second.value);
            }
        }
    }
    for (const auto &[key, where] : model) {
        check(hm_search(m, static_cast<std::uint32_t>(key)) == where.slot);
        check(where.slot->key == key && where.slot->value == where.value);
    }
    check(m->count == 0);

    for (const auto &[key, where] : model) *where.slot = hm_entry{0, nullptr};
    for (const auto &[key, where] : model) {
        check(hm_search(m, static_cast<std::uint32_t>(key)) == nullptr);
    }
    if (++inputs % kFullCheckEvery == 0) {
        const hm_entry *slots = reinterpret_cast<const hm_entry *>(m + 1);
        for (std::uint32_t i = 0; i < m->size; ++i)
            check(slots[i].key == 0 && slots[i].value == nullptr);
    }
    return 0;
}
