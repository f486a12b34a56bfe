#include "PerInstructionSet.h"
#include "Signals.h"
#include "dsp/ComplexFft.h"
#include "dsp/HalvedTransform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The two halves of the spectrum, and the second hop of the inverse, against one whole
// transform of the window, for a small window and one the linear-phase split uses.
TEST (HalvedTransform, HalvesAreTheWholeTransformsEvenAndOddBins)
{
    for (int windowPoints : { 16, 4096 })
    {
        SCOPED_TRACE (windowPoints);
        const auto n = static_cast<std::size_t> (windowPoints), hop = n / 2;
        HalvedTransform halved (windowPoints);
        ComplexFft whole (windowPoints);

        const auto samples = Signals::noise (static_cast<int> (2 * n), 77);
        auto window = ComplexFft::makeBuffer (2 * n), spectrum = ComplexFft::makeBuffer (2 * n);
        std::copy (samples.begin(), samples.end(), window.get());
        whole.forward (window.get(), spectrum.get());

        auto halves = ComplexFft::makeBuffer (2 * n);
        for (std::size_t half : { std::size_t (1), std::size_t (0) }) // in either order
            halved.forwardHalf (window.get(), window.get() + 2 * hop, half, halves.get());
        const float tolerance = 2e-6f * static_cast<float> (n); // bins reach about sqrt (n)
        for (std::size_t k = 0; k < n; ++k)
        {
            const float* half = halves.get() + halved.halfOffset (k % 2);
            ASSERT_NEAR (half[k / 2], spectrum[2 * k], tolerance) << "bin " << k;
            ASSERT_NEAR (half[hop + k / 2], spectrum[2 * k + 1], tolerance) << "bin " << k;
        }

        // Back from the noise taken as a spectrum: the halves' bins, interleaved.
        auto back = ComplexFft::makeBuffer (2 * n), bins = ComplexFft::makeBuffer (2 * hop);
        whole.inverse (window.get(), back.get());
        for (std::size_t half = 0; half < 2; ++half)
        {
            for (std::size_t j = 0; j < hop; ++j)
            {
                bins[2 * j] = window[2 * (2 * j + half)];
                bins[2 * j + 1] = window[2 * (2 * j + half) + 1];
            }
            halved.inverseHalf (bins.get(), half);
        }
        std::vector<float> re (hop), im (hop);
        halved.secondHop (re.data(), im.data());
        for (std::size_t i = 0; i < hop; ++i)
        {
            ASSERT_NEAR (re[i], back[2 * (hop + i)], tolerance) << "point " << i;
            ASSERT_NEAR (im[i], back[2 * (hop + i) + 1], tolerance) << "point " << i;
        }
    }
}

using HalvedTransformIn = PerInstructionSet;

// The twiddle passes of every set give the baseline's values bit for bit, both ways.
TEST_P (HalvedTransformIn, GivesTheBaselinesBits)
{
    constexpr int windowPoints = 4096;
    const auto n = static_cast<std::size_t> (windowPoints), hop = n / 2;
    const auto samples = Signals::noise (static_cast<int> (2 * n), 78);
    auto window = ComplexFft::makeBuffer (2 * n);
    std::copy (samples.begin(), samples.end(), window.get());

    std::vector<std::vector<float>> spectra, secondHops;
    for (auto instructions : { set(), InstructionSet::baseline })
    {
        HalvedTransform halved (windowPoints, instructions);
        auto spectrum = ComplexFft::makeBuffer (2 * n);
        for (std::size_t half = 0; half < 2; ++half)
        {
            halved.forwardHalf (window.get(), window.get() + 2 * hop, half, spectrum.get());
            halved.inverseHalf (window.get() + 2 * hop * half, half); // any bins will do
        }
        spectra.emplace_back (spectrum.get(), spectrum.get() + 2 * n);
        std::vector<float> second (2 * hop);
        halved.secondHop (second.data(), second.data() + hop);
        secondHops.push_back (second);
    }
    EXPECT_EQ (spectra[0], spectra[1]);
    EXPECT_EQ (secondHops[0], secondHops[1]);
}

DAREDO_PER_INSTRUCTION_SET (HalvedTransformIn);
