/*
 * Turns left and right blocks of any length into mid and side and gathers them into runs whose
 * ends the split sets. Each run goes to the sink whole, then through the split, whose bands follow
 * once it has some. Samples short of a run's end wait between calls to add(), so finish() must
 * come last to push them out.
 */
#include "MidSideBandStream.h"

#include "FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
    // Clears the sign bit: -0.5f and 0.5f both give 0x3f000000.
    constexpr std::uint32_t magnitude = 0x7fffffffu;

    std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    float floatOf (std::uint32_t bits) noexcept
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
}

void MidSideBandStream::prepare (double sampleRate, const BandSplit::Crossovers& crossovers, bool linearPhase)
{
    linear = linearPhase;
    split.prepare (sampleRate, crossovers, linearPhase);
    peak = {};
    buffered = 0;
}

void MidSideBandStream::setCrossovers (const BandSplit::Crossovers& crossovers) noexcept { split.setCrossovers (crossovers); }

void MidSideBandStream::add (const float* left, const float* right, int numFrames, Sink& sink)
{
    // The peaks as the bits of the magnitudes, which order finite floats as their values do:
    // an integer maximum, so that the loop vectorises.
    std::uint32_t peakLeft = bitsOf (peak[0]), peakRight = bitsOf (peak[1]);
    for (int done = 0; done < numFrames;)
    {
        // Never gathers past the split's limit: with 100 samples held and a limit staying at 128,
        // 300 frames go in as 28, 128 and 128, and 16 wait for the next call.
        const int take = std::min (numFrames - done, split.nextRunLimit() - buffered);
        const float* l = left + done;
        const float* r = right + done;
        float* m = mid.data() + buffered;
        float* s = side.data() + buffered;
        for (int i = 0; i < take; ++i)
        {
            const float a = FiniteSamples::finiteOrSilent (l[i]);
            const float b = FiniteSamples::finiteOrSilent (r[i]);
            peakLeft = std::max (peakLeft, bitsOf (a) & magnitude);
            peakRight = std::max (peakRight, bitsOf (b) & magnitude);
            // As the chain makes them: halved before the sum, so that nothing overflows.
            m[i] = 0.5f * a + 0.5f * b;
            s[i] = 0.5f * a - 0.5f * b;
        }
        buffered += take;
        done += take;
        if (buffered == split.nextRunLimit())
            runBuffered (sink);
    }
    peak = { floatOf (peakLeft), floatOf (peakRight) };
}

// Reading also zeroes the peak, so the next one starts afresh.
std::array<float, 2> MidSideBandStream::takePeak() noexcept { return std::exchange (peak, {}); }

void MidSideBandStream::runBuffered (Sink& sink)
{
    sink.whole (mid.data(), side.data(), buffered);
    // A count of zero means the split has no bands ready yet, and the sink is not called.
    if (const auto frames = split.process (mid.data(), side.data(), buffered); frames.count > 0)
        sink.bands (frames);
    buffered = 0;
}

void MidSideBandStream::finish (Sink& sink)
{
    // The short last run must enter the split before it is drained, or its bands would be missing.
    if (buffered > 0)
        runBuffered (sink);
    for (auto frames = split.drain(); frames.count > 0; frames = split.drain())
        sink.bands (frames);
}
