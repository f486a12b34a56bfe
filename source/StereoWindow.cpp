/*
 * Builds the plug-in's editor window by laying the live stereo display over a generated control
 * editor. The slot list sets out the controls and leaves placeholder cells where the display goes,
 * while the processor's atomics feed the correlation meter and the latency readout. The window
 * takes its size from the control editor and keeps it at the origin.
 */
#include "StereoWindow.h"

#include "ParameterIds.h"
#include "SignalColours.h"
#include "StereoProcessor.h"

namespace
{
    // Two rows of seven cells, less a 2-pixel margin all round, in the control editor.
    const juce::Rectangle<int> displayArea { 192, 50, 724, 250 };

    std::unique_ptr<qv::Editor> makeControlEditor (StereoProcessor& processor)
    {
        // The callbacks hold a reference to the processor and read its atomics when called, so the
        // processor must outlive this editor.
        auto editor = std::make_unique<qv::Editor> (
            processor, processor.apvts, StereoWindow::slots(), "Daredo", "Corr",
            [&processor] { return StereoWindow::meterValueFor (processor.correlation.load()); }, 1.0f,
            [&processor] { return StereoWindow::meterTextFor (processor.correlation.load()); });
        // A phase switch changes the latency on the audio thread.
        editor->setLatencySource ([&processor] { return processor.latency.load (std::memory_order_relaxed); });

        // The knobs that shape the side signal share the display's colour for processed side.
        const char* const violetKnobs[] = { ParameterIds::width[0], ParameterIds::width[1], ParameterIds::width[2],
                                            ParameterIds::width[3], ParameterIds::stereoize };
        for (const char* id : violetKnobs)
            for (auto* control : editor->controls)
                if (control->paramId == id && control->slider != nullptr)
                {
                    control->slider->setColour (juce::Slider::rotarySliderFillColourId, SignalColours::processed);
                    control->label.setColour (juce::Label::textColourId, SignalColours::processed);
                    control->slider->repaint();
                }

        return editor;
    }
}

juce::StringArray StereoWindow::slots()
{
    juce::StringArray list { "!bypass" };
    // Fourteen placeholders stand for the two rows of seven cells that displayArea covers; change
    // the two together.
    for (int cell = 0; cell < 14; ++cell)
        list.add ("_");
    list.addArray ({ "w1", "w2", "w3", "w4", "stereoize", "rotate", "out" });
    list.addArray ({ "mix1", "mix2", "mix3", "mix4", "phase", "mono" });
    return list;
}

float StereoWindow::meterValueFor (float correlation) noexcept
{
    // Maps -1..1 onto 0..1, so a correlation of 0.5 shows as 0.75; values outside are clamped.
    const float v = (correlation + 1.0f) * 0.5f;
    return v < 0.0f ? 0.0f : std::min (1.0f, v);
}

juce::String StereoWindow::meterTextFor (float correlation)
{
    return (correlation >= 0.0f ? "+" : "") + juce::String ((double) correlation, 2);
}

StereoWindow::StereoWindow (StereoProcessor& owner)
    : editor (makeControlEditor (owner)), display (owner)
{
    addAndMakeVisible (*editor);
    // The display is a child of the control editor, not of this window, so displayArea is in that
    // editor's coordinates.
    editor->addAndMakeVisible (display);
    display.setBounds (displayArea);
    setSize (editor->getWidth(), editor->getHeight());
}

StereoWindow::~StereoWindow() = default;

void StereoWindow::resized()
{
    editor->setBounds (0, 0, editor->getWidth(), editor->getHeight());
}
