/*
 * Carries out one run of the renderer, from the command line to an exit code. The steps are
 * ordered by cost: names and targets are checked first, then the processor gets its settings, then
 * the audio is rendered, and the saved state and the picture come last. Each step reports its own
 * failure through fail(), which prints the reason and returns the code, so run() only passes that
 * code on. The cancel flag is shared with the offline renderer, and fail() consults it as well, so
 * an error during an interruption is reported as the interruption.
 */
#include "RenderCommand.h"

#include "AudioFiles.h"
#include "AudioInputReader.h"
#include "FactoryPresets.h"
#include "FileIdentity.h"
#include "OfflineRenderer.h"
#include "ParameterAssigner.h"
#include "ParameterHelp.h"
#include "ProgressBar.h"
#include "RenderSummary.h"
#include "SafeFileWriter.h"
#include "StateFile.h"
#include "WindowSnapshot.h"
#include "plugin/StereoProcessor.h"

namespace
{
    juce::File resolve (const juce::String& path)
    {
        // An empty path stays an empty File; getChildFile would turn it into the working directory
        // itself. An absolute path is taken as it stands.
        return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

RenderCommand::RenderCommand (std::ostream& outStream, std::ostream& errStream) : out (outStream), err (errStream) {}

int RenderCommand::fail (ExitCode code, const juce::String& message)
{
    // A signal interrupts a waiting system call, which then fails: that failure is the interruption.
    if (wasInterrupted())
        code = interrupted;
    err << "daredo-render: " << (code == interrupted ? "interrupted: " : "") << message << std::endl;
    return code;
}

bool RenderCommand::wasInterrupted() const
{
    // The pointer may be null, in which case the run cannot be cancelled.
    return cancelRequested != nullptr && cancelRequested->load();
}

void RenderCommand::warn (const juce::String& message)
{
    err << "daredo-render: warning: " << message << std::endl;
}

int RenderCommand::run (const juce::StringArray& args)
{
    if (auto error = arguments.parse (args); error.isNotEmpty())
        return fail (badCommandLine, error);

    // Built before the help request is answered, because the parameter list in the help text is
    // read from a live processor.
    StereoProcessor processor;
    if (arguments.helpRequested)
    {
        out << RenderArguments::usage (ParameterHelp::describe (processor));
        return success;
    }
    if (arguments.listPresetsRequested)
    {
        out << FactoryPresets::listing();
        return success;
    }

    // From here on both names are present: parse() accepts a command line without them only for
    // the two requests answered above.
    const auto input = resolve (arguments.input);
    const auto output = resolve (arguments.output);
    if (auto error = checkFileNames (input, output); error.isNotEmpty())
        return fail (badCommandLine, error);
    if (auto code = checkOutputTargets (output); code != success)
        return code;

    // Settings are applied before any audio is opened, so a misspelt parameter or an unreadable
    // state costs no rendering time.
    if (auto code = configure (processor); code != success)
        return code;

    if (auto code = renderFile (processor, input, output); code != success)
        return code;

    // The audio file is complete by now: an interruption only stops what is still to be written.
    const auto outputWritten = "; " + output.getFullPathName().quoted() + " was written";
    if (arguments.saveStateFile.isNotEmpty())
    {
        // Tested again before each remaining file, since a signal may arrive after the render has
        // finished. The message then says which file is absent and that the audio is there.
        if (wasInterrupted())
            return fail (interrupted, "--save-state was not written" + outputWritten);
        if (auto error = StateFile::save (resolve (arguments.saveStateFile), processor); error.isNotEmpty())
            return fail (failed, error);
    }

    if (arguments.snapshotFile.isNotEmpty())
    {
        if (wasInterrupted())
            return fail (interrupted, "--snapshot was not written" + outputWritten);
        if (auto error = WindowSnapshot::save (processor, resolve (arguments.snapshotFile)); error.isNotEmpty())
            return fail (failed, error);
    }

    return success;
}

int RenderCommand::checkOutputTargets (const juce::File& output)
{
    // Every mistake in a name is found now, not after a render that may take minutes.
    if (! AudioFiles().canWrite (output))
        return fail (badCommandLine, AudioFiles::unknownFormat (output));
    if (arguments.snapshotFile.isNotEmpty() && ! resolve (arguments.snapshotFile).hasFileExtension ("png"))
        return fail (badCommandLine, "--snapshot " + resolve (arguments.snapshotFile).getFullPathName().quoted() + " must be a .png file");

    // Optional files that were not asked for have empty paths and are skipped. A problem here
    // counts as a failure of the run, not as a wrong command line, unlike the two extension checks
    // above.
    for (const auto& path : { arguments.output, arguments.saveStateFile, arguments.snapshotFile })
        if (path.isNotEmpty())
            if (auto problem = SafeFileWriter::problemWith (resolve (path)); problem.isNotEmpty())
                return fail (failed, problem);
    return success;
}

juce::String RenderCommand::checkFileNames (const juce::File& input, const juce::File& output) const
{
    // Every file this run writes replaces what is there; none of them may be the input.
    const std::pair<const char*, juce::String> written[] = {
        { "OUTPUT", arguments.output },
        { "--save-state", arguments.saveStateFile },
        { "--snapshot", arguments.snapshotFile },
    };
    // The label in each pair names the offending argument in the message. The comparison is by
    // file and not by spelling, so "./mix.wav" is recognised as "mix.wav".
    for (const auto& [what, path] : written)
        if (path.isNotEmpty() && FileIdentity::same (input, resolve (path)))
            return juce::String (what) + " names the input file " + input.getFullPathName().quoted() + "; it would be overwritten";

    // The state and the picture are written after the audio, so either would replace the finished
    // output if it shared its name.
    if (arguments.saveStateFile.isNotEmpty() && FileIdentity::same (output, resolve (arguments.saveStateFile)))
        return "--save-state names the same file as OUTPUT";
    if (arguments.snapshotFile.isNotEmpty() && FileIdentity::same (output, resolve (arguments.snapshotFile)))
        return "--snapshot names the same file as OUTPUT";
    return {};
}

int RenderCommand::configure (StereoProcessor& processor)
{
    // parse() lets through a preset or a state file, not both, so at most one of these loads runs.
    // It must precede the assignments below, which it would otherwise overwrite.
    if (arguments.preset.isNotEmpty())
        if (auto error = FactoryPresets::load (arguments.preset, processor); error.isNotEmpty())
            return fail (badCommandLine, error);
    if (arguments.stateFile.isNotEmpty())
        if (auto error = StateFile::load (resolve (arguments.stateFile), processor, processor.apvts.state.getType()); error.isNotEmpty())
            return fail (failed, error);

    ParameterAssigner assigner (processor);
    for (const auto& assignment : arguments.assignments)
    {
        // Assignments run in command-line order, so the later of two for the same parameter wins.
        // The first that is refused ends the run; a message on an accepted one is only a warning.
        const auto outcome = assigner.assign (assignment);
        if (! outcome.ok)
            return fail (badCommandLine, outcome.message);
        if (outcome.message.isNotEmpty())
            warn (outcome.message);
    }
    return success;
}

int RenderCommand::renderFile (StereoProcessor& processor, const juce::File& input, const juce::File& output)
{
    AudioInputReader reader (input);
    if (reader.refusal().isNotEmpty())
        return fail (failed, reader.refusal());

    AudioFiles files;
    juce::String error;
    // Declared before the writer, so that on every return the writer and its stream are destroyed,
    // and the temporary file closed, before this object goes.
    SafeFileWriter target (output);
    auto stream = std::make_unique<juce::FileOutputStream> (target.temporaryFile());
    if (! stream->openedOk())
        return fail (failed, target.cannotWrite());
    auto writer = files.createOutput (output, std::move (stream), reader.getSampleRate(), reader.usesFloatingPointData(), error);
    if (writer == nullptr)
        return fail (failed, error);

    const auto seconds = static_cast<double> (reader.getLengthInFrames()) / reader.getSampleRate();
    // The bar goes to the error stream, which keeps its redraws out of the summary on the other
    // one.
    ProgressBar progress (err, showProgress && ! arguments.quiet && seconds > minimumSecondsForProgress);

    OfflineRenderer renderer;
    renderer.cancelRequested = cancelRequested;
    // The callback holds a reference to the bar, so the bar has to outlive the renderer; the order
    // of declaration ensures that.
    renderer.onProgress = [&progress] (double fraction) { progress.update (fraction); };
    const auto result = renderer.render (processor, reader, *writer, { arguments.blockSize, arguments.keepLatency });
    // The line is cleared before any message below is printed, since errors and warnings share its
    // stream.
    progress.finish();

    const auto notWritten = "; " + output.getFullPathName().quoted() + " was not written";
    // These three checks come before the commit, so a stopped, failed or non-finite render is
    // never moved to the output's name. The position in the message is frames divided by rate:
    // 96000 frames at 48000 Hz are 2 seconds.
    if (result.cancelled)
        return fail (interrupted, "stopped at " + RenderSummary::duration (static_cast<double> (result.outputFrames) / result.sampleRate) + notWritten);
    if (result.error.isNotEmpty())
        return fail (failed, result.error + notWritten);
    if (result.output.nonFiniteSamples > 0)
        return fail (failed, "the output holds " + juce::String (result.output.nonFiniteSamples) + " samples that are not finite (NaN or infinity), the first at "
                                 + RenderSummary::duration (static_cast<double> (result.output.firstNonFiniteFrame) / result.sampleRate) + notWritten);

    // Both values are read now because the writer no longer exists when the summary is printed.
    const auto bits = writer->getBitsPerSample();
    const auto format = writer->getFormatName();
    writer.reset(); // completes the file's header before it is moved into place
    if (auto commitError = target.commit(); commitError.isNotEmpty())
        return fail (failed, commitError);

    const auto loudest = std::max (result.output.peak[0], result.output.peak[1]);
    // A 32-bit file is float and keeps peaks above 1.0, so only smaller depths get the warning.
    // The advised cut is rounded up to a tenth of a decibel: a peak of 1.2 is about 1.58 dB over,
    // which becomes 1.6; rounding down to 1.5 would still clip.
    if (bits < 32 && loudest > 1.0f)
        warn ("the output peaks at " + RenderSummary::decibels (loudest) + " before clipping and was clipped to 0 dBFS in the " + juce::String (bits)
              + "-bit file; lower it by at least " + juce::String (std::ceil (juce::Decibels::gainToDecibels (loudest) * 10.0f) / 10.0f, 1)
              + " dB with --set out=..., or write a float WAV from a float input");

    if (! arguments.quiet)
        out << RenderSummary::describe (result, processor)
            << "Wrote     " << output.getFullPathName() << " (" << bits << "-bit" << (bits == 32 ? " float " : " ") << format << ")\n";
    return success;
}
