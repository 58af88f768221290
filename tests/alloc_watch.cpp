// The wrapped allocator: forwards every call and, while watching, notes the
// blocks handed out so that their release can be seen.
//
// Every block malloc grants starts out as junk. A large block comes straight
// from fresh pages of the system, which are zero, so code that wrongly takes
// malloc's memory for zeroed would otherwise pass. Only its first and last
// 64 KiB are filled, so that a block of gigabytes costs no more than a few
// pages.
#include "alloc_watch.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

void fill_with_junk(void *p, std::size_t size) {
    constexpr std::size_t kEnd = std::size_t{64} << 10;
    constexpr int kJunk = 0xa5;
    auto *b = static_cast<unsigned char *>(p);
    if (size <= 2 * kEnd) {
        std::memset(b, kJunk, size);
        return;
    }
    std::memset(b, kJunk, kEnd);
    std::memset(b + size - kEnd, kJunk, kEnd);
}

bool watching;
int requests;
unsigned long long bytes;
std::array<void *, 64> blocks;  // granted while watching and not yet freed
std::size_t live;

void granted(void *p, std::size_t size) {
    ++requests;
    bytes += size;
    if (p == nullptr) return;
    if (live == blocks.size()) std::abort();
    blocks[live++] = p;
}

void released(void *p) {
    for (std::size_t i = 0; i < live; ++i) {
        if (blocks[i] == p) {
            blocks[i] = blocks[--live];
            return;
        }
    }
}

}  // namespace

extern "C" {
void *__real_malloc(std::size_t size);
void *__real_calloc(std::size_t nmemb, std::size_t size);
void __real_free(void *p);

void *__wrap_malloc(std::size_t size) {
    void *p = __real_malloc(size);
    if (p != nullptr) fill_with_junk(p, size);
    if (watching) granted(p, size);
    return p;
}

void *__wrap_calloc(std::size_t nmemb, std::size_t size) {
    void *p = __real_calloc(nmemb, size);
    if (watching) granted(p, nmemb * size);
    return p;
}

void __wrap_free(void *p) {
    if (watching && p != nullptr) released(p);
    __real_free(p);
}
}

void alloc_watch_start() {
    requests = 0;
    bytes = 0;
    live = 0;
    watching = true;
}

alloc_counts alloc_watch_stop() {
    watching = false;
    return {requests, static_cast<int>(live), bytes};
}
