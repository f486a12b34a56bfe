#include "MidSideBandStream.h"

#include "FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    for (int done = 0; done < numFrames;)
    {
        const int take = std::min (numFrames - done, split.nextRunLimit() - buffered);
        for (int i = 0; i < take; ++i)
        {
            const float l = FiniteSamples::finiteOrSilent (left[done + i]);
            const float r = FiniteSamples::finiteOrSilent (right[done + i]);
            peak[0] = std::max (peak[0], std::abs (l));
            peak[1] = std::max (peak[1], std::abs (r));
            // As the chain makes them: halved before the sum, so that nothing overflows.
            const auto at = static_cast<size_t> (buffered + i);
            mid[at] = 0.5f * l + 0.5f * r;
            side[at] = 0.5f * l - 0.5f * r;
        }
        buffered += take;
        done += take;
        if (buffered == split.nextRunLimit())
            runBuffered (sink);
    }
}

std::array<float, 2> MidSideBandStream::takePeak() noexcept { return std::exchange (peak, {}); }

void MidSideBandStream::runBuffered (Sink& sink)
{
    sink.whole (mid.data(), side.data(), buffered);
    if (const auto frames = split.process (mid.data(), side.data(), buffered); frames.count > 0)
        sink.bands (frames);
    buffered = 0;
}

void MidSideBandStream::finish (Sink& sink)
{
    if (buffered > 0)
        runBuffered (sink);
    for (auto frames = split.drain(); frames.count > 0; frames = split.drain())
        sink.bands (frames);
}
