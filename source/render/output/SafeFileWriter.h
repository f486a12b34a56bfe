#pragma once

#include "render/output/PendingFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Lets a file be written in full before anyone sees it: the content goes to a temporary file
// in the target's folder (so the final rename stays on one file system) and replaces the
// target only on commit. Until then, and on every failure, the target is untouched and the
// temporary file is removed, even when the program is made to end while it is stuck
// (PendingFiles).
class SafeFileWriter
{
public:
    explicit SafeFileWriter (const juce::File& target);

    const juce::File& temporaryFile() const { return temporary.getFile(); }

    // Moves the finished temporary file over the target. Empty on success, else the reason.
    juce::String commit();

    // Writes the whole content through `writeContent` and commits it, for content that fits
    // one stream. Empty on success, else the reason.
    juce::String write (const std::function<bool (juce::OutputStream&)>& writeContent);

    // A picture as a PNG file, written the same way. Empty on success, else the reason.
    static juce::String writePng (const juce::Image& picture, const juce::File& target);

    // The message for a temporary file that could not be written, naming the real target.
    juce::String cannotWrite() const;

    // Why `target` cannot be written, as far as can be told before writing: its folder is
    // missing or not writable, or it names something other than a file. Empty when it looks fine.
    static juce::String problemWith (const juce::File& target);
    // The same, and a file made and removed in the target's folder, for the reasons no look
    // tells before writing.
    static juce::String tryWriting (const juce::File& target);

private:
    juce::File target;
    juce::TemporaryFile temporary;
    PendingFiles::Entry pending;
};
