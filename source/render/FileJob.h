#pragma once

#include "OfflineRenderer.h"
#include "analysis/AnalysisReport.h"
#include "analysis/MonoVerdict.h"

#include <atomic>
#include <optional>

// One file's work, on the calling thread: read, processed when there is a processor, written
// when there is an output, and measured before and after when an analysis is asked for. A file
// that cannot be read, processed or written ends with its reason; nothing else is touched.
class FileJob
{
public:
    struct Task
    {
        juce::String input; // as given, or as found in a folder
        juce::File inputFile;
        juce::String output; // as it will be shown; empty when nothing is written
        juce::File outputFile;
        juce::File plotFile; // drawn by whoever gets the outcome; none when not wanted
    };

    struct Options
    {
        OfflineRenderer::Settings render;
        bool analyse = false;
        StereoAnalysis::Settings analysis;
        double correlationLimit = MonoVerdict::defaultCorrelationLimit;
        // Whether the file's analysis may take threads of its own: cores that no other job uses.
        bool spareCores = false;
    };

    struct Outcome
    {
        juce::String error; // empty on success
        bool cancelled = false;
        OfflineRenderer::Result result;
        std::optional<AnalysisReport::Measures> before, after; // after: when processed
        MonoVerdict verdict;                                   // of the output when processed
        juce::StringArray warnings;
        int bits = 0; // of the written file
        juce::String format;

        bool ok() const { return error.isEmpty() && ! cancelled; }
    };

    // How far a job has come, for a progress display on another thread.
    struct Progress
    {
        std::atomic<double> seconds { 0.0 }; // the file's length, once known
        std::atomic<double> fraction { 0.0 };
    };

    // `processor` may be null: the file is then only read and measured.
    static Outcome run (const Task& task, juce::AudioProcessor* processor, const Options& options,
                        const std::atomic<bool>* cancelRequested, Progress& progress);
};
