#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Pictures a processor's window as a host would show it: the editor the processor creates,
// drawn off screen after it has been refreshed for as many frames as a moment on screen gives
// it. Meters and the vectorscope's auto-scale move a step per frame, so a single paint shows
// them at their starting values, not at the audio the processor has seen.
class WindowSnapshot
{
public:
    // About one and a half seconds of the window's 33 ms refresh: the scope's scale is then
    // within a percent of its target.
    static constexpr int settleFrames = 45;

    // Opens the processor's window. Needs a message manager on this thread.
    explicit WindowSnapshot (juce::AudioProcessor& processorToShow);
    ~WindowSnapshot();

    // Null when the processor has no window.
    juce::AudioProcessorEditor* window() const { return editor.get(); }

    // Refreshes the window for `frames` frames, each a tick of every timer in it followed by a
    // paint, and returns the last frame's picture.
    juce::Image settle (int frames = settleFrames);

    // Opens the window, arranges it (a view chosen, say), settles it and writes it as a PNG.
    // Empty on success, else the reason.
    using Arrange = std::function<void (juce::AudioProcessorEditor&)>;
    static juce::String save (juce::AudioProcessor& processor, const juce::File& png, const Arrange& arrange = {});

private:
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (WindowSnapshot)
};
