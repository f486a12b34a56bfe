/*
 * Checks RealFft against JUCE's real-only transforms, which work in place, and then the way back
 * to the input.
 */
#include "RealFft.h"
#include "Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

TEST (RealFft, MatchesTheFrameworksRealTransformsLayoutAndScaling)
{
    constexpr int order = 12, size = 1 << order;
    RealFft ours (order);
    juce::dsp::FFT theirs (order);

    const auto x = Signals::noise (size, 61);
    // The input fills the first half; the spectrum needs all 8192 floats, two per bin.
    std::vector<float> a (2 * size, 0.0f), b (2 * size, 0.0f);
    std::copy (x.begin(), x.end(), a.begin());
    std::copy (x.begin(), x.end(), b.begin());

    ours.performRealOnlyForwardTransform (a.data());
    theirs.performRealOnlyForwardTransform (b.data());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR (a[i], b[i], 1e-3f) << "value " << i; // bins reach about 30

    ours.performRealOnlyInverseTransform (a.data());
    // No division here: the inverse itself scales by 1 / size.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (a[i], x[i], 1e-6f) << "sample " << i;
}
