#pragma once

// The fault the counting allocator must see: FFTW planned in place on arrays that
// may be unaligned (as a general-purpose wrapper plans it) runs a solver that
// takes a scratch buffer with memalign and frees it on every run.

#include "support/CountingAllocator.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <vector>

namespace Quorvix::Testing
{
// The FFTW functions to plan and run with: a statically linked copy's, or those of
// a shared library opened at run time.
struct FftwFunctions
{
    decltype (&fftwf_plan_dft_r2c_1d) plan;
    decltype (&fftwf_execute) execute;
    decltype (&fftwf_destroy_plan) destroy;
};

struct HeapCalls
{
    std::size_t allocations = 0, frees = 0;
};

// Heap calls made on this thread by one run of such a plan of 2048 points; making
// and destroying the plan are not counted.
inline HeapCalls heapCallsOfABufferingRun (const FftwFunctions& fftw)
{
    std::vector<float> data (2048 + 2);
    auto* plan = fftw.plan (2048, data.data(), reinterpret_cast<fftwf_complex*> (data.data()),
                            FFTW_ESTIMATE | FFTW_UNALIGNED);
    if (plan == nullptr)
    {
        ADD_FAILURE() << "FFTW made no plan";
        return {};
    }
    HeapCalls calls;
    {
        ScopedAllocationCount counter;
        fftw.execute (plan);
        calls = { counter.allocations(), counter.frees() };
    }
    fftw.destroy (plan);
    return calls;
}
} // namespace Quorvix::Testing
