// The spectra's transform must take no heap memory while it runs. Heap calls are
// hard to count under Wine, so this check reads the description FFTW gives of the
// plan the analyser really uses: a "buffered" solver allocates and frees a
// scratch buffer on every run.
#include "analysis/SpectrumAnalyser.h"

#include <cstdio>
#include <string>

int main()
{
    const Quorvix::SpectrumAnalyser analyser;
    const auto plan = analyser.transform().describePlan();
    std::printf ("plan: %s\n", plan.c_str());
    if (plan.empty())
    {
        std::fprintf (stderr, "FAILED: the analyser has no FFTW plan\n");
        return 1;
    }
    if (plan.find ("buffered") != std::string::npos)
    {
        std::fprintf (stderr, "FAILED: the plan runs a buffered solver, which allocates on every run\n");
        return 1;
    }
    std::printf ("OK: no buffered solver\n");
    return 0;
}
