#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "analysis/LiveAnalyser.h"

#include <memory>
#include <optional>
#include <string>

class StereoProcessor;

// The window's view of the whole song's mono compatibility: the live history of the plug-in's
// input and output drawn as the renderer draws a file's plot, with each band's figures, the
// verdict and its first reason, the time and values under the mouse, and buttons to start the
// history again and to save it as the renderer's report.
class HistoryView : public juce::Component,
                    private juce::Timer
{
public:
    explicit HistoryView (StereoProcessor& processorToShow);
    ~HistoryView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void visibilityChanged() override;

    // Takes the figures last published, as the view's timer does.
    void refresh();
    bool hasFigures() const noexcept { return figures != nullptr && ! figures->empty(); }

    // The time and the values under a point of the view, or nothing where no plot is.
    juce::String readoutAt (juce::Point<float> point) const;

    // The history as the renderer's JSON report (schema 1), its input named after the host's
    // track, or "live". Empty on success, else the reason.
    juce::String saveReport (const juce::File& file) const;
    static std::string reportOf (const LiveAnalyser::Figures& figures, const std::string& inputName);

    juce::TextButton resetButton { "Reset" }, saveButton { juce::String::fromUTF8 ("Save report\xe2\x80\xa6") };

private:
    void timerCallback() override;
    void chooseReportFile();
    juce::String inputName() const;

    StereoProcessor& processor;
    std::shared_ptr<const LiveAnalyser::Figures> figures;
    int shownVersion = -1;
    bool counted = false;
    std::optional<juce::Point<float>> mouse;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryView)
};
