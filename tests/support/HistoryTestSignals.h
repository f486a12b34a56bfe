#pragma once

#include "Signals.h"
#include "dsp/StereoAnalysis.h"

// Stereo test material for the live history, and the analysis a renderer makes of it.
namespace HistoryTestSignals
{
    struct Stereo
    {
        Signals::Signal left, right;
        int size() const { return static_cast<int> (left.size()); }
    };

    // Partly correlated noise: a common part and a part of each channel's own.
    inline Stereo wideNoise (int length, int seed)
    {
        const auto common = Signals::noise (length, seed), own = Signals::noise (length, seed + 1000);
        Stereo s { common, common };
        for (size_t i = 0; i < common.size(); ++i)
        {
            s.left[i] = 0.7f * common[i] + 0.3f * own[i];
            s.right[i] = 0.7f * common[i] - 0.3f * own[i];
        }
        return s;
    }

    // The right channel turned over between two frames: out of phase there.
    inline Stereo invertedBetween (Stereo s, int from, int to)
    {
        for (int i = from; i < to; ++i)
            s.right[static_cast<size_t> (i)] = -s.left[static_cast<size_t> (i)];
        return s;
    }

    inline StereoAnalysis::Figures analysed (const Stereo& s, double rate, bool linearPhase = true)
    {
        StereoAnalysis analysis;
        auto settings = StereoAnalysis::Settings {};
        settings.linearPhase = linearPhase;
        analysis.prepare (rate, settings);
        analysis.add (s.left.data(), s.right.data(), s.size());
        return analysis.finish();
    }
}
