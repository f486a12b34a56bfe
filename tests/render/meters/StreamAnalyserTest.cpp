#include "RenderTestSignals.h"
#include "Signals.h"
#include "render/meters/StreamAnalyser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <thread>

using namespace Signals;

namespace
{
    constexpr double rate = 48000.0;

    auto alone (const Signal& left, const Signal& right) { return RenderTestSignals::measureWhole (rate, left, right); }

    // Fed in blocks of random sizes, from a single frame to more than the ring's slots hold.
    AnalysisReport::Measures inBlocks (StreamAnalyser& analyser, const Signal& left, const Signal& right, bool ownThreads, int seed)
    {
        std::mt19937 random (static_cast<std::mt19937::result_type> (seed));
        std::uniform_int_distribution<int> size (1, 3 * SampleRing::slotSize);
        analyser.prepare (rate, {}, static_cast<std::int64_t> (left.size()), ownThreads);
        for (size_t at = 0; at < left.size();)
        {
            const auto n = std::min (static_cast<size_t> (size (random)), left.size() - at);
            analyser.add (left.data() + at, right.data() + at, static_cast<int> (n));
            at += n;
        }
        return analyser.finish();
    }
}

// The true peak measured channel by channel on threads of their own is the stereo meter's, to
// the bit, and so is everything else, however the signal comes in and whether or not threads
// are used; an analyser measures a second stream afresh. A block lost or repeated on its way
// through the ring would move the true peak or the loudness.
TEST (StreamAnalyser, GivesTheFiguresOfASingleThreadWhateverTheBlocks)
{
    const int length = static_cast<int> (7.3 * rate);
    auto left = noise (length, 1, 0.3f), right = noise (length, 2, 0.2f);
    left[static_cast<size_t> (length - 5)] = 0.95f; // the loudest moment near the end, in the last slot
    right[1000] = -0.9f;
    const auto expected = alone (left, right);
    ASSERT_TRUE (expected.loudness.truePeakDbtp.has_value());

    StreamAnalyser analyser;
    for (const bool ownThreads : { true, false, true })
    {
        SCOPED_TRACE (ownThreads ? "on threads of its own" : "on one thread");
        const auto measured = inBlocks (analyser, left, right, ownThreads, ownThreads ? 3 : 4);
        EXPECT_EQ (measured.loudness.truePeakDbtp, expected.loudness.truePeakDbtp);
        EXPECT_EQ (measured.loudness.loudnessLufs, expected.loudness.loudnessLufs);
        EXPECT_EQ (measured.loudness.monoLoudnessLufs, expected.loudness.monoLoudnessLufs);
        EXPECT_EQ (measured.stereo.whole.correlation, expected.stereo.whole.correlation);
        EXPECT_EQ (measured.stereo.bands[2].correlationMin, expected.stereo.bands[2].correlationMin);
        EXPECT_EQ (measured.stereo.peak, expected.stereo.peak);
    }

    // Silence has no true peak, threads or not.
    const Signal silence (static_cast<size_t> (rate), 0.0f);
    EXPECT_FALSE (inBlocks (analyser, silence, silence, true, 5).loudness.truePeakDbtp.has_value());
}

// An analysis left unfinished (a render stopped by Ctrl+C) ends its threads with it, even with
// the ring full and a reader that has not caught up.
TEST (StreamAnalyser, EndsUnfinishedWithoutWaiting)
{
    const auto signal = std::make_shared<const Signal> (noise (static_cast<int> (20 * rate), 6));
    // On a thread of its own, so that an analyser that never lets go fails the test instead of
    // hanging it.
    std::promise<void> ended;
    auto allEnded = ended.get_future();
    std::thread ([signal, ended = std::move (ended)]() mutable {
        for (int run = 0; run < 3; ++run)
        {
            StreamAnalyser analyser;
            analyser.prepare (rate, {}, 0, true);
            analyser.add (signal->data(), signal->data(), static_cast<int> (signal->size()) / (run + 1));
        }
        ended.set_value();
    }).detach();
    ASSERT_EQ (allEnded.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "an unfinished analysis kept its threads";
}
