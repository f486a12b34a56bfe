/*
 * Takes one file from input to outcome and leaves at the first step that cannot go on. The output
 * is opened before the render, which then carries each block past the input tap, the processor,
 * the output tap and the writer in a single pass. Only a render that ran to its end is committed
 * and has its measurements finished and judged. Every exit returns the same Outcome, filled as far
 * as the job came.
 */
#include "FileJob.h"

#include "plugin/StereoProcessor.h"
#include "render/input/AudioFiles.h"
#include "render/input/AudioInputReader.h"
#include "render/meters/StreamAnalyser.h"
#include "render/output/OutputCommit.h"
#include "render/output/SafeFileWriter.h"
#include "render/report/RenderSummary.h"

#include <cmath>

namespace
{
    juce::String clipWarning (float loudest, int bits)
    {
        // The excess is rounded up to a tenth of a dB so that lowering by the stated amount is
        // enough: a peak of 1.2 is about 1.58 dB over, 15.8 goes up to 16, and the text says 1.6.
        return "the output peaks at " + RenderSummary::decibels (loudest) + " before clipping and was clipped to 0 dBFS in the " + juce::String (bits)
               + "-bit file; lower it by at least " + juce::String (std::ceil (juce::Decibels::gainToDecibels (loudest) * 10.0f) / 10.0f, 1)
               + " dB with --set out=..., or write a float WAV from a float input";
    }
}

FileJob::Outcome FileJob::run (const Task& task, juce::AudioProcessor* processor, const Options& options,
                               const std::atomic<bool>* cancelRequested, Progress& progress)
{
    Outcome outcome;
    // A job cancelled this early opens no file and leaves the error empty, so callers must look at
    // cancelled or ok(), not at the error alone.
    if (cancelRequested != nullptr && cancelRequested->load())
    {
        outcome.cancelled = true;
        return outcome;
    }

    AudioInputReader reader (task.inputFile);
    if (reader.refusal().isNotEmpty())
    {
        outcome.error = reader.refusal();
        return outcome;
    }
    const auto rate = reader.getSampleRate();
    const auto frames = reader.getLengthInFrames();
    progress.seconds = rate > 0.0 ? static_cast<double> (frames) / rate : 0.0;

    const bool writes = task.output.isNotEmpty();
    // Declared before the writer because locals are destroyed in reverse order: an early return
    // ends the writer before the target whose temporary file it writes to.
    std::optional<SafeFileWriter> target;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (writes)
    {
        target.emplace (task.outputFile);
        auto stream = std::make_unique<juce::FileOutputStream> (target->temporaryFile());
        if (! stream->openedOk())
        {
            outcome.error = target->cannotWrite();
            return outcome;
        }
        AudioFiles files;
        writer = files.createOutput (task.outputFile, std::move (stream), rate, reader.usesFloatingPointData(), outcome.error);
        if (writer == nullptr)
            return outcome;
    }

    // The plug-in's own history of the render ends with the file, not with the silence after
    // it that brings out the latency.
    if (auto* ours = dynamic_cast<StereoProcessor*> (processor))
        ours->liveAnalysis().setSongEnd (frames);

    OfflineRenderer renderer;
    renderer.cancelRequested = cancelRequested;
    renderer.onProgress = [&progress] (double fraction) { progress.fraction = fraction; };
    // Made only when wanted: a render with nothing to report costs what rendering costs.
    std::optional<StreamAnalyser> before, after;
    if (options.analyse)
    {
        // The taps hold references to these optionals, which works because they are called only
        // during render below.
        before.emplace().prepare (rate, options.analysis, frames, options.spareCores);
        renderer.inputTap = [&before] (const float* l, const float* r, int n) { before->add (l, r, n); };
        if (processor != nullptr)
        {
            after.emplace().prepare (rate, options.analysis, frames, options.spareCores);
            renderer.outputTap = [&after] (const float* l, const float* r, int n) { after->add (l, r, n); };
        }
    }

    outcome.result = renderer.render (processor, reader, writer.get(), options.render);
    const auto& result = outcome.result;
    const auto notWritten = writes ? "; " + task.outputFile.getFullPathName().quoted() + " was not written" : juce::String();
    if (result.cancelled)
    {
        outcome.cancelled = true;
        outcome.error = "stopped at " + RenderSummary::duration (static_cast<double> (result.outputFrames) / rate) + notWritten;
        return outcome;
    }
    if (result.error.isNotEmpty())
    {
        outcome.error = result.error + notWritten;
        return outcome;
    }

    if (writes)
    {
        // The render only borrowed the writer; here it is given away and is null afterwards.
        const auto written = OutputCommit::complete (result, std::move (writer), *target, task.outputFile);
        if (written.error.isNotEmpty())
        {
            outcome.error = written.error;
            return outcome;
        }
        outcome.bits = written.bits;
        outcome.format = written.format;
        const auto loudest = std::max (result.output.peak[0], result.output.peak[1]);
        // The peak is taken from the float blocks: 1.2 into 24 bits warns, exactly 1.0 does not.
        if (written.bits < 32 && loudest > 1.0f)
            outcome.warnings.add (clipWarning (loudest, written.bits));
    }

    // Finished after the commit, so a failed write returns without this work.
    if (before)
    {
        outcome.before = before->finish();
        if (after)
            outcome.after = after->finish();
        // Without a processor there is no after, and the input itself is judged.
        const auto& judged = outcome.after ? *outcome.after : *outcome.before;
        outcome.verdict = MonoVerdict::of (judged.stereo, options.correlationLimit);
    }
    return outcome;
}
