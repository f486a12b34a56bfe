#pragma once

#include "Signals.h"
#include "analysis/AnalysisReport.h"
#include "dsp/StereoAnalysis.h"
#include "render/meters/LoudnessMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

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
        return { analysis.finish(), loudness.figures() };
    }
}
