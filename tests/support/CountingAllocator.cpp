/*
 * Replaces the C allocation functions and the global operator new and delete forms with versions
 * that forward to glibc's own allocator and, while a ScopedAllocationCount is alive on the calling
 * thread, tally each call. Allocations and frees are kept in separate thread-local totals, which a
 * counter zeroes on construction and reads through its accessors. Each operator new reaches one
 * counted entry point and each operator delete reaches free, so a new and delete pair counts as
 * one allocation and one free.
 */
#include "support/CountingAllocator.h"

#include <cerrno>
#include <cstdint>
#include <new>

// glibc's own implementations, which the replacements below forward to.
extern "C"
{
// Forwarding to these, not to malloc and friends, keeps the replacements from calling themselves.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);
void __libc_free (void*);
}

namespace
{
// Per thread, so calls made on any other thread are never counted by a counter on this one.
thread_local bool counting = false;
thread_local std::size_t allocationCalls = 0;
thread_local std::size_t freeCalls = 0;

inline void noteAllocation()
{
    if (counting)
        ++allocationCalls;
}

inline void noteFree()
{
    if (counting)
        ++freeCalls;
}

bool isPowerOfTwo (std::size_t n)
{
    // n & (n - 1) clears the lowest set bit: 64 & 63 is 0, so 64 passes; 48 & 47 is 32, so 48
    // fails.
    return n != 0 && (n & (n - 1)) == 0;
}

void* allocateAligned (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    // A size of 0 becomes 1, so a zero-byte aligned new still gets a real block.
    return __libc_memalign (alignment, size == 0 ? 1 : size);
}
} // namespace

extern "C"
{
void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    // Counted as one allocation whether it grows, shrinks or starts from null; it never counts as
    // a free.
    noteAllocation();
    return __libc_realloc (p, size);
}

void* reallocarray (void* p, std::size_t n, std::size_t size)
{
    noteAllocation();
    // Rejects n * size values that would wrap around: with size 16, any n above SIZE_MAX / 16
    // fails with ENOMEM.
    if (size != 0 && n > SIZE_MAX / size)
    {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc (p, n * size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    // The call is counted even when rejected; on 64-bit an alignment of 64 passes, while 4 is a
    // power of two but not a multiple of 8.
    if (! isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
        return EINVAL;
    auto* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc (std::size_t size)
{
    noteAllocation();
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size)
{
    noteAllocation();
    return __libc_pvalloc (size);
}

// Freeing a null pointer returns at once, without reaching the allocator.
void free (void* p)
{
    // Only non-null pointers count, which is why the test expects 0 and 0 for freeing nothing.
    if (p != nullptr)
        noteFree();
    __libc_free (p);
}
}

// operator new and delete go through malloc and free above, so each is counted
// once; the aligned forms count themselves.
void* operator new (std::size_t size)
{
    // Going through the malloc above counts the call once; a size of 0 becomes 1 so each new
    // returns a distinct block.
    if (auto* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    // Aligned forms skip malloc, so allocateAligned does their single count.
    if (auto* p = allocateAligned (static_cast<std::size_t> (alignment), size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (static_cast<std::size_t> (alignment), size);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (static_cast<std::size_t> (alignment), size);
}

// Every delete form ends in free, so each counts exactly one free whatever its size or alignment
// arguments.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }

namespace Quorvix::Testing
{
// Both totals restart at zero, also for any enclosing counter on this thread, and counting turns
// on.
ScopedAllocationCount::ScopedAllocationCount() : wasCounting (counting)
{
    allocationCalls = 0;
    freeCalls = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    // Only the counting flag is restored; the totals stay as they are until the next counter is
    // made.
    counting = wasCounting;
}

std::size_t ScopedAllocationCount::count() const
{
    // The sum of both totals, for callers that only need to know whether the heap was touched at
    // all.
    return allocationCalls + freeCalls;
}

std::size_t ScopedAllocationCount::allocations() const
{
    return allocationCalls;
}

std::size_t ScopedAllocationCount::frees() const
{
    return freeCalls;
}
} // namespace Quorvix::Testing
