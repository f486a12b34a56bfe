#include "MinimumPhaseSplitter.h"

#include "MinimumPhaseAvx.h"

void MinimumPhaseSplitter::prepare (double sampleRate)
{
    static_assert (BandSplit::numSignals <= static_cast<int> (LinkwitzRileyLanes::maxChannels));
    for (auto* filter : { &xoverLow, &xoverMid, &xoverHigh, &allpassLow, &allpassHigh })
        filter->prepare (sampleRate);

    allpassLow.setType (LinkwitzRileyLanes::Type::allpass);
    allpassHigh.setType (LinkwitzRileyLanes::Type::allpass);
    applied = {};
    instructionSet = InstructionSets::chosen();
}

void MinimumPhaseSplitter::reset() noexcept
{
    for (auto* filter : { &xoverLow, &xoverMid, &xoverHigh, &allpassLow, &allpassHigh })
        filter->reset();
}

void MinimumPhaseSplitter::clearIfNotFinite() noexcept
{
    for (auto* filter : { &xoverLow, &xoverMid, &xoverHigh, &allpassLow, &allpassHigh })
        filter->clearIfNotFinite();
}

void MinimumPhaseSplitter::setCrossovers (const BandSplit::Crossovers& frequencies) noexcept
{
    if (frequencies == applied)
        return;
    applied = frequencies;

    xoverLow.setCutoffFrequency (frequencies[0]);
    allpassLow.setCutoffFrequency (frequencies[0]);
    xoverMid.setCutoffFrequency (frequencies[1]);
    xoverHigh.setCutoffFrequency (frequencies[2]);
    allpassHigh.setCutoffFrequency (frequencies[2]);
}

void MinimumPhaseSplitter::process (const std::array<const float*, BandSplit::numSignals>& in, int numSamples,
                                    const std::array<float*, BandSplit::numSignals>& frames) noexcept
{
    for (int done = 0; done < numSamples; done += maxRun)
    {
        const int length = std::min (numSamples - done, maxRun);
        const auto at = static_cast<size_t> (done);
        const std::array<const float*, BandSplit::numSignals> runIn { in[0] + at, in[1] + at, in[2] + at };
        const std::array<float*, BandSplit::numSignals> runFrames { frames[0] + BandSplit::numBands * at,
                                                                    frames[1] + BandSplit::numBands * at,
                                                                    frames[2] + BandSplit::numBands * at };
#if DAREDO_HAS_AVX_PATHS
        if (instructionSet >= InstructionSet::avx)
        {
            // Each branch is turned by the all-pass of the split made in the other branch.
            MinimumPhaseAvx::splitFirstStage (xoverMid, allpassHigh, allpassLow, runIn, length, lowBranch.data(), highBranch.data());
            MinimumPhaseAvx::splitSecondStage (xoverLow, xoverHigh, lowBranch.data(), highBranch.data(), length, runFrames);
        }
        else
#endif
        {
            splitFirstStage (runIn, length);
            splitSecondStage (length, runFrames);
        }
        // Input near the top of the float range can overflow the recursions.
        clearIfNotFinite();
    }
}

// A run goes through the filters in two stages of a few filters each, on local copies: that
// way every filter's state stays in registers from one sample to the next (all five at once
// would not fit, and state kept in memory puts a store and a load into every recursion).
void MinimumPhaseSplitter::splitFirstStage (const std::array<const float*, BandSplit::numSignals>& in, int length) noexcept
{
    auto mid = xoverMid, lowAllpass = allpassLow, highAllpass = allpassHigh;
    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
    {
        Lanes low, high;
        mid.processSample (LinkwitzRileyLanes::fromChannels (in[0][i], in[1][i], in[2][i]), low, high);

        // Each branch is turned by the all-pass of the split made in the other branch, so
        // that all four bands carry the same phase and sum back to a flat response.
        lowBranch[i] = highAllpass.processSample (low);
        highBranch[i] = lowAllpass.processSample (high);
    }
    xoverMid = mid;
    allpassLow = lowAllpass;
    allpassHigh = highAllpass;
}

// From one register per band (lanes: signals) to one frame per signal (lanes: bands).
void MinimumPhaseSplitter::storeFrames (const std::array<Lanes, BandSplit::numBands>& bands,
                                        const std::array<float*, BandSplit::numSignals>& frames, size_t at) noexcept
{
#if defined(__SSE2__)
    // A transpose in registers: through memory, twelve scalar loads would each wait on a store.
    auto b0 = bands[0].value, b1 = bands[1].value, b2 = bands[2].value, b3 = bands[3].value;
    _MM_TRANSPOSE4_PS (b0, b1, b2, b3);
    _mm_store_ps (frames[0] + at, b0);
    _mm_store_ps (frames[1] + at, b1);
    _mm_store_ps (frames[2] + at, b2);
#else
    float lanes[BandSplit::numBands][Lanes::size];
    for (size_t b = 0; b < BandSplit::numBands; ++b)
        bands[b].copyTo (lanes[b]);
    for (size_t signal = 0; signal < BandSplit::numSignals; ++signal)
        for (size_t b = 0; b < BandSplit::numBands; ++b)
            frames[signal][at + b] = lanes[b][signal];
#endif
}

void MinimumPhaseSplitter::splitSecondStage (int length, const std::array<float*, BandSplit::numSignals>& frames) noexcept
{
    auto low = xoverLow, high = xoverHigh;
    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
    {
        std::array<Lanes, BandSplit::numBands> bands;
        low.processSample (lowBranch[i], bands[0], bands[1]);
        high.processSample (highBranch[i], bands[2], bands[3]);

        storeFrames (bands, frames, BandSplit::numBands * i);
    }
    xoverLow = low;
    xoverHigh = high;
}
