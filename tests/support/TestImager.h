#pragma once

#include "BlockRunner.h"
#include "dsp/ScopedFlushToZero.h"
#include "dsp/StereoImager.h"

// A prepared signal chain with a stereo signal run through it in host-sized blocks; `settings`
// is handed to the chain at the start of every block, as the processor does.
struct TestImager : BlockRunner<TestImager>
{
    using Settings = StereoImager::Settings;

    explicit TestImager (double rate = 44100.0, const Settings& initial = {}, int blockSize = 512)
        : BlockRunner (blockSize), sampleRate (rate), settings (initial)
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

    // One block, with denormals flushed as a host's audio thread has them.
    void processBlock (float* left, float* right, int numSamples)
    {
        const ScopedFlushToZero noDenormals;
        imager.setSettings (settings);
        imager.process (left, right, numSamples);
    }

    const StereoImager::Analysis& analysis() const { return imager.analysis(); }

    double sampleRate;
    Settings settings;
    StereoImager imager;
};
