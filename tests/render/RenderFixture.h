#pragma once

#include "RenderCommand.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <sstream>

// A private folder with audio files in it, and a way to run daredo-render inside it.
class RenderFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;

    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Runs the renderer with the folder as working directory; keeps what it printed.
    int render (const juce::StringArray& args)
    {
        const auto previous = juce::File::getCurrentWorkingDirectory();
        folder.setAsCurrentWorkingDirectory();
        std::ostringstream outStream, errStream;
        RenderCommand command (outStream, errStream);
        const auto code = command.run (args);
        previous.setAsCurrentWorkingDirectory();
        out = outStream.str();
        err = errStream.str();
        return code;
    }

    static juce::AudioBuffer<float> noise (int channels, int frames, juce::int64 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));
        return buffer;
    }

    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& buffer, int bits = 32) const
    {
        const auto target = file (name);
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (target);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned int> (buffer.getNumChannels()), bits, {}, 0));
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }
        return target;
    }

    static juce::AudioBuffer<float> read (const juce::File& source)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    // The largest difference between `output` and `input` delayed by `delay`, in dB of full scale.
    static float differenceDb (const juce::AudioBuffer<float>& output, int outputChannel,
                               const juce::AudioBuffer<float>& input, int inputChannel, int delay)
    {
        float worst = 0.0f;
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto source = i - delay;
            const auto expected = source >= 0 && source < input.getNumSamples() ? input.getSample (inputChannel, source) : 0.0f;
            worst = std::max (worst, std::abs (output.getSample (outputChannel, i) - expected));
        }
        return juce::Decibels::gainToDecibels (worst, -300.0f);
    }

    juce::File folder = juce::File::createTempFile ("daredo-render-test");
    std::string out, err;
};
