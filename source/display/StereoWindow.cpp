/*
 * Builds the plug-in window by laying the band display and the history view over the empty cells
 * of a control editor, and switches between the two. The constructor makes the editor from the
 * slot list first, then adds both views as its children at the same bounds, with only the display
 * shown. From then on the history button calls showHistory, which shows one view and hides the
 * other.
 */
#include "StereoWindow.h"

#include "BinaryData.h"
#include "SignalColours.h"
#include "plugin/ParameterIds.h"
#include "plugin/StereoProcessor.h"
#include "qv/Palette.h"

namespace
{
    // Two rows of seven cells, less a 2-pixel margin all round, in the control editor.
    const juce::Rectangle<int> displayArea { 192, 50, 724, 250 };
    // The last cell of the fourth row, where a lone switch would sit.
    const juce::Rectangle<int> historyButtonArea { 820, 482, 92, 28 };

    // The lambdas hold the processor by reference and load its atomics whenever the editor asks,
    // so the processor must outlive the editor.
    std::unique_ptr<qv::Editor> makeControlEditor (StereoProcessor& processor)
    {
        auto editor = std::make_unique<qv::Editor> (
            processor, processor.apvts, StereoWindow::slots(), "Daredo",
            juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize), "Corr",
            [&processor] { return StereoWindow::meterValueFor (processor.correlation.load()); }, 1.0f,
            [&processor] { return StereoWindow::meterTextFor (processor.correlation.load()); });
        // A phase switch changes the latency on the audio thread.
        editor->setLatencySource ([&processor] { return processor.latency.load (std::memory_order_relaxed); });

        // The knobs that shape the side signal share the display's colour for processed side.
        for (const char* id : ParameterIds::width)
            editor->tintControl (id, SignalColours::processed);
        editor->tintControl (ParameterIds::stereoize, SignalColours::processed);

        return editor;
    }
}

juce::StringArray StereoWindow::slots()
{
    juce::StringArray list { juce::String ("!") + ParameterIds::bypass };
    for (int cell = 0; cell < 14; ++cell)
        list.add ("_");
    // With four widths, these and the next three ids fill the third row of seven; four mixes,
    // phase and mono then take six cells of the fourth, leaving its last for the history button.
    for (const char* id : ParameterIds::width)
        list.add (id);
    list.addArray ({ ParameterIds::stereoize, ParameterIds::rotate, ParameterIds::output });
    for (const char* id : ParameterIds::mix)
        list.add (id);
    list.addArray ({ ParameterIds::phase, ParameterIds::mono });
    return list;
}

float StereoWindow::meterValueFor (float correlation) noexcept
{
    // Maps -1..1 onto the meter's 0..1: 0 lands on 0.5, -0.5 on 0.25. The clamp catches values
    // just outside.
    const float v = (correlation + 1.0f) * 0.5f;
    return v < 0.0f ? 0.0f : std::min (1.0f, v);
}

juce::String StereoWindow::meterTextFor (float correlation)
{
    // Only a plus is added, since a negative number brings its own minus: 0.5 reads "+0.50", -0.25
    // reads "-0.25".
    return (correlation >= 0.0f ? "+" : "") + juce::String ((double) correlation, 2);
}

StereoWindow::StereoWindow (StereoProcessor& owner)
    : editor (makeControlEditor (owner)), display (owner), history (owner)
{
    addAndMakeVisible (*editor);
    editor->addAndMakeVisible (display);
    display.setBounds (displayArea);
    editor->addChildComponent (history);
    history.setBounds (displayArea);

    historyButton.setClickingTogglesState (true);
    historyButton.setColour (juce::TextButton::buttonColourId, qv::kPanel);
    historyButton.setColour (juce::TextButton::buttonOnColourId, qv::kBlue);
    historyButton.setColour (juce::TextButton::textColourOffId, qv::kCream);
    historyButton.setColour (juce::TextButton::textColourOnId, qv::kCream);
    historyButton.onClick = [this] { showHistory (historyButton.getToggleState()); };
    editor->addAndMakeVisible (historyButton);
    historyButton.setBounds (historyButtonArea);
    setSize (editor->getWidth(), editor->getHeight());
}

void StereoWindow::showHistory (bool show)
{
    // Without a notification, as one would run onClick and so call this method again; a call from
    // elsewhere still brings the button into step.
    historyButton.setToggleState (show, juce::dontSendNotification);
    display.setVisible (! show);
    history.setVisible (show);
    if (show)
        history.refresh();
}

StereoWindow* StereoWindow::within (juce::Component& editor)
{
    if (auto* window = dynamic_cast<StereoWindow*> (&editor))
        return window;
    // Depth first, so a window nested at any level is found.
    for (auto* child : editor.getChildren())
        if (auto* window = within (*child))
            return window;
    return nullptr;
}

StereoWindow::~StereoWindow() = default;

void StereoWindow::resized()
{
    editor->setBounds (0, 0, editor->getWidth(), editor->getHeight());
}
