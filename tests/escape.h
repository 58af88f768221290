// Keeps the optimizer from seeing through what a test does with memory. A
// compiler may remove an allocation whose result is unused or only freed,
// even one that would fail, and may warn about a size it knows is too large;
// tests that count allocations or expect a refusal need both to happen.
#ifndef CPCACHE_TESTS_ESCAPE_H
#define CPCACHE_TESTS_ESCAPE_H

// Lets `p` escape to code the compiler cannot see, which may read through it.
inline void escape(const void *p) { asm volatile("" : : "r"(p) : "memory"); }

// `v`, as a value the compiler cannot know in advance.
template <class T>
T opaque(T v) {
    asm volatile("" : "+r"(v));
    return v;
}

#endif
