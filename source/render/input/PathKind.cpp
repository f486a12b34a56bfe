/*
 * Sorts a path into a kind with one `stat` call and words the result for messages; `whyUnreadable`
 * looks the path up afresh each time.
 */
#include "PathKind.h"

#include <sys/stat.h>

PathKind::Kind PathKind::of (const juce::File& path)
{
    struct stat info
    {};
    // Any failure of `stat` counts as missing, so a link whose target is gone lands here, and so
    // does a path behind a folder that may not be searched.
    if (::stat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return missing;
    if (S_ISREG (info.st_mode))
        return regularFile;
    if (S_ISDIR (info.st_mode))
        return folder;
    if (S_ISFIFO (info.st_mode))
        return namedPipe;
    if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        return device;
    return otherKind;
}

juce::String PathKind::describe (Kind kind)
{
    switch (kind)
    {
        case missing:
            return "missing";
        case regularFile:
            return "a file";
        case folder:
            return "a folder";
        case namedPipe:
            return "a pipe";
        case device:
            return "a device";
        case otherKind:
            break;
    }
    return "not a regular file";
}

juce::String PathKind::whyUnreadable (const juce::String& what, const juce::File& path)
{
    const auto named = what + " " + path.getFullPathName().quoted();
    // For "input" and the folder /tmp/x the text reads: input "/tmp/x" is a folder, not a file.
    switch (const auto kind = of (path))
    {
        case regularFile:
            return {};
        case missing:
            return named + " does not exist";
        case namedPipe:
            return named + " cannot be read from a pipe; save it to a file first";
        case folder:
        case device:
            return named + " is " + describe (kind) + ", not a file";
        case otherKind:
            break;
    }
    return named + " is not a regular file";
}
