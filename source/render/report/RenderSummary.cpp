/*
 * Builds the text for one file by appending sections that depend on what the outcome holds. The
 * duration line is always there, latency appears when the signal was processed, the bands, table
 * and verdict need a first analysis, and the closing line needs an output. Labels are ten
 * characters wide so that their values start in the same column.
 */
#include "RenderSummary.h"

#include "FigureTable.h"
#include "analysis/AnalysisText.h"

namespace
{
    juce::String latency (const OfflineRenderer::Result& result)
    {
        if (result.latency == 0)
            return "no latency";
        // Output longer than the input means the delay was left in: 512 samples of latency with
        // 44100 frames in and 44612 out reads "latency 512 samples kept".
        return "latency " + juce::String (result.latency) + " samples" + (result.outputFrames > result.inputFrames ? " kept" : " compensated");
    }

    juce::String hertz (float frequency) { return AnalysisText::hertz (static_cast<double> (frequency)); }

    juce::String verdict (const MonoVerdict& verdict)
    {
        juce::String text = juce::String ("Verdict").paddedRight (' ', 10) + verdict.name() + "\n";
        // Reasons are decoded as UTF-8 because they can hold characters such as the minus sign
        // U+2212.
        for (const auto& reason : verdict.reasons)
            text << "  " << juce::String::fromUTF8 (reason.c_str()) << "\n";
        return text;
    }
}

juce::String RenderSummary::decibels (float gain)
{
    if (gain <= 0.0f)
        return "-inf dBFS";
    // The floor of -1000 replaces the framework's default of -100, which would flatten very small
    // gains to one level.
    const auto level = juce::Decibels::gainToDecibels (gain, -1000.0f);
    return (level > 0.0f ? "+" : "") + juce::String (level, 1) + " dBFS";
}

juce::String RenderSummary::duration (double seconds)
{
    // Minutes are cut to a whole number and the rest padded to six characters: 65.25 seconds gives
    // 1 and "5.250", hence "1:05.250". Hours stay in the minutes.
    const auto minutes = static_cast<int> (seconds / 60.0);
    const auto rest = seconds - 60.0 * minutes;
    return juce::String (minutes) + ":" + juce::String (rest, 3).paddedLeft ('0', 6);
}

juce::String RenderSummary::describe (const FileJob::Task& task, const FileJob::Outcome& outcome, bool named)
{
    const auto& result = outcome.result;
    const bool rendered = task.output.isNotEmpty();
    // A sample rate of zero would divide by zero, so the duration is then shown as 0:00.000.
    const auto seconds = result.sampleRate > 0.0 ? static_cast<double> (result.inputFrames) / result.sampleRate : 0.0;

    juce::String text;
    if (named)
        text << task.input << "\n";
    text << (rendered ? "Rendered  " : "Analysed  ") << duration (seconds) << " (" << result.inputFrames << " frames at "
         << juce::String (result.sampleRate, 0) << " Hz)";
    if (rendered || outcome.after)
        text << ", " << latency (result);
    text << "\n";

    if (outcome.before)
    {
        // The bands' edges, so that the band figures of two settings can be compared.
        const auto& crossovers = outcome.before->stereo.crossovers;
        text << juce::String ("Bands").paddedRight (' ', 10) << "split at " << hertz (crossovers[0]) << ", " << hertz (crossovers[1]) << " and "
             << hertz (crossovers[2]) << "\n";
        // Before and after processing, whether the processed signal was written or only measured.
        const bool processed = outcome.after.has_value();
        const FigureTable::Column first { &*outcome.before, processed ? "before" : "" };
        // Null measures make the table drop this column, its name included; with the first name
        // empty too, the table prints no name lines.
        const FigureTable::Column second { processed ? &*outcome.after : nullptr, "after" };
        text << FigureTable::describe (first, second) << verdict (outcome.verdict);
    }

    if (rendered)
        text << "Wrote     " << task.outputFile.getFullPathName() << " (" << outcome.bits << "-bit" << (outcome.bits == 32 ? " float " : " ")
             << outcome.format << ")\n";
    return text;
}
