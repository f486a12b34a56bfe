#pragma once

#include "RenderArguments.h"

#include <atomic>
#include <ostream>

class StereoProcessor;

// The whole daredo-render run: checks the command line, sets up the processor, renders, and
// writes the outputs. Messages go to the given streams so that the run can be watched in tests.
class RenderCommand
{
public:
    enum ExitCode
    {
        success = 0,
        failed = 1,
        badCommandLine = 2,
        interrupted = 130
    };

    RenderCommand (std::ostream& out, std::ostream& err);

    // Progress is shown on `err` only when asked for (a terminal) and the file is long enough.
    bool showProgress = false;
    static constexpr double minimumSecondsForProgress = 5.0;

    const std::atomic<bool>* cancelRequested = nullptr;

    int run (const juce::StringArray& args);

private:
    int fail (ExitCode code, const juce::String& message);
    void warn (const juce::String& message);
    bool wasInterrupted() const;
    juce::String checkFileNames (const juce::File& input, const juce::File& output) const;
    int checkOutputTargets (const juce::File& output);
    int configure (StereoProcessor& processor);
    int renderFile (StereoProcessor& processor, const juce::File& input, const juce::File& output);

    std::ostream& out;
    std::ostream& err;
    RenderArguments arguments;
};
