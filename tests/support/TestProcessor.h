#pragma once

#include "Signals.h"
#include "StereoProcessor.h"

#include <initializer_list>
#include <utility>

// A prepared processor with a stereo signal run through it in host-sized blocks.
struct TestProcessor
{
    explicit TestProcessor (double rate = 44100.0, std::initializer_list<std::pair<const char*, float>> settings = {},
                            int blockSize = 512)
        : sampleRate (rate), block (blockSize)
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

    // Processes left and right in place; the output is what the host would hear.
    void run (Signals::Signal& left, Signals::Signal& right)
    {
        juce::MidiBuffer midi;
        for (size_t start = 0; start < left.size(); start += static_cast<size_t> (block))
        {
            const int n = static_cast<int> (std::min (left.size() - start, static_cast<size_t> (block)));
            float* channels[] = { left.data() + start, right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, n);
            processor.processBlock (buffer, midi);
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

    double sampleRate;
    int block;
    StereoProcessor processor;
};
