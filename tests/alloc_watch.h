// Watches the heap blocks that the code under test takes and gives back,
// for tests of what allocates and what is released. A test program that
// uses it is linked with malloc, calloc and free wrapped (see CMakeLists.txt).
#ifndef CPCACHE_TESTS_ALLOC_WATCH_H
#define CPCACHE_TESTS_ALLOC_WATCH_H

struct alloc_counts {
    int requests;              // calls of malloc and calloc, granted or not
    int live;                  // blocks granted and not freed again
    unsigned long long bytes;  // bytes asked for by those calls, granted or not
};

// Starts counting from zero. Until alloc_watch_stop, nothing may run that
// allocates for itself, such as a failing EXPECT.
void alloc_watch_start();

// Stops counting; returns what happened since alloc_watch_start.
alloc_counts alloc_watch_stop();

#endif
