#pragma once

#include "qv/Editor.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

// Shared pieces for the control editor tests: a small processor whose parameters cover every control
// kind, editors that detach themselves from their processor, snapshots, and recorders for repaint
// regions and host gestures.
namespace editortest
{
    // Parameters: "gain" (0..100, default 50), "level" (-12..12 dB), "phase" (Linear/Minimum),
    // "on" (Off/On), "mute" (On/Off), "tri" (Off/Low/High), "abc" (A/B/C), "flag" (float 0..1).
    class TestProcessor : public juce::AudioProcessor
    {
    public:
        TestProcessor();

        const juce::String getName() const override { return "Test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState apvts;
    };

    struct EditorDeleter
    {
        void operator() (qv::Editor* editor) const;
    };
    using EditorPtr = std::unique_ptr<qv::Editor, EditorDeleter>;

    struct MeterFeed
    {
        std::function<float()> source = [] { return 0.0f; };
        std::function<juce::String()> text;
        juce::String label = "Meter";
        juce::String title = "Title";
    };

    EditorPtr makeEditor (juce::AudioProcessor&, juce::AudioProcessorValueTreeState&, const juce::StringArray& slots,
                          MeterFeed feed = {});

    juce::Image render (juce::Component&);

    // Whether two colours differ by at most `tolerance` in each of red, green and blue.
    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2);

    // Bounding box of the pixels in `area` that differ from the window's background.
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area);

    // Finds a grid control by its parameter id; fails the test when there is none.
    qv::Editor::Control& control (qv::Editor&, const juce::String& paramId);

    // Clicks a component the way the mouse would, through its own handlers.
    void click (juce::Component&, juce::Point<float> at = {});

    // Sets a parameter's plain value as the host would.
    void setPlain (juce::AudioProcessorValueTreeState&, const juce::String& id, float plain);

    // Collects the areas a component asks to have repainted.
    class RepaintRecorder : public juce::CachedComponentImage
    {
    public:
        std::vector<juce::Rectangle<int>> areas;

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            areas.push_back ({ -1, -1, -1, -1 });
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.push_back (area);
            return true;
        }
        void releaseResources() override {}
    };

    // Records the host-visible parameter traffic: "begin 3", "set 3", "end 3".
    class GestureLog : public juce::AudioProcessorListener
    {
    public:
        explicit GestureLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureLog() override { processor.removeListener (this); }

        std::vector<std::string> events;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("set", index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }

        // One begin, one set and one end, in that order, all for this parameter.
        static std::vector<std::string> completeGesture (int index);

    private:
        void add (const char* what, int index) { events.push_back (std::string (what) + " " + std::to_string (index)); }
        juce::AudioProcessor& processor;
    };

    int parameterIndex (juce::AudioProcessorValueTreeState&, const juce::String& id);

    // The window-scale file in a folder of its own while this lives, empty to begin with, so
    // that a test neither reads nor writes a user's own file and starts from none.
    class PrivateScaleFile
    {
    public:
        PrivateScaleFile();
        ~PrivateScaleFile();
        PrivateScaleFile (const PrivateScaleFile&) = delete;
        PrivateScaleFile& operator= (const PrivateScaleFile&) = delete;

        const juce::File& file() const noexcept { return location; }
        // Removes whatever stands in the file's folder, the folder too.
        void clear() const;

    private:
        juce::TemporaryFile folder;
        juce::File location;
    };
}
