#pragma once

#include <atomic>
#include <complex>
#include <cstdint>
#include <string>

namespace Quorvix
{
// Forward transform of `size` real samples into size / 2 + 1 complex bins, run on
// an FFTW plan made for this object's own aligned buffers. Such a plan runs
// entirely in place of the buffers it was made for: no heap call, no lock, so it
// may run on the audio thread. (A plan made for arrays that may be unaligned
// lets FFTW pick a solver that takes a scratch buffer from the heap on every run.)
//
// Plans are made and destroyed under one lock shared by the whole module: FFTW's
// planner is not thread-safe, and a host may create several instances at once on
// different threads. Construct and destroy off the audio thread.
class RealFft
{
public:
    explicit RealFft (int size);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }

    // The samples the next perform() transforms: getSize() floats, aligned for FFTW.
    float* input() noexcept { return in; }

    // Transforms input() into bins(). Audio thread safe. Without a plan (FFTW could
    // not make one) the bins read zero.
    void perform() noexcept;

    // getSize() / 2 + 1 bins from 0 Hz to the Nyquist frequency, unscaled.
    const std::complex<float>* bins() const noexcept { return out; }

    // FFTW's own description of the plan, naming every solver it runs; empty
    // without a plan.
    std::string describePlan() const;

    // Transforms run by every RealFft in this module since it was loaded, so that
    // a check from outside (a host, a test) can tell that the spectra ran.
    static std::uint64_t performedInModule() noexcept;

private:
    // Behind performedInModule; a host-side test finds it in the module's symbol
    // table, since the module exports nothing but its entry points.
    static std::atomic<std::uint64_t> performed;

    int size;
    float* in = nullptr;
    std::complex<float>* out = nullptr;
    void* plan = nullptr;
};
} // namespace Quorvix
