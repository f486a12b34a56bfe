#pragma once

#include "Signals.h"
#include "StereoImager.h"

#include <utility>

// A prepared signal chain with a stereo signal run through it in host-sized blocks; `settings`
// is handed to the chain at the start of every block, as the processor does.
struct TestImager
{
    using Settings = StereoImager::Settings;

    explicit TestImager (double rate = 44100.0, const Settings& initial = {}, int blockSize = 512)
        : sampleRate (rate), block (blockSize), settings (initial)
    {
        imager.setSettings (settings);
        imager.prepare (sampleRate, block);
    }

    static Settings minimumPhase()
    {
        Settings s;
        s.linearPhase = false;
        return s;
    }

    // Processes left and right in place, with denormals flushed as a host's audio thread has them.
    void run (Signals::Signal& left, Signals::Signal& right)
    {
        const juce::ScopedNoDenormals noDenormals;
        for (size_t start = 0; start < left.size(); start += static_cast<size_t> (block))
        {
            const int n = static_cast<int> (std::min (left.size() - start, static_cast<size_t> (block)));
            imager.setSettings (settings);
            imager.process (left.data() + start, right.data() + start, n);
        }
    }

    struct Stereo
    {
        Signals::Signal left, right;
    };

    Stereo process (Signals::Signal left, Signals::Signal right)
    {
        run (left, right);
        return { std::move (left), std::move (right) };
    }

    Stereo processMono (const Signals::Signal& input) { return process (input, input); }

    const StereoImager::Analysis& analysis() const { return imager.analysis(); }

    double sampleRate;
    int block;
    Settings settings;
    StereoImager imager;
};
