#include "RenderCommand.h"

#include "AudioFiles.h"
#include "FactoryPresets.h"
#include "FileIdentity.h"
#include "OfflineRenderer.h"
#include "ParameterAssigner.h"
#include "ProgressBar.h"
#include "RenderSummary.h"
#include "SafeFileWriter.h"
#include "StateFile.h"
#include "StereoProcessor.h"
#include "WindowSnapshot.h"

namespace
{
    juce::File resolve (const juce::String& path)
    {
        return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

RenderCommand::RenderCommand (std::ostream& outStream, std::ostream& errStream) : out (outStream), err (errStream) {}

int RenderCommand::fail (ExitCode code, const juce::String& message)
{
    err << "daredo-render: " << message << std::endl;
    return code;
}

void RenderCommand::warn (const juce::String& message)
{
    err << "daredo-render: warning: " << message << std::endl;
}

int RenderCommand::run (const juce::StringArray& args)
{
    if (auto error = arguments.parse (args); error.isNotEmpty())
        return fail (badCommandLine, error);
    if (arguments.helpRequested)
    {
        out << RenderArguments::usage();
        return success;
    }
    if (arguments.listPresetsRequested)
    {
        out << FactoryPresets::listing();
        return success;
    }

    const auto input = resolve (arguments.input);
    const auto output = resolve (arguments.output);
    if (auto error = checkFileNames (input, output); error.isNotEmpty())
        return fail (badCommandLine, error);

    StereoProcessor processor;
    if (auto code = configure (processor); code != success)
        return code;

    if (auto code = renderFile (processor, input, output); code != success)
        return code;

    if (arguments.saveStateFile.isNotEmpty())
        if (auto error = StateFile::save (resolve (arguments.saveStateFile), processor); error.isNotEmpty())
            return fail (failed, error);

    if (arguments.snapshotFile.isNotEmpty())
        if (auto error = WindowSnapshot::save (processor, resolve (arguments.snapshotFile)); error.isNotEmpty())
            return fail (failed, error);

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
    for (const auto& [what, path] : written)
        if (path.isNotEmpty() && FileIdentity::same (input, resolve (path)))
            return juce::String (what) + " names the input file " + input.getFullPathName().quoted() + "; it would be overwritten";

    if (arguments.saveStateFile.isNotEmpty() && FileIdentity::same (output, resolve (arguments.saveStateFile)))
        return "--save-state names the same file as OUTPUT";
    if (arguments.snapshotFile.isNotEmpty() && FileIdentity::same (output, resolve (arguments.snapshotFile)))
        return "--snapshot names the same file as OUTPUT";
    return {};
}

int RenderCommand::configure (StereoProcessor& processor)
{
    if (arguments.preset.isNotEmpty())
        if (auto error = FactoryPresets::load (arguments.preset, processor); error.isNotEmpty())
            return fail (badCommandLine, error);
    if (arguments.stateFile.isNotEmpty())
        if (auto error = StateFile::load (resolve (arguments.stateFile), processor, processor.apvts.state.getType()); error.isNotEmpty())
            return fail (failed, error);

    ParameterAssigner assigner (processor);
    for (const auto& assignment : arguments.assignments)
    {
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
    AudioFiles files;
    juce::String error;
    auto reader = files.openInput (input, error);
    if (reader == nullptr)
        return fail (failed, error);

    SafeFileWriter target (output);
    auto stream = std::make_unique<juce::FileOutputStream> (target.temporaryFile());
    if (! stream->openedOk())
        return fail (failed, target.cannotWrite());
    auto writer = files.createOutput (output, std::move (stream), reader->sampleRate, reader->usesFloatingPointData, error);
    if (writer == nullptr)
        return fail (failed, error);

    const auto seconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
    ProgressBar progress (err, showProgress && ! arguments.quiet && seconds > minimumSecondsForProgress);

    OfflineRenderer renderer;
    renderer.cancelRequested = cancelRequested;
    renderer.onProgress = [&progress] (double fraction) { progress.update (fraction); };
    const auto result = renderer.render (processor, *reader, *writer, { arguments.blockSize, arguments.keepLatency });
    progress.finish();

    if (result.cancelled)
        return fail (interrupted, "interrupted; " + output.getFullPathName().quoted() + " was not written");
    if (result.error.isNotEmpty())
        return fail (failed, result.error + "; " + output.getFullPathName().quoted() + " was not written");

    const auto bits = writer->getBitsPerSample();
    const auto format = writer->getFormatName();
    writer.reset(); // completes the file's header before it is moved into place
    if (auto commitError = target.commit(); commitError.isNotEmpty())
        return fail (failed, commitError);

    const auto loudest = std::max (result.outputPeak[0], result.outputPeak[1]);
    if (bits < 32 && loudest > 1.0f)
        warn ("the output peaks at " + RenderSummary::decibels (loudest) + " and was clipped in the " + juce::String (bits)
              + "-bit file; lower it with --set out=... or write a float WAV from a float input");

    if (! arguments.quiet)
        out << RenderSummary::describe (result, processor)
            << "Wrote     " << output.getFullPathName() << " (" << bits << "-bit" << (bits == 32 ? " float " : " ") << format << ")\n";
    return success;
}
