// A malloc loaded into the program with LD_PRELOAD by the end-to-end tests:
// it refuses the one request of the page grid block's size (6001 bytes) and
// hands every other request to the C library, so that the out-of-memory
// way out can be seen from outside the process.
#include <cerrno>
#include <cstddef>

extern "C" {

// The C library's own allocator, exported under this name.
void* __libc_malloc(std::size_t size);

void* malloc(std::size_t size)
{
    if (size == 6001) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

}  // extern "C"
