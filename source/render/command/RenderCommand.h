#pragma once

#include "RenderArguments.h"
#include "render/FileJob.h"

#include <atomic>
#include <memory>
#include <ostream>
#include <vector>

class StereoProcessor;

// The whole daredo-render run: checks the command line and every name it gives, sets up the
// processors, renders or analyses each file (several at once with --jobs), and writes the
// summaries, plots and report. Messages go to the given streams so that the run can be watched
// in tests.
class RenderCommand
{
public:
    enum ExitCode
    {
        success = 0,
        failed = 1,
        badCommandLine = 2,
        verdictFailed = 3,
        interrupted = 130
    };

    RenderCommand (std::ostream& out, std::ostream& err);
    ~RenderCommand();

    // Progress is shown on `err` only when asked for (a terminal) and once the files under way
    // hold more than this much audio.
    bool showProgress = false;
    static constexpr double minimumSecondsForProgress = 5.0;

    const std::atomic<bool>* cancelRequested = nullptr;

    // The cores the run may count on: the number of files worked on at once unless --jobs says
    // otherwise, and whether a file's analysis may take threads of its own beside them.
    int cores;
    // Of those, the ones this run takes: --jobs of them at most.
    int coresTaken = 1;

    // The cores this process may run on: fewer than the machine has under taskset or a
    // container's limit.
    static int usableCores();

    int run (const juce::StringArray& args);

private:
    int fail (ExitCode code, const juce::String& message);
    void warn (const juce::String& message);
    bool wasInterrupted() const;
    int configure (StereoProcessor& processor, bool showWarnings);
    int setUpProcessors (size_t count);
    FileJob::Options jobOptions (int workers) const;
    void runFiles (const FileJob::Options& options, int workers);
    void finishFile (size_t index);
    int finishRun();
    juce::String interruption() const;

    std::ostream& out;
    std::ostream& err;
    std::ostream* summary = nullptr; // out, or err when the report goes to out
    RenderArguments arguments;
    std::vector<FileJob::Task> tasks;
    std::vector<FileJob::Outcome> outcomes;
    // One per worker, made, set up and ended on this thread, the framework's message thread: the
    // parameter tree's timer and the teardown's message-manager lock belong there. The workers
    // only prepare and process, as a host's audio threads do, which needs nothing of this thread,
    // so it does not run the message loop while it waits for them.
    std::vector<std::unique_ptr<StereoProcessor>> processors;
};
