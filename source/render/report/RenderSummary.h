#pragma once

#include "render/FileJob.h"

// The report printed for each file of a run: what was done to it, its analysis (input and
// output, or before and after), the verdict with its reasons, and what was written.
class RenderSummary
{
public:
    // `named`: the file's input heads its lines, for a run of several files.
    static juce::String describe (const FileJob::Task& task, const FileJob::Outcome& outcome, bool named);

    static juce::String decibels (float gain);
    static juce::String duration (double seconds);
};
