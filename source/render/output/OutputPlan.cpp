/*
 * Builds one task per input and, beside it, a list of every file the run would write, then checks
 * that list as a whole. Checks on names come first and return a bad command line; only when they
 * have passed are folders made and the files tried, where a problem is not blamed on the command
 * line. The first problem found ends the work.
 */
#include "OutputPlan.h"

#include "SafeFileWriter.h"
#include "render/input/AudioFiles.h"
#include "render/input/FileIdentity.h"
#include "render/input/PathKind.h"

#include <map>

namespace
{
    using Problem = OutputPlan::Problem;

    Problem badCommandLine (const juce::String& message) { return { message, true }; }

    juce::String inFolder (const juce::String& folder, const juce::String& name)
    {
        // Both "out" and "out/" give "out/a.wav".
        return (folder.endsWith ("/") ? folder : folder + "/") + name;
    }

    juce::String quoted (const juce::File& file) { return file.getFullPathName().quoted(); }

    // A file the run writes, named as the messages name it.
    struct Written
    {
        juce::String what;
        juce::File file;
        // An index into the tasks, read only when perTask is true; the run's own files carry 0
        // here without belonging to the first task.
        size_t task = 0; // for an output or plot: whose
        bool perTask = false;
    };
}

juce::File OutputPlan::resolve (const juce::String& path)
{
    // Relative paths depend on the working folder at the time of the call; an absolute path is
    // taken as it is.
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

OutputPlan::Problem OutputPlan::make (const RenderArguments& arguments, const std::vector<InputList::Entry>& inputs, std::vector<FileJob::Task>& tasks)
{
    using Mode = RenderArguments::Mode;
    if (arguments.plotFile.isNotEmpty() && inputs.size() > 1)
        return badCommandLine ("--plot draws one file, and there are " + juce::String (inputs.size()) + "; use --plot-dir DIR for several");

    tasks.clear();
    std::vector<Written> written;
    const auto outputDir = resolve (arguments.outputDir), plotDir = resolve (arguments.plotDir);
    for (const auto& input : inputs)
    {
        FileJob::Task task { input.shown, input.file, {}, {}, {} };
        // The task is appended at the end of this pass, so the size now is the index it will have.
        const auto index = tasks.size();
        if (arguments.mode == Mode::renderOne)
        {
            task.output = arguments.output;
            task.outputFile = resolve (arguments.output);
            written.push_back ({ "OUTPUT", task.outputFile, index, true });
        }
        else if (arguments.mode == Mode::renderMany)
        {
            // The text keeps the folder as it was typed, for messages, while outputFile is the
            // resolved file that the checks work on.
            task.output = inFolder (arguments.outputDir, input.file.getFileName());
            task.outputFile = outputDir.getChildFile (input.file.getFileName());
            written.push_back ({ "output " + task.output.quoted(), task.outputFile, index, true });
        }
        // A single plot file takes precedence over a plot folder when both are set.
        if (arguments.plotFile.isNotEmpty())
        {
            task.plotFile = resolve (arguments.plotFile);
            written.push_back ({ "--plot", task.plotFile, index, true });
        }
        else if (arguments.plotDir.isNotEmpty())
        {
            // The extension is dropped, so a.wav and a.flac both become a.png; the check for files
            // written twice catches that.
            const auto name = input.file.getFileNameWithoutExtension() + ".png";
            task.plotFile = plotDir.getChildFile (name);
            written.push_back ({ "plot " + inFolder (arguments.plotDir, name).quoted(), task.plotFile, index, true });
        }
        tasks.push_back (task);
    }
    // A report that goes to standard output is given an empty path, so it takes no part in the
    // file checks.
    for (const auto& [what, path] : { std::pair<const char*, juce::String> { "--save-state", arguments.saveStateFile },
                                      { "--snapshot", arguments.snapshotFile },
                                      { "--report", arguments.reportToStandardOutput() ? juce::String() : arguments.reportFile } })
        if (path.isNotEmpty())
            written.push_back ({ what, resolve (path), 0, false });

    // Every mistake in a name is found now, not after a render that may take minutes.
    AudioFiles formats;
    // Tasks without an output, as in a mode that only analyses, are passed over.
    for (const auto& task : tasks)
        if (task.output.isNotEmpty() && ! formats.canWrite (task.outputFile))
            return badCommandLine (AudioFiles::unknownFormat (task.outputFile));
    for (const auto& [what, path] : { std::pair<const char*, juce::String> { "--snapshot", arguments.snapshotFile }, { "--plot", arguments.plotFile } })
        if (path.isNotEmpty() && ! AudioFiles::extensionOf (resolve (path)).equalsIgnoreCase (".png"))
            return badCommandLine (juce::String (what) + " " + quoted (resolve (path)) + " must be a .png file");

    // Every file this run writes replaces what is there: none of them may be an input, or be
    // written twice.
    std::map<std::string, size_t> inputKeys;
    // An input listed twice keeps its first index, and is no mistake in itself.
    for (size_t i = 0; i < inputs.size(); ++i)
        inputKeys.emplace (FileIdentity::key (inputs[i].file), i);
    std::map<std::string, size_t> writtenKeys;
    for (size_t w = 0; w < written.size(); ++w)
    {
        const auto& file = written[w];
        const auto key = FileIdentity::key (file.file);
        // An output folder that is also the input's folder is caught here: in/a.wav with
        // --output-dir in would be written to in/a.wav. Going first, this check wins over the one
        // for files written twice.
        if (const auto input = inputKeys.find (key); input != inputKeys.end())
            return badCommandLine (file.what + " names the input file " + quoted (inputs[input->second].file) + "; it would be overwritten");
        // When the key is already present, emplace changes nothing and returns the entry of the
        // file listed before.
        const auto [earlier, isNew] = writtenKeys.emplace (key, w);
        if (isNew)
            continue;
        const auto& first = written[earlier->second];
        // Two inputs with one destination, such as x/a.wav and y/a.wav in the same output folder,
        // are best explained by naming both inputs. A clash within one task, or with one of the
        // run's own files, names the two options or files instead.
        if (first.perTask && file.perTask && first.task != file.task)
            return badCommandLine (tasks[first.task].input.quoted() + " and " + tasks[file.task].input.quoted() + " would both be written to "
                                   + quoted (file.file));
        return badCommandLine (file.what + " names the same file as " + first.what);
    }

    // The folders the run writes several files into are made when missing, and must be folders.
    for (const auto& [what, path] : { std::pair<const char*, juce::String> { "--output-dir", arguments.outputDir },
                                      { "--plot-dir", arguments.plotDir } })
        if (path.isNotEmpty())
            if (auto problem = makeFolder (what, resolve (path)); problem.isNotEmpty())
                return { problem, false };

    // This has to follow the making of the folders: a file could not be tried in a folder that is
    // still missing.
    for (const auto& file : written)
        if (auto problem = SafeFileWriter::tryWriting (file.file); problem.isNotEmpty())
            return { problem, false };
    return {};
}

juce::String OutputPlan::makeFolder (const juce::String& what, const juce::File& folder)
{
    const auto kind = PathKind::of (folder);
    if (kind == PathKind::folder)
        return {};
    // Something other than a folder already has this name, so it is reported and left alone.
    if (kind != PathKind::missing)
        return what + " " + quoted (folder) + " is " + PathKind::describe (kind) + ", not a folder";
    if (auto result = folder.createDirectory(); result.failed())
        return what + ": cannot make the folder " + quoted (folder) + ": " + result.getErrorMessage();
    return {};
}
