// The malloc family of this executable, forwarded to the C library's own
// allocator and counted while counting is on. Defining them here takes the
// place of the library's for the whole process, operator new included.
#include "bench/counting_alloc.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

static std::atomic<bool> counting{false};
static std::atomic<long> calls{0};

static void note_call()
{
    if (counting.load(std::memory_order_relaxed))
        calls.fetch_add(1, std::memory_order_relaxed);
}

extern "C" {
void* malloc(std::size_t size) noexcept
{
    note_call();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) noexcept
{
    note_call();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) noexcept
{
    note_call();
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    note_call();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    note_call();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    note_call();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p) noexcept { __libc_free(p); }
}

void start_counting_allocations()
{
    calls.store(0);
    counting.store(true);
}

long stop_counting_allocations()
{
    counting.store(false);
    return calls.load();
}
