#pragma once

#include <juce_core/juce_core.h>

// One decoder's view of an audio file: what the file says it holds, and its frames from the
// first to the last, in order. A source never jumps about in the file on the strength of what
// the file says (a seek table, a frame number): damaged data can send such a search on for
// ever, while reading in order always reaches the end.
class FrameSource
{
public:
    struct Layout
    {
        juce::String formatName;
        double sampleRate = 0.0;
        int numChannels = 0;
        int bitsPerSample = 0;
        bool floatingPoint = false;
        juce::int64 declaredFrames = 0; // as the header says
    };

    // Why reading stopped before the data ran out: damaged data, or a read the system refused.
    struct Failure
    {
        enum Kind
        {
            none,
            damaged,
            unreadable
        };

        Kind kind = none;
        juce::int64 frame = 0; // where in the stream it was found
        juce::String reason;
    };

    virtual ~FrameSource() = default;

    // Why this decoder cannot read the file it opened, once its channels and rate were found
    // usable; empty when it can.
    virtual juce::String whyUnreadable() const { return {}; }

    // The frames the file holds as far as can be told before reading it (its size, for plain
    // sample data), at most the declared number. Asked only once the file was found readable.
    virtual juce::int64 framesHeld() { return layout.declaredFrames; }

    // Decodes the next frames into channels [0, numChannels); returns how many. Fewer than asked
    // when the data ran out or reading failed, which `failure` then tells.
    virtual int read (float* const* channels, int numFrames) = 0;

    Layout layout;
    Failure failure;
};
