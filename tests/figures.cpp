// Prints the figures the manual page and the README give about the cache and
// its index, as the program has them, for tests/manual_page.cmake: the number
// of record slots, the wipe period as the cache shows it, and the slots and
// bytes of the map that cache_init's request, hm_create(CACHE_SIZE), gets.
// Exits 1 when a figure cannot be had.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "cache.h"
#include "hash.h"

namespace {

// Whether key 1 is gone from a fresh cache after `inserts` inserts of keys 1,
// 2, ...: 1 when gone, 0 when still there, and 2 when an insert fails. Each
// try runs in a child of its own, as the cache's slots, bitmap and mark count
// last for the process.
int first_key_gone(int inserts) {
    const pid_t pid = fork();
    if (pid == 0) {
        cache_init();
        for (int k = 1; k <= inserts; ++k) {
            const cache_entry e{static_cast<std::uint32_t>(k), {}};
            if (cache_insert(&e) != 0) _exit(2);
        }
        _exit(cache_get(1) == nullptr ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 2;
    return WEXITSTATUS(status);
}

// The wipe period: n inserts fill slots 0 to n - 1 and make n marks, and
// the insert after the wipe takes slot 0 again. So key 1 is gone after n + 1
// inserts exactly when n is at least the period. Returns 0 when no n below
// CACHE_SIZE shows it.
int wipe_period() {
    for (int n = 1; n < CACHE_SIZE; ++n) {
        const int gone = first_key_gone(n + 1);
        if (gone == 1) return n;
        if (gone != 0) return 0;
    }
    return 0;
}

}  // namespace

int main() {
    const int wipe_every = wipe_period();
    if (wipe_every == 0) {
        std::fprintf(stderr, "figures: the cache shows no wipe period\n");
        return 1;
    }
    hm *index = hm_create(CACHE_SIZE);
    if (index == nullptr) {
        std::fprintf(stderr, "figures: hm_create(%d) failed\n", CACHE_SIZE);
        return 1;
    }
    std::printf("cache_size %d\nwipe_every %d\nindex_slots %u\nindex_bytes %zu\n", CACHE_SIZE,
                wipe_every, index->size, index->size * sizeof(hm_entry));
    hm_destroy(index);
    return 0;
}
