#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "HistoryView.h"
#include "StereoDisplay.h"
#include "qv/Editor.h"

class StereoProcessor;

// The plug-in's content: the control editor with the band display laid over its two empty
// grid rows. The display is owned here but lives as a child of the control editor.
// A plain component, because the scaled window transforms it: the framework keeps an
// editor's own transform for the host's scaling and asserts when anything else sets one.
class StereoWindow : public juce::Component
{
public:
    explicit StereoWindow (StereoProcessor& processor);
    ~StereoWindow() override;

    void resized() override;

    // The control editor's main meter shows the output correlation.
    static float meterValueFor (float correlation) noexcept;
    static juce::String meterTextFor (float correlation);

    // The history view in place of the band display, or the band display again.
    void showHistory (bool show);
    bool showingHistory() const noexcept { return history.isVisible(); }

    // The window inside a host's editor, if it is one of ours.
    static StereoWindow* within (juce::Component& editor);

    // The control editor's slot list: a power button, two rows of empty cells for the
    // display, then the knobs and switches.
    static juce::StringArray slots();

private:
    // Declared in this order so the display and the history, children of the editor, go first.
    std::unique_ptr<qv::Editor> editor;
    StereoDisplay display;
    HistoryView history;
    // In the grid's one free cell, beside the mono switch.
    juce::TextButton historyButton { "History" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoWindow)
};
