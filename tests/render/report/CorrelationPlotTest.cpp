/*
 * Builds 20 seconds of stereo noise whose correlation changes over time, analyses it before and
 * after a run through the imager, and draws both analyses into one picture. The picture goes
 * through a PNG file and is read back, and only its size is checked.
 */
#include "Signals.h"
#include "TestImager.h"
#include "display/CorrelationPlot.h"
#include "render/output/SafeFileWriter.h"

#include <gtest/gtest.h>

using namespace Signals;

// A processed file drawn and saved: the PNG reads back as the picture drawn. The picture
// itself is for the eye; DAREDO_PLOT_SAMPLE names a file to keep it in.
TEST (CorrelationPlot, SavesThePictureAsPng)
{
    constexpr double rate = 44100.0;
    const int length = 20 * static_cast<int> (rate);
    const auto common = noise (length, 1), own = noise (length, 2);
    Signal left (common), right (common);
    // The spread swings between 0 and 1: near 2.24 s it is 1 and right is the independent noise
    // alone, near 6.73 s it is 0 and right equals left.
    for (size_t i = 0; i < right.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const float spread = static_cast<float> (0.5 + 0.5 * std::sin (t * 0.7));
        right[i] = (1.0f - spread) * common[i] + spread * own[i];
        // Mostly inverted left, so the correlation turns strongly negative for 1.8 s.
        if (t > 12.3 && t < 14.1)
            right[i] = -common[i] + 0.2f * own[i];
        if (t > 16.0)
            left[i] = right[i] = 0.0f;
    }

    auto analyse = [&] (const Signal& l, const Signal& r) {
        StereoAnalysis analysis;
        analysis.prepare (rate, {});
        analysis.add (l.data(), r.data(), length);
        return analysis.finish();
    };
    const auto before = analyse (left, right);
    StereoImager::Settings wide;
    wide.width = { 0.0f, 100.0f, 160.0f, 180.0f };
    TestImager chain (rate, wide);
    auto out = chain.process (left, right);
    const auto latency = static_cast<size_t> (chain.imager.latencySamples());
    // Dropping the chain's delay lines the output up in time with the input. The zeros added below
    // restore the full length, which analyse reads whatever the size of the vectors.
    out.left.erase (out.left.begin(), out.left.begin() + static_cast<std::ptrdiff_t> (latency));
    out.right.erase (out.right.begin(), out.right.begin() + static_cast<std::ptrdiff_t> (latency));
    out.left.resize (left.size(), 0.0f);
    out.right.resize (left.size(), 0.0f);
    const auto after = analyse (out.left, out.right);

    // Holds pointers to both analyses, so they must outlive the drawing.
    const CorrelationPlot::Input input { "mix-wide.wav", &before, &after, MonoVerdict::of (after) };
    const auto kept = juce::SystemStats::getEnvironmentVariable ("DAREDO_PLOT_SAMPLE", {});
    const auto png = kept.isNotEmpty() ? juce::File (kept) : juce::File::createTempFile (".png");
    ASSERT_EQ (SafeFileWriter::writePng (CorrelationPlot::draw (input), png), "");
    const auto picture = juce::ImageFileFormat::loadFrom (png);
    EXPECT_EQ (picture.getWidth(), CorrelationPlot::width);
    EXPECT_GT (picture.getHeight(), 500);
    if (kept.isEmpty())
        png.deleteFile();
}
