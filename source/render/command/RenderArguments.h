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
    static constexpr int maxJobs = 256;

    // INPUT OUTPUT; INPUT... --output-dir DIR; or --analyze INPUT...
    enum class Mode
    {
        renderOne,
        renderMany,
        analyse
    };
    Mode mode = Mode::renderOne;

    juce::StringArray inputs;      // files or, unless rendering one, folders
    juce::String output;           // rendering one
    juce::String outputDir;        // rendering many
    juce::StringArray assignments; // "id=value", in the order given
    juce::String stateFile, saveStateFile, snapshotFile;
    juce::String snapshotView = "bands"; // or "history"
    juce::String preset;                 // a factory preset's name
    juce::String reportFile, plotFile, plotDir;
    int blockSize = defaultBlockSize;
    int jobs = 0; // 0: one per core
    bool keepLatency = false;
    bool quiet = false;
    bool check = false;
    bool helpRequested = false;
    bool listPresetsRequested = false;
    bool versionRequested = false;

    // What fails a file's verdict and what counts as out of phase.
    double correlationLimit = -0.2;
    double outOfPhaseBelow = -0.5;
    double outOfPhaseSeconds = 1.0;

    // Empty on success, else a one-line reason.
    juce::String parse (const juce::StringArray& args);

    // Whether any setting of the plug-in was given: an analysis then also measures the
    // processed signal.
    bool hasSettings() const { return preset.isNotEmpty() || stateFile.isNotEmpty() || ! assignments.isEmpty(); }

    // The report goes to standard output, the summary then to standard error.
    bool reportToStandardOutput() const { return reportFile == "-"; }

    // The help text; `parameterList` describes the parameters --set accepts.
    static juce::String usage (const juce::String& parameterList);
};
