#pragma once

#include "SongHistory.h"
#include "dsp/MidSideBandStream.h"

#include <cstdint>

// One signal of a plug-in (its input or its output) measured into its history as it plays:
// the frames of one uninterrupted pass over the song run through one band split, so that a
// pass from the song's start measures what the renderer measures of a file. A block that does
// not follow the last one (a jump, a loop, a gap) ends the pass and starts another.
class HistoryFeed : private MidSideBandStream::Sink
{
public:
    explicit HistoryFeed (SongHistory& history);

    // Frames from `position` on the song's timeline; frames before the song's start are left out.
    void add (std::int64_t position, const float* left, const float* right, int numFrames, const BandSplit::Crossovers& crossovers,
              bool linearPhase);

    // Ends the pass under way: its bands still owed are measured. Frames that then follow it
    // go on in the same pass, through a split started afresh.
    void endPass();

    // Forgets the pass, for a history started again.
    void reset() noexcept;

    bool running() const noexcept { return inPass; }
    const BandSplit::Crossovers& effectiveCrossovers() const noexcept { return stream.effectiveCrossovers(); }

private:
    void start (std::int64_t position, const BandSplit::Crossovers& crossovers, bool linearPhase);
    void whole (const float* mid, const float* side, int count) override;
    void bands (const AlignedBandSplit::Frames& frames) override;
    // Runs through the steps `count` frames from `position` cover, one piece of the run for
    // each, and moves `position` on.
    template <typename AddToStep>
    void forEachStep (std::int64_t& position, int count, AddToStep&& addToStep);

    SongHistory& history;
    MidSideBandStream stream;
    std::uint32_t pass = 0;
    bool inPass = false;
    // The next frame expected on the timeline, and where the whole signal's and the bands'
    // sums have reached.
    std::int64_t next = -1, wholeAt = 0, bandsAt = 0;
};
