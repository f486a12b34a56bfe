#pragma once

#include "BlockRunner.h"
#include "plugin/StereoProcessor.h"

#include <initializer_list>
#include <utility>

// A prepared processor with a stereo signal run through it in host-sized blocks.
struct TestProcessor : BlockRunner<TestProcessor>
{
    explicit TestProcessor (double rate = 44100.0, std::initializer_list<std::pair<const char*, float>> settings = {},
                            int blockSize = 512)
        : BlockRunner (blockSize), sampleRate (rate)
    {
        for (const auto& [id, value] : settings)
            set (id, value);
        processor.prepareToPlay (sampleRate, block);
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // One host callback; the output is what the host would hear.
    void processBlock (float* left, float* right, int numSamples)
    {
        juce::MidiBuffer midi;
        float* channels[] = { left, right };
        juce::AudioBuffer<float> buffer (channels, 2, numSamples);
        processor.processBlock (buffer, midi);
    }

    double sampleRate;
    StereoProcessor processor;
};
