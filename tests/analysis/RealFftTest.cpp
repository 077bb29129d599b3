// The spectra's transform must never take heap memory while it runs. FFTW picks
// a solver per plan; a "buffered" one allocates and frees a scratch buffer on
// every run. The plan's own description names its solvers, on every platform.
#include "analysis/RealFft.h"
#include "analysis/SpectrumAnalyser.h"

#include <fftw3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Quorvix;

namespace
{
std::string describe (fftwf_plan plan)
{
    auto* text = fftwf_sprint_plan (plan);
    std::string description = text;
    std::free (text);
    return description;
}
} // namespace

TEST (RealFft, TheAnalysersPlanRunsNoBufferedSolver)
{
    const SpectrumAnalyser analyser;
    const auto plan = analyser.transform().describePlan();
    ASSERT_FALSE (plan.empty()) << "the analyser has no plan";
    EXPECT_EQ (plan.find ("buffered"), std::string::npos) << plan;
}

TEST (RealFft, TheGuardSeesABufferedSolver)
{
    // A plan made in place on arrays that may be unaligned, as a general-purpose
    // wrapper makes it: FFTW then buffers, and the description says so.
    constexpr int size = SpectrumAnalyser::fftSize;
    auto* data = fftwf_alloc_real (size + 2);
    auto* plan = fftwf_plan_dft_r2c_1d (size, data, reinterpret_cast<fftwf_complex*> (data),
                                        FFTW_ESTIMATE | FFTW_UNALIGNED);
    ASSERT_NE (plan, nullptr);
    const auto description = describe (plan);
    fftwf_destroy_plan (plan);
    fftwf_free (data);
    EXPECT_NE (description.find ("buffered"), std::string::npos) << description;
}

TEST (RealFft, CountsTheTransformsItRuns)
{
    RealFft fft (SpectrumAnalyser::fftSize);
    const auto before = RealFft::performedInModule();
    for (int i = 0; i < 3; ++i)
        fft.perform();
    EXPECT_EQ (RealFft::performedInModule() - before, 3u);
}
