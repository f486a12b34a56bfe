#pragma once

#include <juce_core/juce_core.h>

// The temporary files of writes still under way, across every thread of the program, so that a
// run cut short can remove them even while the code that made them is stuck (InterruptDeadline).
class PendingFiles
{
public:
    // A write in progress from construction to destruction: `temporary` is the file being
    // written, `target` the one it will replace.
    class Entry
    {
    public:
        Entry (const juce::File& temporary, const juce::File& target);
        ~Entry();

    private:
        juce::uint64 id;
        JUCE_DECLARE_NON_COPYABLE (Entry)
    };

    // Deletes every pending temporary file and writes one line to `fd` for each target that was
    // therefore not written; returns how many. For the way out: once called, it does nothing more.
    // Safe to call while the thread that owns an entry is stuck anywhere but inside this class.
    static int discardAll (int fd);
};
