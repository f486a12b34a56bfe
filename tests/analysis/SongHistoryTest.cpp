#include "FigureComparison.h"
#include "HistoryTestSignals.h"
#include "analysis/HistoryFeed.h"
#include "analysis/SongHistory.h"

#include <gtest/gtest.h>

using namespace HistoryTestSignals;

namespace
{
    constexpr double rate = 48000.0;
    const BandSplit::Crossovers crossovers { 120.0f, 1000.0f, 6000.0f };

    // A history and the feed that fills it, played as a host plays: blocks from a place on the
    // song's timeline.
    struct Played
    {
        SongHistory history;
        HistoryFeed feed { history };
        bool linearPhase = true;

        Played() { history.reset (rate); }

        void play (const Stereo& s, int from, int to, std::int64_t songPosition, int blockSize = 441)
        {
            for (int at = from; at < to; at += blockSize)
            {
                const int n = std::min (blockSize, to - at);
                feed.add (songPosition + (at - from), s.left.data() + at, s.right.data() + at, n, crossovers, linearPhase);
            }
        }

        StereoAnalysis::Figures figures()
        {
            feed.endPass();
            return history.figures (feed.effectiveCrossovers(), {});
        }
    };

    int frames (double seconds) { return static_cast<int> (seconds * rate); }
}

// One pass from the song's start, in host blocks of any size, measures what the renderer
// measures of the same signal as a file, bit for bit, in either phase mode.
TEST (SongHistory, OnePassFromTheStartMeasuresWhatTheRendererMeasures)
{
    const auto signal = invertedBetween (wideNoise (frames (6.37), 3), frames (2.0), frames (3.6));
    for (const bool linear : { true, false })
    {
        SCOPED_TRACE (linear ? "linear" : "minimum");
        Played played;
        played.linearPhase = linear;
        played.play (signal, 0, signal.size(), 0, linear ? 441 : 64);
        const auto live = played.figures();
        const auto file = analysed (signal, rate, linear);
        FigureComparison::expectSameFigures (live, file);
        ASSERT_FALSE (live.outOfPhase.empty());
        EXPECT_NEAR (live.outOfPhase.front().start, 2.0, 0.1);
    }
}

// Playing a passage again replaces its figures: the stretch out of phase that the first pass
// had there is gone, the one the second pass brought is there, and the rest of the first pass
// stands.
TEST (SongHistory, PlayingAPassageAgainReplacesIt)
{
    const auto first = invertedBetween (wideNoise (frames (10.0), 5), frames (2.0), frames (4.0));
    const auto second = invertedBetween (wideNoise (frames (10.0), 6), frames (6.0), frames (8.0));

    Played played;
    played.play (first, 0, first.size(), 0);
    // Back to 1.03 s (inside a step), on to 9 s.
    played.play (second, frames (1.03), frames (9.0), frames (1.03));
    const auto figures = played.figures();

    std::vector<double> starts;
    for (const auto& stretch : figures.outOfPhase)
        if (stretch.band == StereoAnalysis::broadband)
            starts.push_back (stretch.start);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_NEAR (starts[0], 6.0, 0.15);

    // The first pass's last second stands as it was measured.
    const auto alone = analysed (first, rate);
    const auto &kept = figures.whole.shortTerm, &original = alone.whole.shortTerm;
    ASSERT_EQ (kept.size(), original.size());
    EXPECT_EQ (kept[95], original[95]);
    // No window spans the place the second pass began in the middle of a step.
    EXPECT_FALSE (kept[8].has_value());
    EXPECT_TRUE (kept[11].has_value());
    // The step the second pass began in is its own from there: the first pass's 30 ms before
    // the jump's target are gone with it.
    EXPECT_EQ (figures.frames, first.size() - frames (0.03));
}

// A jump forward leaves a gap: no window and no stretch spans it, the time runs on to where
// playback went, and nothing between is counted.
TEST (SongHistory, AJumpLeavesAGapThatNoWindowSpans)
{
    const auto signal = invertedBetween (wideNoise (frames (6.0), 8), 0, frames (6.0));
    Played played;
    played.play (signal, 0, frames (3.0), 0);
    played.play (signal, frames (3.0), frames (6.0), frames (20.0));
    const auto figures = played.figures();

    EXPECT_DOUBLE_EQ (figures.start, 0.0);
    EXPECT_NEAR (figures.end, 23.0, 1e-9);
    EXPECT_EQ (figures.frames, signal.size());
    const auto& series = figures.whole.shortTerm;
    for (size_t k = 28; k < 200; ++k)
        EXPECT_FALSE (series[k].has_value()) << k;
    EXPECT_TRUE (series[10].has_value());
    EXPECT_TRUE (series[210].has_value());
    std::vector<std::pair<double, double>> stretches;
    for (const auto& stretch : figures.outOfPhase)
        if (stretch.band == StereoAnalysis::broadband)
            stretches.emplace_back (stretch.start, stretch.end);
    ASSERT_EQ (stretches.size(), 2u);
    EXPECT_NEAR (stretches[0].second, 3.0, 1e-9);
    EXPECT_NEAR (stretches[1].first, 20.0, 1e-9);
}

// A history that starts late in the song starts its figures there; one that has been played
// over more than its room says it is full and keeps what it had.
TEST (SongHistory, StartsWhereTheSongWasFirstPlayedAndSaysWhenFull)
{
    const auto signal = wideNoise (frames (1.0), 9);
    Played played;
    const auto late = static_cast<std::int64_t> (3600.0 * rate);
    played.play (signal, 0, signal.size(), late);
    auto figures = played.figures();
    EXPECT_NEAR (figures.start, 3600.0, 1e-9);
    EXPECT_NEAR (figures.end, 3601.0, 1e-9);
    EXPECT_FALSE (played.history.full());

    // A second of song in each of more minutes than the history has room for.
    for (std::size_t minute = 0; minute <= SongHistory::maxChunks; ++minute)
        played.play (signal, 0, frames (0.2), static_cast<std::int64_t> (static_cast<double> (minute) * 60.0 * rate + 1000.0));
    EXPECT_TRUE (played.history.full());
    EXPECT_GE (SongHistory::capacitySeconds, 3.0 * 3600.0);
    figures = played.figures();
    EXPECT_TRUE (figures.whole.correlation.has_value());
}
