#include "analysis/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace Quorvix
{
namespace
{
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

std::atomic<std::uint64_t> RealFft::performed { 0 };

RealFft::RealFft (int numPoints) : size (numPoints)
{
    in = fftwf_alloc_real ((size_t) size);
    auto* bins = fftwf_alloc_complex ((size_t) size / 2 + 1);
    out = reinterpret_cast<std::complex<float>*> (bins);
    std::fill (in, in + size, 0.0f);
    std::fill (out, out + size / 2 + 1, std::complex<float> {});

    // Out of place, on FFTW's own aligned arrays and without FFTW_UNALIGNED, so that
    // no solver needs a buffer of its own. FFTW_ESTIMATE leaves the arrays alone.
    const std::scoped_lock planning (plannerLock());
    plan = fftwf_plan_dft_r2c_1d (size, in, bins, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    {
        const std::scoped_lock planning (plannerLock());
        if (plan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (plan));
    }
    fftwf_free (out);
    fftwf_free (in);
}

void RealFft::perform() noexcept
{
    if (plan == nullptr)
        return;
    fftwf_execute (static_cast<fftwf_plan> (plan));
    performed.fetch_add (1, std::memory_order_relaxed);
}

std::string RealFft::describePlan() const
{
    if (plan == nullptr)
        return {};

    const std::scoped_lock planning (plannerLock());
    auto* text = fftwf_sprint_plan (static_cast<fftwf_plan> (plan));
    std::string description = text != nullptr ? text : "";
    std::free (text); // FFTW hands the text over to be freed with free()
    return description;
}

std::uint64_t RealFft::performedInModule() noexcept
{
    return performed.load (std::memory_order_relaxed);
}
} // namespace Quorvix
