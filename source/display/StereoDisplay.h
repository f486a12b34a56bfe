#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "DisplayGeometry.h"

class StereoProcessor;

// The band panel of the plug-in window: a vectorscope with a correlation bar, and the four
// bands with their widths, side shares, solo and bypass buttons and crossover handles.
// Crossovers and widths are edited by dragging in it.
class StereoDisplay : public juce::Component,
                      public juce::Timer
{
public:
    explicit StereoDisplay (StereoProcessor& processorToShow);
    ~StereoDisplay() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    DisplayGeometry geometry() const;
    float scopeLevel() const noexcept { return scopePeak; }

    // How wide a band sounds: its width scaled by how much of the processed side is mixed in.
    static float effectiveWidth (float widthPercent, float mixPercent, bool bypassed) noexcept;
    static juce::String crossoverLabel (float frequency);
    static juce::String scaleLabel (int frequency);

private:
    float parameterValue (const char* id) const;
    void beginGesture (const char* id);
    void setParameter (const char* id, float plainValue);
    void endGesture (const char* id);

    void paintScope (juce::Graphics& g, const DisplayGeometry& geo);
    void paintCorrelation (juce::Graphics& g, const DisplayGeometry& geo) const;
    void paintFrequencyScale (juce::Graphics& g, const DisplayGeometry& geo) const;
    void paintBand (juce::Graphics& g, const DisplayGeometry& geo, int band) const;
    void paintHandles (juce::Graphics& g, const DisplayGeometry& geo) const;
    void paintLegend (juce::Graphics& g, const DisplayGeometry& geo) const;

    int dragCrossover = -1;
    int dragBand = -1;
    float dragStartWidth = 100.0f;
    StereoProcessor& processor;
    float scopePeak = 0.2f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoDisplay)
};
