#pragma once

#include "FrameSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

// The one way the renderer reads an audio file (WAV, AIFF or FLAC, mono or stereo): from its
// first frame to its last, in order, a block at a time. Whatever is wrong with the file ends in
// a refusal, one line that names the file and, once reading has begun, the time where it was
// found: a file that is not audio, a layout that cannot be processed, damaged data, a read that
// fails, a file that holds less audio than its header declares. No block ever holds audio the
// file does not: a refusal comes instead.
//
// Each reader works on its own: several files may be read at once, one reader per thread.
class AudioInputReader
{
public:
    // Opens `file`; only a regular file is read (a pipe or a device would keep the reading
    // waiting for ever). See `refusal()`.
    explicit AudioInputReader (const juce::File& file);

    // Reads bytes held in memory, named `name` in the messages.
    AudioInputReader (const void* data, size_t size, const juce::String& name);

    ~AudioInputReader();

    // Empty while the file can be read; otherwise why it cannot, and nothing more is read.
    const juce::String& refusal() const { return reason; }

    double getSampleRate() const { return layout.sampleRate; }
    int getNumChannels() const { return layout.numChannels; }
    juce::int64 getLengthInFrames() const { return layout.declaredFrames; }
    bool usesFloatingPointData() const { return layout.floatingPoint; }
    juce::int64 getPosition() const { return position; }

    // Reads the next frames into channels [0, getNumChannels()) of `destination`, from
    // `startFrame`; returns how many: `numFrames` until the end of the file comes, then fewer, then
    // none. After a refusal it returns fewer than it could have, and none from then on.
    int read (juce::AudioBuffer<float>& destination, int startFrame, int numFrames);

    static constexpr int maxChannels = 2;

private:
    using StreamOpener = std::function<std::unique_ptr<juce::InputStream>()>;

    void open (const StreamOpener& openStream);
    std::unique_ptr<FrameSource> openSource (const StreamOpener& openStream);
    juce::int64 countFlacFrames (const StreamOpener& openStream);
    juce::String checkLayout() const;
    static juce::String tooManyChannels (int channels);
    void refuse (const juce::String& why);
    juce::String timeOf (juce::int64 frame) const;
    juce::String length (juce::int64 frames) const;

    juce::String name, reason;
    juce::MemoryBlock bytes;                   // what a reader of bytes in memory reads
    std::unique_ptr<juce::InputStream> stream; // the one the source reads, where it does not own it
    std::unique_ptr<FrameSource> source;
    FrameSource::Layout layout;
    juce::int64 position = 0;
};
