/*
 * Carries one command line through to an exit code: the arguments are parsed, names become one
 * task per file, processors are built and set up, the files run on a pool of workers, and what
 * concerns the whole run is written last. Tasks, outcomes and progress share one index, so a file
 * is known by its position throughout. The order of the steps matters: the job options read the
 * crossovers from processors that must already be set up, and the end of the run judges the
 * outcomes that the workers left behind. Errors of one file stay in its outcome and do not stop
 * the others.
 */
#include "RenderCommand.h"

#include "FactoryPresets.h"
#include "JobPool.h"
#include "ParameterAssigner.h"
#include "ParameterHelp.h"
#include "ProgressBar.h"
#include "StateFile.h"
#include "analysis/AnalysisReport.h"
#include "display/CorrelationPlot.h"
#include "display/StereoWindow.h"
#include "plugin/ParameterIds.h"
#include "plugin/StereoProcessor.h"
#include "render/input/InputList.h"
#include "render/output/OutputPlan.h"
#include "render/output/SafeFileWriter.h"
#include "render/report/RenderSummary.h"
#include "render/report/WindowSnapshot.h"

#include <algorithm>
#include <optional>
#include <sched.h>
#include <thread>

namespace
{
    juce::File resolve (const juce::String& path) { return OutputPlan::resolve (path); }

    // Joins what was asked for one file and what came of it into its report entry. Every task gets
    // one, so a failed file still shows up in the report.
    AnalysisReport::File reportEntry (const FileJob::Task& task, const FileJob::Outcome& outcome)
    {
        AnalysisReport::File entry;
        entry.input = task.input.toStdString();
        if (task.output.isNotEmpty())
            entry.output = task.output.toStdString();
        // A failed file gets only its names and an error. The test of `before` also guards the
        // dereferences further down.
        if (! outcome.ok() || ! outcome.before)
        {
            entry.error = (outcome.error.isNotEmpty() ? outcome.error : juce::String ("not analysed")).toStdString();
            return entry;
        }
        entry.sampleRate = outcome.result.sampleRate;
        entry.frames = outcome.result.inputFrames;
        entry.crossovers = outcome.before->stereo.crossovers;
        entry.before = *outcome.before;
        entry.after = outcome.after;
        entry.verdict = outcome.verdict;
        return entry;
    }
}

RenderCommand::RenderCommand (std::ostream& outStream, std::ostream& errStream)
    : cores (usableCores()), out (outStream), err (errStream)
{
}

int RenderCommand::usableCores()
{
    cpu_set_t allowed;
    // The set has a fixed size, and the call fails on a machine whose kernel mask is larger than
    // that. The thread library's count then takes its place.
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0 && CPU_COUNT (&allowed) > 0)
        return CPU_COUNT (&allowed);
    // hardware_concurrency may return 0 when the number is not known, and a run needs at least one
    // core.
    return std::max (1, static_cast<int> (std::thread::hardware_concurrency()));
}

// The processors are ended here, on the thread that made them: the framework's message thread.
RenderCommand::~RenderCommand() = default;

// Prints the message and hands the code back, so that a caller can return it directly. It ends
// nothing by itself: finishRun stores the result and goes on with the next output.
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
    // Without a flag to watch, the run cannot be interrupted.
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

    if (arguments.helpRequested)
    {
        // The parameter descriptions are taken from a live processor, so this one is made just for
        // the help text.
        StereoProcessor processor;
        out << RenderArguments::usage (ParameterHelp::describe (processor));
        return success;
    }
    if (arguments.versionRequested)
    {
        out << "daredo-render " << JucePlugin_VersionString << " (" << JucePlugin_Name << ", " << JucePlugin_Manufacturer << ")\n";
        return success;
    }
    if (arguments.listPresetsRequested)
    {
        out << FactoryPresets::listing();
        return success;
    }
    // Must be set before any file runs, since finishFile and finishRun dereference it unless the
    // run is quiet.
    summary = arguments.reportToStandardOutput() ? &err : &out;

    juce::StringArray notes;
    // A single render takes its one input as given, without expansion. The other modes may turn a
    // folder into many entries or into none, and collect notes on the way.
    const auto inputs = arguments.mode == RenderArguments::Mode::renderOne
                            ? std::vector<InputList::Entry> { { arguments.inputs[0], resolve (arguments.inputs[0]) } }
                            : InputList::expand (arguments.inputs, notes);
    for (const auto& note : notes)
        warn (note);
    if (inputs.empty())
        return fail (failed, "no audio files to work on");

    // This fills `tasks`, which keeps its size from here on: outcomes and progress are matched to
    // it by index.
    if (auto problem = OutputPlan::make (arguments, inputs, tasks); problem.message.isNotEmpty())
        return fail (problem.badCommandLine ? badCommandLine : failed, problem.message);

    // --jobs is the number of cores the run takes: one file per core, and a file's analysis
    // spreads over those no file needs.
    coresTaken = std::min (arguments.jobs > 0 ? arguments.jobs : cores, cores);
    // With 8 cores, --jobs 16 and 3 files, coresTaken is 8 and workers is 3, so cores are left for
    // the analysis. With 20 files there are 16 workers on the same 8 cores and none to spare.
    const int workers = std::min (arguments.jobs > 0 ? arguments.jobs : cores, static_cast<int> (tasks.size()));
    // An analysis without settings measures the input alone, so no processor is built for it and
    // the workers are handed a null pointer.
    const bool processes = arguments.mode != RenderArguments::Mode::analyse || arguments.hasSettings();
    // Has to come before jobOptions, which reads the bands from the first processor.
    if (auto code = setUpProcessors (processes ? static_cast<size_t> (workers) : 0); code != success)
        return code;

    runFiles (jobOptions (workers), workers);
    return finishRun();
}

int RenderCommand::setUpProcessors (size_t count)
{
    // Each worker has its own instance, every one set up the same way; only the first one's
    // warnings are shown, the others would repeat them.
    for (size_t i = 0; i < count; ++i)
    {
        processors.push_back (std::make_unique<StereoProcessor>());
        // Only a picture of the history needs the plug-in's own live analysis; a render
        // without one would only wait for it.
        processors.back()->setLiveAnalysis (arguments.snapshotView == "history");
        if (auto code = configure (*processors.back(), i == 0); code != success)
            return code;
    }
    return success;
}

// Applies the preset, then the state file, then the single assignments, so that a --set value has
// the last word over the other two. An unknown preset or a bad assignment counts as a command line
// error (2), a state file that cannot be loaded as a failure (1).
int RenderCommand::configure (StereoProcessor& processor, bool showWarnings)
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
        // The message has two meanings: the reason for a refusal when the outcome is not ok, and a
        // warning about an accepted value when it is.
        if (! outcome.ok)
            return fail (badCommandLine, outcome.message);
        if (outcome.message.isNotEmpty() && showWarnings)
            warn (outcome.message);
    }
    return success;
}

FileJob::Options RenderCommand::jobOptions (int workers) const
{
    FileJob::Options options;
    options.render = { arguments.blockSize, arguments.keepLatency };
    // A quiet render with nothing to report costs what rendering costs.
    options.analyse = arguments.mode == RenderArguments::Mode::analyse || ! arguments.quiet || arguments.reportFile.isNotEmpty()
                      || arguments.plotFile.isNotEmpty() || arguments.plotDir.isNotEmpty() || arguments.check;
    options.correlationLimit = arguments.correlationLimit;
    // True when there are fewer files at work than cores taken, for example one file on 8 cores.
    options.spareCores = workers < coresTaken;

    // The bands as the processor splits them, so that the figures agree with its window.
    auto& analysis = options.analysis;
    // With no processor, the analysis keeps its own default crossovers and phase setting.
    if (! processors.empty())
    {
        auto& parameters = processors.front()->apvts;
        for (size_t k = 0; k < analysis.crossovers.size(); ++k)
            analysis.crossovers[k] = parameters.getRawParameterValue (ParameterIds::crossover[k])->load();
        // The raw value is a float, so the midpoint tells the first choice from the next: 0 means
        // linear phase, 1 does not.
        analysis.linearPhase = parameters.getRawParameterValue (ParameterIds::phase)->load() < 0.5f;
    }
    analysis.outOfPhaseBelow = arguments.outOfPhaseBelow;
    analysis.outOfPhaseSeconds = arguments.outOfPhaseSeconds;
    return options;
}

void RenderCommand::runFiles (const FileJob::Options& options, int workers)
{
    // Sized in full before the pool starts, so that each worker can write to its own element while
    // the vector stays where it is.
    outcomes.assign (tasks.size(), {});
    std::vector<FileJob::Progress> progress (tasks.size());
    ProgressBar bar (err, showProgress && ! arguments.quiet);

    JobPool::Calls calls;
    calls.work = [&] (size_t item, int worker) {
        // The worker number picks the processor. The pool gets the same number of workers as there
        // are processors, so the index is in range whenever there are any.
        auto* processor = processors.empty() ? nullptr : processors[static_cast<size_t> (worker)].get();
        // An exception becomes the error of this one file, and the remaining files still get their
        // turn.
        try
        {
            outcomes[item] = FileJob::run (tasks[item], processor, options, cancelRequested, progress[item]);
        }
        catch (const std::exception& e)
        {
            outcomes[item].error = tasks[item].input.quoted() + " could not be processed: " + e.what();
        }
        // Also reached after a failure. Otherwise the file would hold back the overall share and
        // stay the current one in the progress bar.
        progress[item].fraction = 1.0;
    };
    // The bar is taken away first, so that the lines finishFile prints do not land in the middle
    // of it.
    calls.done = [&] (size_t item) {
        bar.hide();
        finishFile (item);
    };
    calls.idle = [&] {
        double seconds = 0.0, done = 0.0;
        std::optional<size_t> current;
        for (size_t i = 0; i < progress.size(); ++i)
        {
            // Read once, so that the sum and the choice of the current file rest on the same
            // number even if the worker moves it on meanwhile.
            const double fraction = progress[i].fraction;
            seconds += progress[i].seconds;
            // With three files at 1.0, 0.5 and 0.0 the sum is 1.5: the bar shows a share of 0.5
            // and names the second file, the first one not done.
            done += fraction;
            if (! current && fraction < 1.0)
                current = i;
        }
        // Once every file is done, only their summaries follow.
        if (seconds > minimumSecondsForProgress && current)
            bar.update ({ done / static_cast<double> (progress.size()), *current + 1, tasks.size(),
                          tasks[*current].inputFile.getFileName().toStdString() });
    };
    JobPool::run (tasks.size(), workers, calls);
    bar.finish();
}

void RenderCommand::finishFile (size_t index)
{
    const auto& task = tasks[index];
    // Not const, because a plot that cannot be written still turns into an error of this file
    // below.
    auto& outcome = outcomes[index];
    // An interruption ends the run with one line for all the files it stopped.
    if (outcome.cancelled || (! outcome.ok() && wasInterrupted()))
        return;
    // Only the message is printed here. The exit code is worked out in finishRun, which goes
    // through the outcomes again.
    if (! outcome.ok())
    {
        err << "daredo-render: " << outcome.error << std::endl;
        return;
    }

    // A lone render needs no name in its lines. A folder or an analysis names its file even if
    // there is just one, since the user may not have typed that name.
    const bool named = tasks.size() > 1 || arguments.mode != RenderArguments::Mode::renderOne;
    for (const auto& warning : outcome.warnings)
        warn (named && task.output.isNotEmpty() ? task.output + ": " + warning : warning);
    if (! arguments.quiet)
        *summary << RenderSummary::describe (task, outcome, named) << (named ? "\n" : "") << std::flush;

    // A default File means that no plot was asked for. The plot also needs the figures of the
    // input, which are there only if the file was analysed.
    if (task.plotFile != juce::File() && outcome.before)
    {
        const CorrelationPlot::Input plot { task.inputFile.getFileName(), &outcome.before->stereo,
                                            outcome.after ? &outcome.after->stereo : nullptr, outcome.verdict };
        if (auto error = SafeFileWriter::writePng (CorrelationPlot::draw (plot), task.plotFile); error.isNotEmpty())
        {
            // Kept as well as printed, because finishRun later looks through the outcomes for
            // failures.
            outcome.error = error;
            err << "daredo-render: " << error << std::endl;
        }
    }
}

juce::String RenderCommand::interruption() const
{
    // With a single file, its own error says more than a count of one would.
    if (tasks.size() == 1 && outcomes[0].error.isNotEmpty())
        return outcomes[0].error;
    const auto unfinished = std::count_if (outcomes.begin(), outcomes.end(), [] (const FileJob::Outcome& o) { return ! o.ok(); });
    juce::String message = unfinished == 0 ? juce::String ("every file was done")
                                           : juce::String (unfinished) + " of " + juce::String (tasks.size()) + " files were not finished";
    // This speaks of the unfinished files only; those already done keep their output.
    if (unfinished > 0 && arguments.mode != RenderArguments::Mode::analyse)
        message << "; none of them was written";
    // Holds true because finishRun asks for this text before it writes any of the three.
    for (const auto& [what, path] : { std::pair<const char*, juce::String> { "--save-state", arguments.saveStateFile },
                                      { "--snapshot", arguments.snapshotFile },
                                      { "--report", arguments.reportFile } })
        if (path.isNotEmpty())
            message << "; " << what << " was not written";
    return message;
}

// Turns the outcomes into the exit code and writes the state, the snapshot and the report, in that
// order. A failed file or a failed write sets the code but does not keep the later outputs from
// being written; an interruption does.
int RenderCommand::finishRun()
{
    // Both tests are needed: a file may have been stopped midway, or the request may have come
    // when the last file was already done.
    const bool cancelled = std::any_of (outcomes.begin(), outcomes.end(), [] (const FileJob::Outcome& o) { return o.cancelled; });
    if (cancelled || wasInterrupted())
        return fail (interrupted, interruption());

    int code = success;
    juce::StringArray failures;
    for (size_t i = 0; i < tasks.size(); ++i)
        if (! outcomes[i].ok())
            failures.add (tasks[i].input.quoted());
    if (! failures.isEmpty())
        code = failed;
    // With five files and one failure this reads: 4 of 5 files rendered; 1 failed: and then the
    // quoted input.
    if (tasks.size() > 1 && ! arguments.quiet)
        *summary << (tasks.size() - static_cast<size_t> (failures.size())) << " of " << tasks.size() << " files "
                 << (arguments.mode == RenderArguments::Mode::analyse ? "analysed" : "rendered")
                 << (failures.isEmpty() ? juce::String() : "; " + juce::String (failures.size()) + " failed: " + failures.joinIntoString (", "))
                 << "\n";

    // The files are complete by now: an interruption only stops what is still to be written.
    const auto notWritten = [] (const char* what) { return juce::String (what) + " was not written"; };
    if (arguments.saveStateFile.isNotEmpty())
    {
        if (wasInterrupted())
            return fail (interrupted, notWritten ("--save-state"));
        // An analysis without settings has no processor of its own: the state is the defaults.
        StereoProcessor defaults;
        // All processors were set up alike, so the first one can stand for the run.
        auto& processor = processors.empty() ? defaults : *processors.front();
        if (auto error = StateFile::save (resolve (arguments.saveStateFile), processor); error.isNotEmpty())
            code = fail (failed, error);
    }

    // If the first file failed there is no picture, and the code already says so.
    if (arguments.snapshotFile.isNotEmpty() && outcomes.front().ok())
    {
        if (wasInterrupted())
            return fail (interrupted, notWritten ("--snapshot"));
        auto& processor = *processors.front();
        const bool history = arguments.snapshotView == "history";
        // The live analysis was switched on for this view only, so there is nothing to flush for
        // the others.
        if (history)
            processor.liveAnalysis().flush();
        // The window arrives as a general editor. If no StereoWindow is found within it, the view
        // is left as it is.
        const auto showView = [history] (juce::AudioProcessorEditor& window) {
            if (auto* ours = StereoWindow::within (window))
                ours->showHistory (history);
        };
        if (auto error = WindowSnapshot::save (processor, resolve (arguments.snapshotFile), showView); error.isNotEmpty())
            code = fail (failed, error);
    }

    if (arguments.reportFile.isNotEmpty())
    {
        if (wasInterrupted())
            return fail (interrupted, notWritten ("--report"));
        std::vector<AnalysisReport::File> entries;
        for (size_t i = 0; i < tasks.size(); ++i)
            entries.push_back (reportEntry (tasks[i], outcomes[i]));
        const auto json = AnalysisReport::json (entries);
        // The summary was sent to the error stream in this case, so the JSON is all that standard
        // output receives.
        if (arguments.reportToStandardOutput())
            out << json << std::flush;
        else if (auto error = SafeFileWriter (resolve (arguments.reportFile)).write ([&json] (juce::OutputStream& stream) {
                     return stream.write (json.data(), json.size());
                 });
                 error.isNotEmpty())
            code = fail (failed, error);
    }

    if (arguments.check)
    {
        // Named even in a quiet run: these are the files the exit status speaks of.
        juce::StringArray failingVerdicts;
        // Files that failed have no verdict to judge and were counted above.
        for (size_t i = 0; i < tasks.size(); ++i)
            if (outcomes[i].ok() && outcomes[i].verdict.outcome == MonoVerdict::Outcome::fail)
                failingVerdicts.add (tasks[i].input.quoted());
        if (! failingVerdicts.isEmpty())
        {
            err << "daredo-render: --check: the mono verdict is \"fail\" for " << failingVerdicts.joinIntoString (", ") << std::endl;
            // A failure or an interruption outranks the verdict: one unreadable file next to one
            // failing verdict gives 1, not 3.
            if (code == success)
                code = verdictFailed;
        }
    }
    return code;
}
