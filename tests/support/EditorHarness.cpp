/*
 * Builds what the editor tests need around a real editor: a processor with sample parameters,
 * rendering to an image, pixel checks and simulated input. A test usually makes a processor,
 * passes its parameter state to makeEditor, acts through click or setPlain, then inspects a render
 * or the recorded events. The editor refers to its processor, so the processor must outlive it.
 */
#include "EditorHarness.h"

#include "BinaryData.h"
#include "qv/Palette.h"
#include "qv/ScaledEditor.h"

#include <gtest/gtest.h>

namespace editortest
{
    namespace
    {
        // The choice order matters: index 0 is "Off" for "on" but "On" for "mute", so tests can
        // cover switches of both polarities. "flag" covers a switch-like range held in a float
        // parameter.
        juce::AudioProcessorValueTreeState::ParameterLayout testLayout()
        {
            auto id = [] (const char* name) { return juce::ParameterID { name, 1 }; };
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<juce::AudioParameterFloat> (id ("gain"), "Gain", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
            layout.add (std::make_unique<juce::AudioParameterFloat> (id ("level"), "Level", juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f), 0.0f));
            layout.add (std::make_unique<juce::AudioParameterChoice> (id ("phase"), "Phase", juce::StringArray { "Linear", "Minimum" }, 0));
            layout.add (std::make_unique<juce::AudioParameterChoice> (id ("on"), "On", juce::StringArray { "Off", "On" }, 0));
            layout.add (std::make_unique<juce::AudioParameterChoice> (id ("mute"), "Mute", juce::StringArray { "On", "Off" }, 0));
            layout.add (std::make_unique<juce::AudioParameterChoice> (id ("tri"), "Tri", juce::StringArray { "Off", "Low", "High" }, 0));
            layout.add (std::make_unique<juce::AudioParameterChoice> (id ("abc"), "Abc", juce::StringArray { "A", "B", "C" }, 0));
            layout.add (std::make_unique<juce::AudioParameterFloat> (id ("flag"), "Flag", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
            return layout;
        }
    }

    TestProcessor::TestProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          apvts (*this, nullptr, "Test", testLayout())
    {
    }

    void EditorDeleter::operator() (qv::Editor* editor) const
    {
        // The processor has to be told while the editor still exists, so that it does not keep a
        // pointer to a deleted one.
        editor->processor.editorBeingDeleted (editor);
        delete editor;
    }

    EditorPtr makeEditor (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                          const juce::StringArray& slots, MeterFeed feed)
    {
        return EditorPtr (new qv::Editor (processor, state, slots, feed.title,
                                          juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize),
                                          feed.label, feed.source, 1.0f, feed.text));
    }

    juce::Image render (juce::Component& component)
    {
        // At scale 1 one image pixel is one component unit, so component coordinates can be used
        // directly to read pixels.
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        // Compares the largest single channel difference and ignores alpha. Differences of 2, 0
        // and 3 give 3, which fails the default tolerance of 2.
        const int d = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                                  std::abs (actual.getGreen() - expected.getGreen()),
                                  std::abs (actual.getBlue() - expected.getBlue()) });
        if (d <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
    }

    // Grows a box over each pixel that is not exactly the background colour. Pixels at (4, 5) and
    // (9, 7) give x 4, y 5, width 6, height 3; an area of pure background gives an empty
    // rectangle.
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Rectangle<int> ink;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! near (image.getPixelAt (x, y), qv::kBg, 0))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    }

    qv::Editor::Control& control (qv::Editor& editor, const juce::String& paramId)
    {
        for (auto* c : editor.controls)
            if (c->paramId == paramId)
                return *c;
        // The failure is recorded without stopping the test, and since a reference must be
        // returned, the first control stands in for the missing one.
        ADD_FAILURE() << "no control for " << paramId;
        return *editor.controls.getFirst();
    }

    // Calls the handlers directly, so no hit testing happens and the component need not be on
    // screen. The position is in the component's own coordinates. Press and release share one
    // place and time, with a click count of 1 and no drag.
    void click (juce::Component& component, juce::Point<float> at)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent down (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f,
                                     0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, at, time, 1, false);
        const juce::MouseEvent up (source, at, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                   &component, time, at, time, 1, false);
        component.mouseDown (down);
        component.mouseUp (up);
    }

    void setPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plain)
    {
        auto* parameter = state.getParameter (id);
        // The host interface takes values from 0 to 1, so the plain value is converted first: 6 on
        // the -12 to 12 "level" becomes 0.75. The id must exist, as the parameter is used
        // unchecked.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // The strings must match the format GestureLog::add writes, since tests compare them: index 3
    // gives "begin 3", "set 3", "end 3".
    std::vector<std::string> GestureLog::completeGesture (int index)
    {
        const auto i = std::to_string (index);
        return { "begin " + i, "set " + i, "end " + i };
    }

    int parameterIndex (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        return state.getParameter (id)->getParameterIndex();
    }

    // The temporary file's unique name serves as a folder name here. The folder member is declared
    // before location, so it is ready when location is derived from it.
    PrivateScaleFile::PrivateScaleFile() : location (folder.getFile().getChildFile ("window-size.txt"))
    {
        qv::setUiScaleFile (location);
    }

    PrivateScaleFile::~PrivateScaleFile()
    {
        // The private location is dropped before its folder is deleted, so the setting does not go
        // on pointing there.
        qv::setUiScaleFile ({});
        clear();
    }

    void PrivateScaleFile::clear() const { (void) location.getParentDirectory().deleteRecursively(); }
}
