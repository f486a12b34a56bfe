/*
 * Draws the live mono analysis over time, with a readout under the mouse, and saves it as a JSON
 * report. A timer polls the analyser's version and takes new figures when it changes; painting,
 * the readout and the report all work from that one held set, so they agree. While visible, the
 * view counts as a viewer of the analyser, and it must give that up exactly once, on hiding or on
 * destruction. The plot and the readout share one geometry, which holds only if both pass the same
 * size and area.
 */
#include "HistoryView.h"

#include "CorrelationPlot.h"
#include "analysis/AnalysisReport.h"
#include "analysis/AnalysisText.h"
#include "plugin/StereoProcessor.h"
#include "qv/Fonts.h"
#include "qv/Palette.h"

namespace
{
    constexpr int refreshMilliseconds = 100;
    // The header's right end, where the buttons are.
    constexpr float buttonsWidth = 146.0f;
    // The cast selects the 0 to 255 overload of withAlpha: 0x73 is 115 of 255, about 45% opaque.
    const juce::Colour dim = qv::kCream.withAlpha ((juce::uint8) 0x73);

    juce::String utf8 (const std::string& s) { return juce::String::fromUTF8 (s.c_str()); }

    // The result points into `figures`, so it must not outlive them; painting and the readout each
    // build a fresh one.
    CorrelationPlot::Input plotInput (const LiveAnalyser::Figures& figures)
    {
        return { "History", &figures.input, &figures.output, figures.verdict };
    }

    // A short-term value at a moment: the window whose centre is nearest.
    std::optional<double> valueAt (const StereoAnalysis::Figures& figures, int row, double seconds)
    {
        const auto& series = row == 0 ? figures.whole.shortTerm : figures.bands[static_cast<size_t> (row - 1)].shortTerm;
        // Window k is centred half a window plus k steps after the start. Were windows 3 s long
        // and 1 s apart from 0, 4.2 s would give (4.2 - 1.5) / 1 = 2.7, so window 3, centred on
        // 4.5 s.
        const auto k = std::llround ((seconds - figures.start - StereoAnalysis::windowSeconds / 2.0) / StereoAnalysis::stepSeconds);
        // Tested while still signed: a negative k cast to size_t would become a huge index.
        if (k < 0 || k >= static_cast<long long> (series.size()))
            return std::nullopt;
        return series[static_cast<size_t> (k)];
    }

    void styleButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, qv::kPanel);
        button.setColour (juce::TextButton::textColourOffId, qv::kCream);
    }
}

HistoryView::HistoryView (StereoProcessor& processorToShow) : processor (processorToShow)
{
    for (auto* button : { &resetButton, &saveButton })
    {
        styleButton (*button);
        addAndMakeVisible (*button);
    }
    resetButton.onClick = [this] { processor.liveAnalysis().reset(); };
    saveButton.onClick = [this] { chooseReportFile(); };
    startTimer (refreshMilliseconds);
}

HistoryView::~HistoryView()
{
    // Destruction does not go through visibilityChanged, so a view destroyed while showing gives
    // up its count here.
    if (counted)
        processor.liveAnalysis().removeViewer();
}

void HistoryView::visibilityChanged()
{
    // Figures are measured only while a window shows them.
    const bool showing = isVisible();
    // Adds and removals must pair up, so a call that leaves the visibility as last counted does
    // nothing.
    if (showing == counted)
        return;
    counted = showing;
    if (showing)
        processor.liveAnalysis().addViewer();
    else
        processor.liveAnalysis().removeViewer();
}

void HistoryView::resized()
{
    const auto right = getLocalBounds().getRight();
    saveButton.setBounds (right - 84, 0, 84, 18);
    // Ends 146 - 58 = 88 from the right edge, 4 short of the save button. paint() reserves the
    // same `buttonsWidth`, so the header stays clear of both.
    resetButton.setBounds (right - static_cast<int> (buttonsWidth), 0, 58, 18);
}

void HistoryView::timerCallback() { refresh(); }

void HistoryView::refresh()
{
    auto& live = processor.liveAnalysis();
    if (live.version() == shownVersion)
        return;
    // Noted before the figures are taken: should newer ones arrive in between, the next tick sees
    // another version and fetches again. The other way round, that update could be missed.
    shownVersion = live.version();
    figures = live.latest();
    saveButton.setEnabled (hasFigures());
    repaint();
}

void HistoryView::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (! hasFigures())
    {
        g.setColour (qv::kCream.withAlpha ((juce::uint8) 0xb3));
        g.setFont (qv::makeFont (12.5f, juce::Font::bold));
        g.drawText ("History", area.withHeight (18.0f).withTrimmedLeft (6.0f), juce::Justification::centredLeft);
        g.setColour (dim);
        g.setFont (qv::makeFont (12.0f));
        g.drawFittedText ("Nothing measured yet. Start the host's transport and play the song: its mono compatibility, band by band, "
                          "is drawn here over the song's time.",
                          area.reduced (60.0f, 0.0f).toNearestInt(), juce::Justification::centred, 2);
        return;
    }

    const auto input = plotInput (*figures);
    CorrelationPlot::paint (g, input, CorrelationPlot::Size::window, area, buttonsWidth);
    // Same input, size and area as the call above, or the mouse line and notice would miss the
    // drawn plots.
    const auto geo = CorrelationPlot::geometry (input, CorrelationPlot::Size::window, area);
    if (figures->full)
    {
        g.setColour (juce::Colour (0xffff6b6b));
        g.setFont (qv::makeFont (9.0f));
        g.drawText ("history full: later playback not kept", area.withTop (geo.axisTop).withTrimmedRight (4.0f), juce::Justification::centredRight);
    }

    // The moment under the mouse across every row, and its values beside it.
    if (mouse)
        if (const auto row = geo.rowAt (*mouse))
        {
            const float x = mouse->x;
            g.setColour (qv::kCream.withAlpha ((juce::uint8) 0x59));
            g.drawVerticalLine (juce::roundToInt (x), geo.plots.front().getY(), geo.plots.back().getBottom());
            const auto readout = readoutAt (*mouse);
            const auto f = qv::makeFont (9.5f);
            const float w = qv::textWidth (f, readout) + 10.0f;
            const auto& plot = geo.plots[static_cast<size_t> (*row)];
            // The box goes right of the mouse if it fits, else left. With the plot's right edge at
            // 500 and w = 150, x = 300 puts it at 306, while x = 400 would reach 558 and so puts
            // it at 244.
            const float left = x + w + 8.0f < plot.getRight() ? x + 6.0f : x - w - 6.0f;
            const juce::Rectangle<float> box { left, plot.getY(), w, 14.0f };
            g.setColour (qv::kBg.withAlpha (0.85f));
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (qv::kCream);
            g.setFont (f);
            g.drawText (readout, box, juce::Justification::centred);
        }
}

// `point` is in this component's coordinates. Empty without figures or outside every plot; input
// and output are looked up separately, so one can read "n/a" beside a figure for the other.
juce::String HistoryView::readoutAt (juce::Point<float> point) const
{
    if (! hasFigures())
        return {};
    const auto input = plotInput (*figures);
    const auto geo = CorrelationPlot::geometry (input, CorrelationPlot::Size::window, getLocalBounds().toFloat());
    const auto row = geo.rowAt (point);
    if (! row)
        return {};
    const double t = geo.timeAt (*row, point.x);
    auto value = [] (const std::optional<double>& v) { return v ? utf8 (AnalysisText::signedFigure (*v, 2)) : juce::String ("n/a"); };
    const auto name = *row == 0 ? juce::String ("Broadband") : utf8 (AnalysisText::bandName (*row - 1));
    return name + "  " + utf8 (AnalysisText::minutesSeconds (t)) + "  in " + value (valueAt (figures->input, *row, t)) + "  out "
           + value (valueAt (figures->output, *row, t));
}

void HistoryView::mouseMove (const juce::MouseEvent& e)
{
    // Only the position is kept; the text is worked out on painting, so it follows new figures
    // under a still mouse.
    mouse = e.position;
    repaint();
}

void HistoryView::mouseExit (const juce::MouseEvent&)
{
    mouse.reset();
    repaint();
}

juce::String HistoryView::inputName() const
{
    const auto track = processor.trackName();
    return track.isNotEmpty() ? track : juce::String ("live");
}

// The input's figures become the report's "before" and the output's its "after"; rate, length and
// crossovers are taken from the input's.
std::string HistoryView::reportOf (const LiveAnalyser::Figures& figures, const std::string& inputName)
{
    AnalysisReport::File file;
    file.input = inputName;
    file.sampleRate = figures.input.sampleRate;
    file.frames = figures.input.frames;
    file.crossovers = figures.input.crossovers;
    // Loudness and true peak are the renderer's alone: null here.
    file.before = { figures.input, {} };
    file.after = AnalysisReport::Measures { figures.output, {} };
    file.verdict = figures.verdict;
    return AnalysisReport::json ({ file });
}

// Returns an empty string on success, otherwise the message to show.
juce::String HistoryView::saveReport (const juce::File& file) const
{
    if (! hasFigures())
        return "nothing has been measured yet";
    const auto json = reportOf (*figures, inputName().toStdString());
    // Written beside the target first and moved over it only once complete, so a failed write
    // leaves an existing report as it was.
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithData (json.data(), json.size()) || ! temporary.overwriteTargetFileWithTemporary())
        return "could not write " + file.getFullPathName();
    return {};
}

void HistoryView::chooseReportFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Held in a member because launchAsync returns at once and the chooser must live until its
    // callback.
    chooser = std::make_unique<juce::FileChooser> ("Save the history as a report", folder.getChildFile (inputName() + "-history.json"), "*.json");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = juce::Component::SafePointer<HistoryView> (this)] (const juce::FileChooser& chosen) {
                              // The view may be gone by the time the dialog closes, and cancelling
                              // yields an empty File. The report holds the figures of this moment,
                              // not those at the click.
                              if (safe == nullptr || chosen.getResult() == juce::File())
                                  return;
                              if (const auto error = safe->saveReport (chosen.getResult()); error.isNotEmpty())
                                  juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save report", error);
                          });
}
