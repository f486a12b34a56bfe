/*
 * Measures blocks of stereo frames into the steps of a history. add() decides whether a block goes
 * on with the pass under way, cuts it at the step boundaries and feeds the stream, which calls
 * back whole() and bands() with mid and side frames for the steps' sums. Peaks are stored by add()
 * itself, but the sums keep positions of their own, since bands can still be owed when the frames
 * have gone in; endPass() collects those.
 */
#include "HistoryFeed.h"

#include <algorithm>

// Only a reference is kept, so the history must outlive the feed.
HistoryFeed::HistoryFeed (SongHistory& historyToFill) : history (historyToFill) {}

void HistoryFeed::reset() noexcept
{
    // The stream is not finished here, so nothing more is written to the history. A pass of 0
    // makes the next start() ask for a new one at any position.
    inPass = false;
    pass = 0;
    next = -1;
}

// Called with no pass under way. A change of phase mode in the middle of the song comes through
// here too, and keeps its pass number because the position still equals `next`.
void HistoryFeed::start (std::int64_t position, const BandSplit::Crossovers& crossovers, bool linearPhase)
{
    // Where the last pass ended, the song goes on in it; anywhere else it is played anew.
    if (pass == 0 || position != next)
        pass = history.newPass();
    stream.prepare (history.sampleRate(), crossovers, linearPhase);
    wholeAt = bandsAt = next = position;
    inPass = true;
}

void HistoryFeed::add (std::int64_t position, const float* left, const float* right, int numFrames, const BandSplit::Crossovers& crossovers,
                       bool linearPhase)
{
    if (position < 0)
    {
        // A block of 512 frames at -100 loses its first 100 and goes on at 0 with 412; one that
        // lies wholly before the start is left with none.
        const auto skip = static_cast<int> (std::min<std::int64_t> (numFrames, -position));
        left += skip;
        right += skip;
        numFrames -= skip;
        position += skip;
    }
    if (numFrames <= 0)
        return;

    if (inPass && (position != next || linearPhase != stream.linearPhase()))
        endPass();
    if (! inPass)
        start (position, crossovers, linearPhase);
    // Moved crossovers do not end the pass; the running split takes them over.
    stream.setCrossovers (crossovers);

    // Cut at the steps, so that each step's peaks are its own.
    for (int done = 0; done < numFrames;)
    {
        const auto at = position + done;
        const auto index = history.stepOf (at);
        const int take = static_cast<int> (std::min<std::int64_t> (numFrames - done, history.stepStart (index + 1) - at));
        stream.add (left + done, right + done, take, *this);
        const auto peak = stream.takePeak();
        // There may be no step to write to, and then the peaks of this piece are dropped. The
        // maximum is kept because several blocks can fall into one step.
        if (auto* step = history.stepFor (index, pass))
            for (size_t c = 0; c < peak.size(); ++c)
                step->peak[c] = std::max (step->peak[c], peak[c]);
        done += take;
    }
    next = position + numFrames;
}

void HistoryFeed::endPass()
{
    if (! inPass)
        return;
    // Has to come before another start(), as the bands it delivers are added at `bandsAt` under
    // the present pass number.
    stream.finish (*this);
    inPass = false;
}

// The whole signal goes to sums[0], and bands() fills sums[1] to sums[4].
void HistoryFeed::whole (const float* mid, const float* side, int count)
{
    forEachStep (wholeAt, count, [&] (SongHistory::Step& step, int done, int take) {
        step.sums[0].add (mid + done, side + done, 1, static_cast<size_t> (take));
    });
}

void HistoryFeed::bands (const AlignedBandSplit::Frames& frames)
{
    static_assert (AlignedBandSplit::numBands == MidSideSums::interleaved);
    constexpr auto stride = static_cast<std::size_t> (AlignedBandSplit::numBands);
    forEachStep (bandsAt, frames.count, [&] (SongHistory::Step& step, int done, int take) {
        // The bands lie interleaved, so an offset in frames is multiplied by the number of bands.
        const auto at = stride * static_cast<size_t> (done);
        MidSideSums::addInterleaved ({ &step.sums[1], &step.sums[2], &step.sums[3], &step.sums[4] }, frames.mid + at, frames.side + at,
                                     static_cast<size_t> (take));
    });
}

// `position` is the caller's `wholeAt` or `bandsAt`. It moves on even where no step is to be had,
// so that later frames still land in their own steps.
template <typename AddToStep>
void HistoryFeed::forEachStep (std::int64_t& position, int count, AddToStep&& addToStep)
{
    // Each step's sums added in sample order from its first sample, as the renderer's are.
    auto index = history.stepOf (position);
    for (int done = 0; done < count; ++index)
    {
        const int take = static_cast<int> (std::min<std::int64_t> (count - done, history.stepStart (index + 1) - position));
        if (auto* step = history.stepFor (index, pass))
            addToStep (*step, done, take);
        position += take;
        done += take;
    }
}
