#pragma once

#include <juce_core/juce_core.h>

// What a path names, following symbolic links. Only regular files can be read to their end or
// replaced safely: opening a pipe waits for a writer, a device never ends, and a folder would
// be deleted and replaced by a file.
class PathKind
{
public:
    enum Kind
    {
        missing,
        regularFile,
        folder,
        namedPipe, // not "pipe": that name is the system call's
        device,
        otherKind
    };

    static Kind of (const juce::File& path);

    // "a folder", "a pipe", ...; for the messages that refuse such a path.
    static juce::String describe (Kind kind);

    // Why `path` cannot be read as a file, with `what` naming it ("input", "state file"); empty
    // when it is a regular file.
    static juce::String whyUnreadable (const juce::String& what, const juce::File& path);
};
