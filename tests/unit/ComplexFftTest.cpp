/*
 * Compares ComplexFft with JUCE's FFT on 4096 complex noise points, then transforms back and
 * expects the input again. Both directions share one object, and the inverse takes the forward
 * result as it stands.
 */
#include "ComplexFft.h"
#include "Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <complex>

TEST (ComplexFft, MatchesTheFrameworksTransformOnAnyBuffersItMade)
{
    constexpr int order = 12, size = 1 << order;
    ComplexFft ours (order);
    juce::dsp::FFT theirs (order);

    const auto re = Signals::noise (size, 61), im = Signals::noise (size, 62);
    std::vector<std::complex<float>> x (size), expected (size);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = { re[i], im[i] };
    // The last argument, false, selects the forward direction.
    theirs.perform (x.data(), expected.data(), false);

    // Buffers other than the ones the plans were made on.
    auto in = ComplexFft::makeBuffer (2 * size), out = ComplexFft::makeBuffer (2 * size), back = ComplexFft::makeBuffer (2 * size);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Real and imaginary parts alternate, so 4096 points need the 8192 floats asked for above.
        in[2 * i] = re[i];
        in[2 * i + 1] = im[i];
    }
    ours.forward (in.get(), out.get());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        ASSERT_NEAR (out[2 * k], expected[k].real(), 1e-3f) << "bin " << k; // bins reach about 40
        ASSERT_NEAR (out[2 * k + 1], expected[k].imag(), 1e-3f) << "bin " << k;
    }

    ours.inverse (out.get(), back.get());
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Neither direction scales, so a round trip returns 4096 times the input.
        ASSERT_NEAR (back[2 * i] / size, re[i], 1e-6f) << "sample " << i;
        ASSERT_NEAR (back[2 * i + 1] / size, im[i], 1e-6f) << "sample " << i;
        ASSERT_EQ (in[2 * i], re[i]) << "the input stays as it was";
    }
}
