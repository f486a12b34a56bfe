// Renders the plug-in window exactly as a host receives it, without a display server:
// a processor runs a second of stereo noise, then its editor is drawn into a PNG.
//
//   daredo-snapshot OUTPUT.png [--scale 100|85|75]
//
// Set QV_NEON in the environment to draw the neon backdrop. The window scale it asks for goes
// into a scale file of its own, so the user's own setting is never touched.

#include "plugin/StereoProcessor.h"
#include "qv/ScaledEditor.h"
#include "render/command/CommandLine.h"
#include "render/report/WindowSnapshot.h"

#include <cstdlib>
#include <iostream>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct Options
    {
        juce::String output;
        juce::String scalePercent { "100" };
    };

    bool parse (const juce::StringArray& args, Options& options)
    {
        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            if (arg == "--scale" && i + 1 < args.size())
                options.scalePercent = args[++i];
            else if (options.output.isEmpty() && ! arg.startsWith ("-"))
                options.output = arg;
            else
                return false;
        }
        const juce::StringArray scales { "100", "85", "75" };
        return options.output.isNotEmpty() && scales.contains (options.scalePercent);
    }

    void runNoise (StereoProcessor& processor)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::Random random (1234);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < (int) sampleRate; done += blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
            processor.processBlock (buffer, midi);
        }
    }

}

int main (int argc, char** argv)
{
    Options options;
    if (! parse (CommandLine::arguments (argc, argv), options))
    {
        std::cerr << "usage: daredo-snapshot OUTPUT.png [--scale 100|85|75]\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (options.output);
    if (std::getenv ("JUCE_FONT_PATH") == nullptr)
        setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;

        // The window opens at the scale in its file: a file of this run's own, so that the
        // user's stored scale is neither read nor changed.
        const juce::TemporaryFile scaleFile ("window-size.txt");
        (void) scaleFile.getFile().replaceWithText (options.scalePercent);
        qv::setUiScaleFile (scaleFile.getFile());

        StereoProcessor processor;
        runNoise (processor);

        if (auto error = WindowSnapshot::save (processor, output); error.isNotEmpty())
        {
            std::cerr << error << "\n";
            result = 1;
        }
        else
        {
            std::cout << output.getFullPathName() << "\n";
        }
    }

    return result;
}
