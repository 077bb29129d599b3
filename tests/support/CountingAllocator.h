#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while a scope is open.
// Linked into the real-time test executables only: it replaces the global
// operator new and malloc family for the whole program, so it also sees
// allocations made inside a hosted plug-in's shared object.
namespace Quorvix::Testing
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t count() const;

private:
    bool wasCounting;
};
} // namespace Quorvix::Testing
