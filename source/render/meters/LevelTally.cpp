#include "LevelTally.h"

#include "dsp/FiniteSamples.h"
#include "dsp/InstructionSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
    // The bits of the largest magnitude in the run. Without the sign, the order of a float's
    // bits is the order of its magnitude, and infinity and NaN lie above every finite value:
    // one integer maximum, which vectorises, both finds the peak and tells whether the run
    // holds anything that is not finite. Sixteen running maxima, so that the registers
    // holding them do not wait on each other.
    DAREDO_ALWAYS_INLINE inline std::int32_t largestMagnitudeBits (const float* samples, int count) noexcept
    {
        constexpr int lanes = 16;
        std::int32_t largest[lanes] {};
        int i = 0;
        for (; i + lanes <= count; i += lanes)
            for (int k = 0; k < lanes; ++k)
            {
                std::int32_t bits;
                std::memcpy (&bits, samples + i + k, sizeof bits);
                largest[k] = std::max (largest[k], bits & 0x7fffffff);
            }
        for (; i < count; ++i)
        {
            std::int32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            largest[0] = std::max (largest[0], bits & 0x7fffffff);
        }
        return *std::max_element (std::begin (largest), std::end (largest));
    }
}

void LevelTally::add (const juce::AudioBuffer<float>& buffer, int start, int numFrames, juce::int64 streamFrame)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel, start);
        auto& channelPeak = peak[static_cast<size_t> (channel)];
        std::int32_t largest = 0;
        InstructionSets::runLoops (InstructionSets::chosen(), [&]() DAREDO_ALWAYS_INLINE { largest = largestMagnitudeBits (samples, numFrames); });
        if (FiniteSamples::isFiniteBits (static_cast<std::uint32_t> (largest)))
        {
            float magnitude;
            std::memcpy (&magnitude, &largest, sizeof magnitude);
            channelPeak = std::max (channelPeak, magnitude);
            continue;
        }
        for (int i = 0; i < numFrames; ++i)
        {
            if (std::isfinite (samples[i]))
            {
                channelPeak = std::max (channelPeak, std::abs (samples[i]));
                continue;
            }
            ++nonFiniteSamples;
            const auto frame = streamFrame + i;
            if (firstNonFiniteFrame < 0 || frame < firstNonFiniteFrame)
                firstNonFiniteFrame = frame;
        }
    }
}
