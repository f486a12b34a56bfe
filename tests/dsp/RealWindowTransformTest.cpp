#include "PerInstructionSet.h"
#include "Signals.h"
#include "dsp/ComplexFft.h"
#include "dsp/RealWindowTransform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The spectrum of a real window, and the second hop of the inverse of a symmetric spectrum,
// against one whole complex transform of the window, for a small window and one the
// linear-phase split uses; every set gives the baseline's values bit for bit.
using RealWindowTransformIn = PerInstructionSet;

TEST_P (RealWindowTransformIn, MatchesTheWholeComplexTransformBothWaysAndTheBaseline)
{
    for (int windowPoints : { 16, 4096 })
    {
        SCOPED_TRACE (windowPoints);
        const auto n = static_cast<std::size_t> (windowPoints), hop = n / 2;
        ComplexFft whole (windowPoints);

        const auto samples = Signals::noise (windowPoints, 81);
        auto points = ComplexFft::makeBuffer (2 * n), spectrum = ComplexFft::makeBuffer (2 * n);
        for (std::size_t i = 0; i < n; ++i)
            points[2 * i] = samples[i];
        whole.forward (points.get(), spectrum.get());

        auto back = ComplexFft::makeBuffer (2 * n);
        whole.inverse (spectrum.get(), back.get());

        std::vector<std::vector<float>> results;
        for (auto instructions : { set(), InstructionSet::baseline })
        {
            RealWindowTransform real (windowPoints, instructions);
            ASSERT_EQ (real.spectrumFloats(), 2 * (hop + 1));
            std::vector<float> halfSpectrum (real.spectrumFloats());
            real.forward (samples.data(), samples.data() + hop, halfSpectrum.data());
            const float tolerance = 2e-6f * static_cast<float> (n); // bins reach about sqrt (n)
            for (std::size_t k = 0; k <= hop; ++k)
            {
                ASSERT_NEAR (halfSpectrum[k], spectrum[2 * k], tolerance) << "bin " << k;
                ASSERT_NEAR (halfSpectrum[hop + 1 + k], spectrum[2 * k + 1], tolerance) << "bin " << k;
            }

            // Back from that spectrum, bins 0 to N / 2 interleaved: the window's second hop, N times.
            std::vector<float> second (hop);
            real.prepareInverse (spectrum.get());
            real.inverseSecondHop (second.data());
            for (std::size_t i = 0; i < hop; ++i)
            {
                ASSERT_NEAR (second[i], back[2 * (hop + i)], tolerance) << "sample " << i;
                ASSERT_NEAR (second[i], static_cast<float> (n) * samples[hop + i], tolerance) << "sample " << i;
            }
            halfSpectrum.insert (halfSpectrum.end(), second.begin(), second.end());
            results.push_back (halfSpectrum);
        }
        EXPECT_EQ (results[0], results[1]);
    }
}

DAREDO_PER_INSTRUCTION_SET (RealWindowTransformIn);
