/*
 * Turns the argument list into the settings of a run, or into one message that says what is wrong
 * with it. The loop in parse() reads options in order through small helpers that fetch a value,
 * move the index past it and report through a shared error string. Checks that involve several
 * options come after the loop, so the order in which they were typed does not matter. The mode is
 * derived last from what was given and decides how the remaining arguments become inputs and
 * output. Files are not opened here.
 */
#include "RenderArguments.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // Accepts "--flag value" and "--flag=value".
    bool takeValue (const juce::StringArray& args, int& index, const juce::String& flag, juce::String& value, juce::String& error)
    {
        // Expects `error` to be empty on entry, since the result is read from it at the end; the
        // loop in parse() guarantees that by stopping at the first error.
        const auto& arg = args[index];
        if (arg.startsWith (flag + "="))
        {
            // Cut at the first "=" only, so "--set=w2=150" yields "w2=150".
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        }
        else if (index + 1 < args.size())
        {
            // Moves the caller's index, so that its loop does not read the value again as an
            // argument. The value is taken whatever it starts with: this lets
            // "--out-of-phase-below -0.5" and "--report -" work, and it also means that "--report
            // --quiet" names a file called "--quiet".
            value = args[++index];
        }
        else
        {
            error = flag + " needs a value";
            return false;
        }

        // Catches "--flag=" and an empty argument after the flag.
        if (value.isEmpty())
            error = flag + " needs a value";
        return error.isEmpty();
    }

    bool isFlag (const juce::String& arg, const char* flag)
    {
        // The name must end the argument or be followed by "=", so "--plot" does not match
        // "--plot-dir" and "--snapshot" does not match "--snapshot-view". The order of the tests
        // in parse() therefore does not matter for such pairs.
        return arg == flag || arg.startsWith (juce::String (flag) + "=");
    }

    // A plain decimal number, all of the text, finite.
    bool readNumber (const juce::String& text, double& number)
    {
        const auto raw = text.trim().toStdString();
        // With empty text strtod stops where it started, which is also the end, so the test below
        // would accept it as 0. Blank text such as " " gets this far, because takeValue() refuses
        // only an empty value.
        if (raw.empty())
            return false;
        char* end = nullptr;
        number = std::strtod (raw.c_str(), &end);
        // Reading must reach the end of the text, which refuses "0.5x". strtod also reads "inf"
        // and "nan" and turns "1e999" into infinity; the finite test refuses those.
        return end == raw.c_str() + raw.size() && std::isfinite (number);
    }

    // "--flag VALUE" as a number from `lowest` to `highest`.
    void takeNumber (const juce::StringArray& args, int& index, const juce::String& flag, double lowest, double highest,
                     double& number, juce::String& error)
    {
        juce::String value;
        if (! takeValue (args, index, flag, value, error))
            return;
        // Read into a local first, so a refused value leaves the caller's setting as it was. Both
        // limits are allowed: with -1 to 1, "1" is accepted and "1.01" is an error.
        double read = 0.0;
        if (! readNumber (value, read) || read < lowest || read > highest)
            error = flag + " expects a number from " + juce::String (lowest) + " to " + juce::String (highest) + ", got \"" + value + "\"";
        else
            number = read;
    }

    // "--flag N" as a whole number from 1 to `highest`.
    void takeCount (const juce::StringArray& args, int& index, const juce::String& flag, int highest, int& count, juce::String& error)
    {
        juce::String value;
        if (! takeValue (args, index, flag, value, error))
            return;
        // At most six digits, so the conversion cannot overflow an int. A sign, a point or a
        // seventh digit makes the count 0, which the range test below turns into the error: "-2",
        // "2.5" and "1000000" all end there, while "007" is read as 7.
        const auto digits = value.containsOnly ("0123456789") && value.length() <= 6;
        // Written even when the value is then refused, unlike in takeNumber(), so the count may be
        // used only if parse() succeeds.
        count = digits ? value.getIntValue() : 0;
        if (count < 1 || count > highest)
            error = flag + " expects a whole number from 1 to " + juce::String (highest) + ", got \"" + value + "\"";
    }
}

// Returns an empty string on success. Meant to run once on a fresh object: assignments and inputs
// are appended to what is there, and flags are set but never cleared.
juce::String RenderArguments::parse (const juce::StringArray& args)
{
    juce::StringArray positional;
    juce::String error;
    bool analyseRequested = false;

    // Stops at the first error, so that is the one reported. An option that takes one value keeps
    // the last one given, while each --set is added to the list. A lone "-" counts as a file name;
    // anything longer that starts with "-" and matches no option is an error, so a file named
    // "-a.wav" has to be given as "./-a.wav".
    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
    {
        const auto& arg = args[i];
        juce::String value;

        // This and the next two requests end parsing at once with success, before the mode and the
        // inputs are worked out, so the caller has to look at these flags before using anything
        // else. What comes earlier still counts: "--bogus --help" reports the unknown option,
        // "--help --bogus" shows the help.
        if (arg == "--help" || arg == "-h")
        {
            helpRequested = true;
            return {};
        }
        if (arg == "--list-presets")
        {
            listPresetsRequested = true;
            return {};
        }
        if (arg == "--version")
        {
            versionRequested = true;
            return {};
        }
        // Options without a value are compared whole, so "--quiet=1" matches none of them and ends
        // as an unknown option.
        if (arg == "--keep-latency")
            keepLatency = true;
        else if (arg == "--quiet" || arg == "-q")
            quiet = true;
        else if (arg == "--analyze")
            analyseRequested = true;
        else if (arg == "--check")
            check = true;
        else if (isFlag (arg, "--set"))
        {
            if (takeValue (args, i, "--set", value, error))
            {
                // Checks the form only: "w2" and "=150" are refused here, while "w2=" passes and
                // is left to ParameterAssigner, which knows the parameters and reports the missing
                // value.
                if (! value.containsChar ('=') || value.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                    error = "--set expects ID=VALUE, got \"" + value + "\"";
                else
                    assignments.add (value);
            }
        }
        else if (isFlag (arg, "--state"))
            takeValue (args, i, "--state", stateFile, error);
        else if (isFlag (arg, "--preset"))
            takeValue (args, i, "--preset", preset, error);
        else if (isFlag (arg, "--save-state"))
            takeValue (args, i, "--save-state", saveStateFile, error);
        else if (isFlag (arg, "--snapshot"))
            takeValue (args, i, "--snapshot", snapshotFile, error);
        else if (isFlag (arg, "--snapshot-view"))
            takeValue (args, i, "--snapshot-view", snapshotView, error);
        else if (isFlag (arg, "--output-dir"))
            takeValue (args, i, "--output-dir", outputDir, error);
        else if (isFlag (arg, "--report"))
            takeValue (args, i, "--report", reportFile, error);
        else if (isFlag (arg, "--plot"))
            takeValue (args, i, "--plot", plotFile, error);
        else if (isFlag (arg, "--plot-dir"))
            takeValue (args, i, "--plot-dir", plotDir, error);
        else if (isFlag (arg, "--block"))
            takeCount (args, i, "--block", maxBlockSize, blockSize, error);
        else if (isFlag (arg, "--jobs"))
            takeCount (args, i, "--jobs", maxJobs, jobs, error);
        else if (isFlag (arg, "--correlation-limit"))
            takeNumber (args, i, "--correlation-limit", -1.0, 1.0, correlationLimit, error);
        else if (isFlag (arg, "--out-of-phase-below"))
            takeNumber (args, i, "--out-of-phase-below", -1.0, 1.0, outOfPhaseBelow, error);
        else if (isFlag (arg, "--out-of-phase-seconds"))
            takeNumber (args, i, "--out-of-phase-seconds", 0.1, 3600.0, outOfPhaseSeconds, error);
        else if (arg.startsWith ("-") && arg.length() > 1)
            error = "unknown option " + arg + " (see --help)";
        else
            positional.add (arg);
    }

    // Comes before the checks of combinations, which would otherwise judge a list that was read
    // only in part.
    if (error.isNotEmpty())
        return error;
    if (preset.isNotEmpty() && stateFile.isNotEmpty())
        return "--preset and --state each set every parameter; give only one of them";
    if (plotFile.isNotEmpty() && plotDir.isNotEmpty())
        return "--plot draws one file, --plot-dir one per file; give only one of them";

    // --analyze wins over --output-dir here, so that giving both reaches the message below instead
    // of quietly rendering.
    mode = analyseRequested ? Mode::analyse : outputDir.isNotEmpty() ? Mode::renderMany
                                                                     : Mode::renderOne;
    if (mode == Mode::analyse)
    {
        if (outputDir.isNotEmpty())
            return "--analyze writes no audio; --output-dir is for rendering";
        if (keepLatency)
            return "--analyze writes no audio; --keep-latency is for rendering";
    }
    if (mode != Mode::renderOne && snapshotFile.isNotEmpty())
        return "--snapshot pictures the window after rendering one file (INPUT OUTPUT)";
    if (snapshotView != "bands" && snapshotView != "history")
        return "--snapshot-view takes bands or history, not " + snapshotView.quoted();
    // "bands" is also the default, so asking for it without --snapshot cannot be told apart from
    // not asking and is accepted.
    if (snapshotView != "bands" && snapshotFile.isEmpty())
        return "--snapshot-view says which view --snapshot pictures; give --snapshot PNG too";

    if (mode == Mode::renderOne)
    {
        // Two files exactly: INPUT, then OUTPUT. With three or more, the message names the third,
        // which is the first one too many.
        if (positional.size() < 2)
            return "expected INPUT and OUTPUT files (see --help)";
        if (positional.size() > 2)
            return "unexpected argument \"" + positional[2] + "\"; to render several files give --output-dir DIR (see --help)";
        inputs.add (positional[0]);
        output = positional[1];
    }
    else
    {
        if (positional.isEmpty())
            return mode == Mode::analyse ? "--analyze expects one or more INPUT files or folders (see --help)"
                                         : "expected one or more INPUT files or folders to render into --output-dir (see --help)";
        // Kept in the order given, with folders still as folders; nothing here expands them or
        // tests that they exist.
        inputs = positional;
    }
    return {};
}

juce::String RenderArguments::usage (const juce::String& parameterList)
{
    // The parameter list goes between two raw literals. It should end its last line itself, as
    // ParameterHelp::describe() does, since the second literal opens with a line break that then
    // makes the blank line. Inside the literals a closing parenthesis directly followed by a
    // double quote would end the text early. Option names, defaults and exit statuses are typed
    // out here, so a change to any of them in the code has to be repeated by hand.
    return R"(Usage: daredo-render INPUT OUTPUT [options]
       daredo-render INPUT... --output-dir DIR [options]
       daredo-render --analyze INPUT... [options]

Processes audio files through QV Daredo, the four-band stereo imager, offline, and
measures how wide they are and how they hold up in mono, band by band.

  INPUT                 a WAV, AIFF or FLAC file, mono or stereo; a regular file
                        (not a pipe or a device), complete (a file shorter than
                        its header declares is refused). With --output-dir or
                        --analyze also a folder: the .wav, .aif, .aiff and .flac
                        files directly inside it, by name.
  OUTPUT                the file to write; its extension (.wav, .aif/.aiff, .flac)
                        picks the format. OUTPUT may not name INPUT.

Rendering several files:
  --output-dir DIR      render every INPUT into DIR under its own file name (and
                        so in its own format). Two inputs that would land on the
                        same name, or an output that would replace an input, are
                        refused before anything is rendered.
  --jobs N              take N cores: work on N files at once, and spread a
                        file's analysis over cores no file needs (default: one
                        per core); the figures do not depend on it

Analysis (mono compatibility):
  --analyze             measure the INPUTs and write no audio. With --preset,
                        --state or --set each file is also processed in memory
                        and measured "after" beside "before".
  --report FILE.json    write every file's figures as JSON (schema 1); "-" writes
                        it to standard output and the summary to standard error
  --plot FILE.png       draw one file's short-term correlation over time, whole
                        and per band, before and after, out-of-phase stretches
                        shaded, and each band's side share
  --plot-dir DIR        draw one plot per file into DIR, named after its input
  --check               exit with status 3 when a file's verdict is "fail" (for a
                        render, its output's); without it a verdict never
                        changes the exit status
  --correlation-limit C
                        a whole-file correlation below C fails (default -0.2)
  --out-of-phase-below C, --out-of-phase-seconds S
                        a stretch of at least S seconds (default 1.0) whose
                        short-term correlation stays below C (default -0.5) is
                        out of phase, which fails

Settings:
  --set ID=VALUE        set a parameter, in its own units or by choice name, e.g.
                        --set w2=150 --set phase=Minimum --set out=-3dB
                        (the unit may follow the number). Repeatable; applied
                        after --state, in order. A value outside the parameter's
                        range is clamped to it, with a warning.
  --state FILE          load a saved plug-in state, as a host does
  --preset NAME         start from a factory preset (letter case does not matter);
                        --set applies on top of it
  --list-presets        list the factory presets and what each is for
  --save-state FILE     write the state after --state and --set were applied

Rendering:
  --block N             block size handed to the processor (default 512)
  --keep-latency        write the raw output: the input followed by the
                        processor's latency in silence, nothing trimmed.
                        By default the output is aligned with the input and has
                        its length, like a host's offline bounce.
  --snapshot PNG        after rendering one file, save a picture of the plug-in
                        window
  --snapshot-view V     the window's view in that picture: bands (default) or
                        history, the render's whole history as the plug-in
                        measured it live
  --quiet, -q           no progress bar and no summary; without --report, --plot
                        or --check a render then measures nothing beyond its
                        peaks
  --help, -h            show this text
  --version             show the renderer's version

Parameters (ID  name: range, default):
)" + parameterList
           + R"(
The output has the input's sample rate and two channels (a mono input is fed to
both channels). It is written as 32-bit float when the input is floating point
and the format allows it, otherwise as 24-bit. It is written to a temporary file
beside OUTPUT and renamed when complete, so a failed run leaves no partial file.
Every file to be written is checked before rendering starts.

The summary shows, for the input and the output (before and after), the whole
file's correlation, its lowest short-term (400 ms) correlation, the side's share
of the energy and the level of the mono fold, broadband and per band; the peaks,
true peak and loudness (ITU-R BS.1770, EBU R128); and the verdict: "fail" when a
correlation is below the limit or a stretch is out of phase, with the reasons.

Exit status:
  0    success
  1    a file could not be read, analysed or written (unreadable or damaged
       input, bad state, a folder that is missing or cannot be written, an
       output holding non-finite samples); the other files go on
  2    a wrong command line: unknown option or parameter, a value that is not
       a number or a choice, an unknown file extension, an output naming an
       input, two outputs with the same name
  3    with --check: a verdict is "fail" (and no file failed with status 1)
  130  interrupted (Ctrl+C or SIGTERM); nothing unfinished is left behind

Examples:
  daredo-render mix.wav wide.wav --set w3=150 --set w4=170 --set stereoize=30
  daredo-render vocal.flac out.flac --set phase=Minimum --set w1=0 --save-state vocal.state
  daredo-render in.aiff out.aiff --state vocal.state --snapshot window.png
  daredo-render pad.wav pad-wide.wav --preset "wide pads and reverbs" --set out=-2
  daredo-render --analyze mixes/ --report mixes.json --plot-dir plots --check
  daredo-render --analyze mix.wav --preset "mono bass" --plot mix.png
  daredo-render mixes/ --output-dir wide/ --preset "gentle master widening" --jobs 2
)";
}
