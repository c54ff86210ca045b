// The threads that the preview starts: zlib's workers and tessaro-view's
// reader. They hold little on their stacks (zlib and the model keep their
// state on the heap), so each gets a small stack and not the system's
// 8 MiB of address space.
#pragma once

#include <pthread.h>

#include <cstddef>

constexpr std::size_t thread_stack_size = std::size_t{512} << 10;

// pthread_create with the small stack: 0, or the error number.
inline int start_small_thread(pthread_t* thread, void* (*run)(void*), void* argument)
{
    pthread_attr_t small_stack;
    pthread_attr_init(&small_stack);
    pthread_attr_setstacksize(&small_stack, thread_stack_size);
    int failed = pthread_create(thread, &small_stack, run, argument);
    pthread_attr_destroy(&small_stack);
    return failed;
}
