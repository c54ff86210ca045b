// Buffers of a few megabytes that the preview writes all over: they come in
// pages of 2 MiB where the system offers them (transparent huge pages), since
// the first touch of every 4 KiB page is a trip into the system, and for a
// picture of a page these trips took longer than drawing it.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

constexpr std::size_t huge_page = std::size_t{2} << 20;

struct big_buffer_free {
    void operator()(void* p) const { ::operator delete (p, std::align_val_t{huge_page}); }
};
template <class T>
using big_buffer = std::unique_ptr<T[], big_buffer_free>;

// Room for `count` elements, not cleared. Without the memory it fails as
// `new` does.
template <class T>
big_buffer<T> allocate_big(std::size_t count)
{
    std::size_t size = (count * sizeof(T) + huge_page - 1) / huge_page * huge_page;
    void* p = ::operator new (size, std::align_val_t{huge_page});
    madvise(p, size, MADV_HUGEPAGE);  // only advice: without it, 4 KiB pages
    return big_buffer<T>(static_cast<T*>(p));
}
