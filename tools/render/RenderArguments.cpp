/*
 * Walks the argument list once, from left to right, and stores what it finds in the object's
 * fields; the first error ends the walk. An option with a value is recognised by isFlag() and read
 * by takeValue(), which may consume the next argument and then moves the loop's index. Rules that
 * span several arguments are checked after the loop, once all have been seen. The help text is a
 * literal with its figures typed in, so a changed default or option has to be changed there too.
 */
#include "RenderArguments.h"

namespace
{
    // Accepts "--flag value" and "--flag=value".
    bool takeValue (const juce::StringArray& args, int& index, const juce::String& flag, juce::String& value, juce::String& error)
    {
        const auto& arg = args[index];
        if (arg.startsWith (flag + "="))
        {
            // Only the first equals sign separates flag and value, so "--set=w2=150" yields
            // "w2=150".
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        }
        else if (index + 1 < args.size())
        {
            // The next argument is taken whatever it looks like: "--state --quiet" makes "--quiet"
            // the file name. Advancing the caller's index keeps the loop from reading the value
            // again as an argument of its own.
            value = args[++index];
        }
        else
        {
            error = flag + " needs a value";
            return false;
        }

        // Catches "--flag=" with nothing after it, and an empty argument following the flag.
        if (value.isEmpty())
            error = flag + " needs a value";
        return error.isEmpty();
    }

    bool isFlag (const juce::String& arg, const char* flag)
    {
        // A bare prefix is not enough: "--states" must not pass for "--state", and so ends up as
        // an unknown option.
        return arg == flag || arg.startsWith (juce::String (flag) + "=");
    }
}

juce::String RenderArguments::parse (const juce::StringArray& args)
{
    // File names in the order they appear; options may stand before, between or after them. A lone
    // "-" lands here too, since only longer arguments that start with a dash count as options.
    juce::StringArray positional;
    juce::String error;

    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
    {
        const auto& arg = args[i];
        juce::String value;

        if (arg == "--help" || arg == "-h")
        {
            // Leaves before the checks after the loop, so that asking for help needs no file
            // names. Arguments further right are not looked at, but an error further left has
            // already ended the loop.
            helpRequested = true;
            return {};
        }
        if (arg == "--list-presets")
        {
            listPresetsRequested = true;
            return {};
        }
        if (arg == "--keep-latency")
            keepLatency = true;
        else if (arg == "--quiet" || arg == "-q")
            quiet = true;
        else if (isFlag (arg, "--set"))
        {
            if (takeValue (args, i, "--set", value, error))
            {
                // Only the ID must be there: "=150" is refused, while "w2=" passes this check and
                // is left to the code that knows the parameters. Repeated options add up in the
                // list, whereas a repeated --state or --block replaces the earlier value.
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
        else if (isFlag (arg, "--block"))
        {
            if (takeValue (args, i, "--block", value, error))
            {
                // At most six digits keep the number well inside an int. Text of any other shape
                // becomes 0, which the range check below refuses along with a typed 0: "-5" and
                // "1e3" both turn into 0, while "100000" is converted and found too large.
                const auto digits = value.containsOnly ("0123456789") && value.length() <= 6;
                blockSize = digits ? value.getIntValue() : 0;
                if (blockSize < 1 || blockSize > maxBlockSize)
                    error = "--block expects a whole number from 1 to " + juce::String (maxBlockSize) + ", got \"" + value + "\"";
            }
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            error = "unknown option " + arg + " (see --help)";
        else
            positional.add (arg);
    }

    if (error.isNotEmpty())
        return error;
    if (preset.isNotEmpty() && stateFile.isNotEmpty())
        return "--preset and --state each set every parameter; give only one of them";
    if (positional.size() < 2)
        return "expected INPUT and OUTPUT files (see --help)";
    if (positional.size() > 2)
        return "unexpected argument \"" + positional[2] + "\" (see --help)";

    input = positional[0];
    output = positional[1];
    return {};
}

juce::String RenderArguments::usage (const juce::String& parameterList)
{
    // A raw literal ends at the first closing parenthesis directly followed by a double quote, so
    // the help text must not contain that pair. It is split in two so that the parameter list
    // falls directly under its heading.
    return R"(Usage: daredo-render INPUT OUTPUT [options]

Processes an audio file through QV Daredo, the four-band stereo imager, offline.

  INPUT                 a WAV, AIFF or FLAC file, mono or stereo; a regular file
                        (not a pipe or a device), complete (a file shorter than
                        its header declares is refused)
  OUTPUT                the file to write; its extension (.wav, .aif/.aiff, .flac)
                        picks the format. OUTPUT may not name INPUT.

Options:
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
  --block N             block size handed to the processor (default 512)
  --keep-latency        write the raw output: the input followed by the
                        processor's latency in silence, nothing trimmed.
                        By default the output is aligned with the input and has
                        its length, like a host's offline bounce.
  --snapshot PNG        after rendering, save a picture of the plug-in window
  --quiet, -q           no progress bar and no summary
  --help, -h            show this text

Parameters (ID  name: range, default):
)" + parameterList
           + R"(
The output has the input's sample rate and two channels (a mono input is fed to
both channels). It is written as 32-bit float when the input is floating point
and the format allows it, otherwise as 24-bit. It is written to a temporary file
beside OUTPUT and renamed when complete, so a failed run leaves no partial file.
Every file to be written is checked before rendering starts.

Exit status:
  0    success
  1    rendering failed: unreadable input or state, a folder that is missing or
       cannot be written, an output holding non-finite samples (NaN, infinity)
  2    a wrong command line: unknown option or parameter, a value that is not
       a number or a choice, an unknown file extension, OUTPUT naming INPUT
  130  interrupted (Ctrl+C or SIGTERM); nothing unfinished is left behind

Examples:
  daredo-render mix.wav wide.wav --set w3=150 --set w4=170 --set stereoize=30
  daredo-render vocal.flac out.flac --set phase=Minimum --set w1=0 --save-state vocal.state
  daredo-render in.aiff out.aiff --state vocal.state --snapshot window.png
  daredo-render pad.wav pad-wide.wav --preset "wide pads and reverbs" --set out=-2
)";
}
