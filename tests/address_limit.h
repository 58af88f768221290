// Makes the next large allocations of this process fail, by lowering its
// address-space limit to a little above what it uses now.
#ifndef CPCACHE_TESTS_ADDRESS_LIMIT_H
#define CPCACHE_TESTS_ADDRESS_LIMIT_H

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

// Lowers RLIMIT_AS to the current size plus `headroom` bytes, which may be
// negative for a size the process will have once it has released memory;
// stores the old limit in `*saved`. Returns false, changing nothing, when
// that fails.
inline bool lower_address_limit(rlimit *saved, long headroom = 16l << 20) {
    unsigned long pages = 0;
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return false;
    const bool read = std::fscanf(f, "%lu", &pages) == 1;
    std::fclose(f);
    if (!read || getrlimit(RLIMIT_AS, saved) != 0) return false;
    rlimit low = *saved;
    low.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) +
                   static_cast<unsigned long>(headroom);
    return setrlimit(RLIMIT_AS, &low) == 0;
}

inline void restore_address_limit(const rlimit &saved) { setrlimit(RLIMIT_AS, &saved); }

#endif
