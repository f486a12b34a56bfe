#pragma once

#include "render/FileJob.h"
#include "render/command/RenderArguments.h"
#include "render/input/InputList.h"

#include <vector>

// Where everything a run writes goes, decided and checked before anything is rendered, so that
// a mistake in a name never costs a render: each input's output and plot, and the run's own
// files (state, snapshot, report). None may replace an input or another file of the run, and
// each must be a file that can be written. The folders of --output-dir and --plot-dir are made
// when missing.
class OutputPlan
{
public:
    struct Problem
    {
        juce::String message; // empty: the tasks are ready
        bool badCommandLine = false;
    };

    static Problem make (const RenderArguments& arguments, const std::vector<InputList::Entry>& inputs, std::vector<FileJob::Task>& tasks);

    // `path` against the working folder; an empty path is no file.
    static juce::File resolve (const juce::String& path);

private:
    // Makes `folder` (with the folders above it) unless it is one; the reason when it cannot be.
    static juce::String makeFolder (const juce::String& what, const juce::File& folder);
};
