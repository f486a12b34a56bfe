/*
 * Splits runs of mid and side into bands and drops the splitter's latency from the output. Both
 * process and drain go through split, which works from three running counts: samples fed, frames
 * out of the splitter and frames given back. Call prepare first, and keep each run within
 * nextRunLimit.
 */
#include "AlignedBandSplit.h"

#include "LinearPhaseSizes.h"

#include <algorithm>

void AlignedBandSplit::prepare (double sampleRate, const BandSplit::Crossovers& set, bool linearPhase)
{
    rate = sampleRate;
    linear = linearPhase;
    crossovers = BandSplit::effectiveCrossovers (set, sampleRate);
    if (linear)
    {
        const int blockLength = LinearPhaseSizes::blockLengthForRate (sampleRate);
        linearSplit.prepare (blockLength, LinearPhaseSplitter::Use::analysis);
        delay = LinearPhaseSizes::latency (blockLength);
    }
    else
    {
        minimumSplit.prepare (sampleRate);
        minimumSplit.setCrossovers (crossovers);
        delay = 0;
    }
    fed = splitOut = givenBack = 0;
}

void AlignedBandSplit::setCrossovers (const BandSplit::Crossovers& set) noexcept
{
    const auto effective = BandSplit::effectiveCrossovers (set, rate);
    // Compared after spacing and clamp, so a setting that ends in the same crossovers changes
    // nothing. The linear split gets new ones with its next advance.
    if (effective == crossovers)
        return;
    crossovers = effective;
    if (! linear)
        minimumSplit.setCrossovers (crossovers);
}

int AlignedBandSplit::nextRunLimit() const noexcept
{
    return linear ? std::min (maxRun, linearSplit.samplesToHopEnd()) : maxRun;
}

AlignedBandSplit::Frames AlignedBandSplit::split (const float* mid, const float* side, int numSamples) noexcept
{
    const std::array<const float*, BandSplit::numSignals> signals { mid, side, silence.data() };
    Frames frames;
    if (linear)
    {
        linearSplit.write (signals, numSamples);
        frames.mid = linearSplit.frames (BandSplit::mid, numSamples);
        frames.side = linearSplit.frames (BandSplit::side, numSamples);
        linearSplit.advance (numSamples, crossovers, rate);
    }
    else
    {
        minimumSplit.process (signals, numSamples, { minimumFrames[0].data(), minimumFrames[1].data(), minimumFrames[2].data() });
        frames.mid = minimumFrames[BandSplit::mid].data();
        frames.side = minimumFrames[BandSplit::side].data();
    }

    // The first `delay` frames out belong to the silence before the signal.
    const auto skip = static_cast<int> (std::clamp<std::int64_t> (delay - splitOut, 0, numSamples));
    // Counted only after skip is worked out. With a delay of 100 and runs of 64, the first run
    // skips all 64 frames; the second skips 36 and gives back 28.
    splitOut += numSamples;
    // Caps the count while draining, so frames belonging to the silence after the last fed sample
    // are held back.
    const auto owed = fed - givenBack;
    frames.count = static_cast<int> (std::min<std::int64_t> (numSamples - skip, owed));
    frames.mid += numBands * skip;
    frames.side += numBands * skip;
    givenBack += frames.count;
    return frames;
}

AlignedBandSplit::Frames AlignedBandSplit::process (const float* mid, const float* side, int numSamples) noexcept
{
    // Counted before the split, which gives back no more than is owed: with no delay, counting
    // later would hold back this run's frames.
    fed += numSamples;
    return split (mid, side, numSamples);
}

AlignedBandSplit::Frames AlignedBandSplit::drain() noexcept
{
    if (givenBack == fed)
        return {};
    return split (silence.data(), silence.data(), nextRunLimit());
}
