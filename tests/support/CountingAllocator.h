#pragma once

#include <cstddef>

// Counts the heap calls made by the calling thread while a scope is open: every
// allocation (the malloc family, memalign, aligned_alloc, posix_memalign, valloc,
// pvalloc, reallocarray and every form of operator new) and every free (free and
// every form of operator delete). Returning memory takes the allocator's locks
// just as taking it does, so both count.
// Linked into the real-time test executables only: it replaces these entry points
// for the whole program, so it also sees calls made inside a hosted plug-in's
// shared object and inside any library that object links in.
namespace Quorvix::Testing
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    // Every heap call: allocations and frees.
    std::size_t count() const;
    std::size_t allocations() const;
    std::size_t frees() const;

private:
    bool wasCounting;
};
} // namespace Quorvix::Testing
