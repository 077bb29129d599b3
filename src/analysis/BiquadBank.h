#pragma once

#include <cstddef>

namespace Quorvix
{
// Many independent second-order filters run side by side, one lane each.
//
// A single biquad is a serial chain: each output needs the state the previous
// sample left, so one filter costs the full latency of that chain per sample
// however wide the processor is. Lanes that do not depend on each other can
// share it: the state and coefficients are kept as structure of arrays and the
// lane loop sits inside the sample loop, so the compiler turns it into vector
// arithmetic (SSE2 is enough; no intrinsics).
//
// Per lane the arithmetic is the transposed direct form II, in the order and in
// the single precision of juce::dsp::IIR::Filter<float>::processSample for a
// second-order filter:
//     y  = b0*x + s1
//     s1 = (b1*x) - (a1*y) + s2
//     s2 = (b2*x) - (a2*y)
// With the same normalised coefficients a lane gives the same bits as that
// filter, provided the build does not fuse the products into multiply-adds.
//
// Lanes that were never given coefficients put out zeros (of either sign).
// Outputs are written as frames, one frame of all lanes per sample: lane l's
// output for sample j goes to frames[j * Lanes + l], so each sample's results
// leave the registers as whole vectors.
template <std::size_t Lanes>
class BiquadBank
{
public:
    static_assert (Lanes > 0 && Lanes % 4 == 0, "lanes come in whole vectors of four");
    static constexpr int numLanes = static_cast<int> (Lanes);

    // Normalised raw coefficients in the framework's order: b0, b1, b2, a1, a2
    // (juce::dsp::IIR::Coefficients<float>::getRawCoefficients of an order-2
    // filter). The lane's state is left alone.
    void setCoefficients (int lane, const float* raw) noexcept
    {
        b0[lane] = raw[0];
        b1[lane] = raw[1];
        b2[lane] = raw[2];
        a1[lane] = raw[3];
        a2[lane] = raw[4];
    }

    void resetLane (int lane) noexcept
    {
        s1[lane] = 0.0f;
        s2[lane] = 0.0f;
    }

    void reset() noexcept
    {
        for (int l = 0; l < numLanes; ++l)
            resetLane (l);
    }

    // Every lane filters the same input.
    void processShared (const float* input, float* frames, int numSamples) noexcept
    {
        run ([input] (int, int j) noexcept { return input[j]; }, frames, numSamples);
    }

    // Each lane filters its own input: lane l reads input[j * inputStride + l],
    // so the frames of another bank can feed this one directly.
    void processLanes (const float* input, int inputStride, float* frames, int numSamples) noexcept
    {
        run ([input, inputStride] (int l, int j) noexcept { return input[(std::ptrdiff_t) j * inputStride + l]; },
             frames, numSamples);
    }

private:
    template <typename InputAt>
    void run (InputAt inputAt, float* frames, int numSamples) noexcept
    {
        // The state lives in local arrays for the block so that the compiler
        // knows no store to the output can touch it.
        alignas (16) float z1[Lanes], z2[Lanes];
        for (int l = 0; l < numLanes; ++l)
        {
            z1[l] = s1[l];
            z2[l] = s2[l];
        }

        for (int j = 0; j < numSamples; ++j)
        {
            alignas (16) float x[Lanes], y[Lanes];
            for (int l = 0; l < numLanes; ++l)
                x[l] = inputAt (l, j);

            for (int l = 0; l < numLanes; ++l)
            {
                y[l] = b0[l] * x[l] + z1[l];
                z1[l] = (b1[l] * x[l]) - (a1[l] * y[l]) + z2[l];
                z2[l] = (b2[l] * x[l]) - (a2[l] * y[l]);
            }

            for (int l = 0; l < numLanes; ++l)
                frames[(std::ptrdiff_t) j * numLanes + l] = y[l];
        }

        for (int l = 0; l < numLanes; ++l)
        {
            s1[l] = z1[l];
            s2[l] = z2[l];
        }
    }

    alignas (16) float b0[Lanes] {};
    alignas (16) float b1[Lanes] {};
    alignas (16) float b2[Lanes] {};
    alignas (16) float a1[Lanes] {};
    alignas (16) float a2[Lanes] {};
    alignas (16) float s1[Lanes] {};
    alignas (16) float s2[Lanes] {};
};
} // namespace Quorvix
