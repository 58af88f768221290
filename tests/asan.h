// Defines CPCACHE_ASAN when the test is built with AddressSanitizer, whose
// allocator and shadow memory change what some tests can expect. clang says
// so through __has_feature, g++ through __SANITIZE_ADDRESS__.
#ifndef CPCACHE_TESTS_ASAN_H
#define CPCACHE_TESTS_ASAN_H

#if defined(__SANITIZE_ADDRESS__)
#define CPCACHE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CPCACHE_ASAN 1
#endif
#endif

#endif
