#pragma once

#include "Signals.h"
#include "analysis/AnalysisReport.h"
#include "dsp/StereoAnalysis.h"
#include "render/meters/LoudnessMeter.h"
#include "render/meters/TruePeakMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Signals as the renderer's tests write them to files, and figures as one plain pass measures them.
namespace RenderTestSignals
{
    // White noise between -peak and +peak in each channel; the same seed gives the same noise.
    inline juce::AudioBuffer<float> noise (int channels, int frames, juce::int64 seed, float peak)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, 2.0f * peak * (random.nextFloat() - 0.5f));
        return buffer;
    }

    // A whole stereo signal's figures, measured on the calling thread with every meter fed the
    // whole signal at once.
    inline AnalysisReport::Measures measureWhole (double sampleRate, const Signals::Signal& left, const Signals::Signal& right)
    {
        StereoAnalysis analysis;
        analysis.prepare (sampleRate, {});
        analysis.add (left.data(), right.data(), static_cast<int> (left.size()));
        LoudnessMeter loudness;
        loudness.prepare (sampleRate);
        loudness.add (left.data(), right.data(), static_cast<int> (left.size()));
        AnalysisReport::Measures measures { analysis.finish(), loudness.figures() };

        double highest = 0.0;
        for (const auto* channel : { &left, &right })
        {
            TruePeakMeter truePeak;
            truePeak.prepare (sampleRate);
            truePeak.add (channel->data(), static_cast<int> (channel->size()));
            highest = std::max (highest, truePeak.peak().value_or (0.0));
        }
        if (highest > 0.0)
            measures.loudness.truePeakDbtp = 20.0 * std::log10 (highest);
        return measures;
    }
}
