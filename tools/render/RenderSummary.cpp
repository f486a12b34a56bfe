/*
 * Turns a finished render into the plain-text report. Length, rate, latency and peaks come from
 * the renderer's result, while correlation and side shares are read from the processor's live
 * values, so describe belongs after the last block and before the processor handles other audio.
 * The helpers pad their text to fixed widths to keep the columns aligned.
 */
#include "RenderSummary.h"

#include "plugin/ParameterIds.h"
#include "plugin/StereoProcessor.h"

namespace
{
    juce::String percent (float share) { return juce::String (juce::roundToInt (share * 100.0f)) + " %"; }

    // Extra output frames mean the delay was left in: 48000 frames in, 48512 out and a latency of
    // 512 read "latency 512 samples kept".
    juce::String latency (const OfflineRenderer::Result& result)
    {
        if (result.latency == 0)
            return "no latency";
        return "latency " + juce::String (result.latency) + " samples" + (result.outputFrames > result.inputFrames ? " kept" : " compensated");
    }

    juce::String peaks (const char* title, const std::array<float, 2>& peak)
    {
        return juce::String (title).paddedRight (' ', 10) + "L " + RenderSummary::decibels (peak[0]).paddedLeft (' ', 9)
               + "   R " + RenderSummary::decibels (peak[1]).paddedLeft (' ', 9) + "\n";
    }
}

juce::String RenderSummary::decibels (float gain)
{
    if (gain <= 0.0f)
        return "-inf dBFS";
    // The floor of -1000 replaces JUCE's default of -100 dB, so very quiet peaks still show their
    // own level.
    const auto level = juce::Decibels::gainToDecibels (gain, -1000.0f);
    return (level > 0.0f ? "+" : "") + juce::String (level, 1) + " dBFS";
}

juce::String RenderSummary::duration (double seconds)
{
    const auto minutes = static_cast<int> (seconds / 60.0);
    const auto rest = seconds - 60.0 * minutes;
    // Padding the seconds to six characters keeps the leading zero: 65.25 s splits into 1 and
    // 5.25, and prints as 1:05.250.
    return juce::String (minutes) + ":" + juce::String (rest, 3).paddedLeft ('0', 6);
}

juce::String RenderSummary::describe (const OfflineRenderer::Result& result, StereoProcessor& processor)
{
    // A rate of zero gives a duration of 0:00.000 instead of a division by zero.
    const auto seconds = result.sampleRate > 0.0 ? static_cast<double> (result.inputFrames) / result.sampleRate : 0.0;

    juce::String text;
    text << "Rendered  " << duration (seconds) << " (" << result.inputFrames << " frames at "
         << juce::String (result.sampleRate, 0) << " Hz), " << latency (result) << "\n";
    text << peaks ("Peak in", result.input.peak) << peaks ("Peak out", result.output.peak);

    const auto correlation = processor.correlation.load();
    text << "Output correlation " << (correlation >= 0.0f ? "+" : "") << juce::String (correlation, 2) << "\n";

    // Band names are the width controls' names, so the report reads like the window.
    auto& parameters = processor.apvts;
    text << "Side share" << juce::String ("in").paddedLeft (' ', 8) << juce::String ("out").paddedLeft (' ', 8) << "\n";
    for (size_t band = 0; band < ParameterIds::width.size(); ++band)
    {
        const auto* width = parameters.getParameter (ParameterIds::width[band]);
        text << "  " << width->getName (32).paddedRight (' ', 10)
             << percent (processor.bandSideIn[band].load()).paddedLeft (' ', 6)
             << percent (processor.bandSideOut[band].load()).paddedLeft (' ', 8) << "\n";
    }
    return text;
}
