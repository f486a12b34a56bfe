#pragma once

#include "RenderTestSignals.h"
#include "render/command/CommandLine.h"
#include "render/command/RenderCommand.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// A private folder with audio files in it, and a way to run daredo-render inside it.
class RenderFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;

    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Everything in the folder, hidden files and links included.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
            result.add (juce::String::fromUTF8 (entry.path().filename().c_str()));
        result.sort (false);
        return result;
    }

    // Runs the renderer with the folder as working directory; keeps what it printed. `onTerminal`:
    // as the program runs on a terminal, where it shows its progress.
    int render (const juce::StringArray& args, bool onTerminal = false)
    {
        const auto previous = juce::File::getCurrentWorkingDirectory();
        folder.setAsCurrentWorkingDirectory();
        std::ostringstream outStream, errStream;
        RenderCommand command (outStream, errStream);
        command.showProgress = onTerminal;
        const auto code = command.run (args);
        previous.setAsCurrentWorkingDirectory();
        out = outStream.str();
        err = errStream.str();
        return code;
    }

    static juce::AudioBuffer<float> noise (int channels, int frames, juce::int64 seed)
    {
        return RenderTestSignals::noise (channels, frames, seed, 0.25f);
    }

    // Runs the renderer on arguments as the program receives them: bytes, here UTF-8.
    int renderArgv (const std::vector<std::string>& args)
    {
        std::vector<const char*> argv { "daredo-render" };
        for (const auto& arg : args)
            argv.push_back (arg.c_str());
        return render (CommandLine::arguments (static_cast<int> (argv.size()), argv.data()));
    }

    // Writes a WAV, or an AIFF or FLAC when the name ends in .aif or .flac.
    juce::File writeAudio (const juce::String& name, const juce::AudioBuffer<float>& buffer, int bits = 32) const
    {
        const auto target = file (name);
        std::unique_ptr<juce::AudioFormat> format;
        if (target.hasFileExtension ("aif"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else if (target.hasFileExtension ("flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto stream = std::make_unique<juce::FileOutputStream> (target);
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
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
