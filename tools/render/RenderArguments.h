#pragma once

#include <juce_core/juce_core.h>

// The renderer's command line, parsed into plain fields. Parsing only checks the shape of
// the command line; whether files exist and values fit is decided later, where the
// parameters and files are known.
class RenderArguments
{
public:
    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 65536;

    juce::String input, output;
    juce::StringArray assignments; // "id=value", in the order given
    juce::String stateFile, saveStateFile, snapshotFile;
    juce::String preset; // a factory preset's name
    int blockSize = defaultBlockSize;
    bool keepLatency = false;
    bool quiet = false;
    bool helpRequested = false;
    bool listPresetsRequested = false;

    // Empty on success, else a one-line reason.
    juce::String parse (const juce::StringArray& args);

    // The help text; `parameterList` describes the parameters --set accepts.
    static juce::String usage (const juce::String& parameterList);
};
