#include "HistoryFeed.h"

#include <algorithm>

HistoryFeed::HistoryFeed (SongHistory& historyToFill) : history (historyToFill) {}

void HistoryFeed::reset() noexcept
{
    inPass = false;
    pass = 0;
    next = -1;
}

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
    stream.setCrossovers (crossovers);

    // Cut at the steps, so that each step's peaks are its own.
    for (int done = 0; done < numFrames;)
    {
        const auto at = position + done;
        const auto index = history.stepOf (at);
        const int take = static_cast<int> (std::min<std::int64_t> (numFrames - done, history.stepStart (index + 1) - at));
        stream.add (left + done, right + done, take, *this);
        const auto peak = stream.takePeak();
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
    stream.finish (*this);
    inPass = false;
}

void HistoryFeed::whole (const float* mid, const float* side, int count) { addSums (wholeAt, 0, mid, side, 1, count); }

void HistoryFeed::bands (const AlignedBandSplit::Frames& frames)
{
    for (int b = 0; b < AlignedBandSplit::numBands; ++b)
    {
        auto at = bandsAt;
        addSums (at, b + 1, frames.mid + b, frames.side + b, AlignedBandSplit::numBands, frames.count);
    }
    bandsAt += frames.count;
}

void HistoryFeed::addSums (std::int64_t& position, int series, const float* mid, const float* side, std::size_t stride, int count)
{
    // Each step's sums added in sample order from its first sample, as the renderer's are.
    for (int done = 0; done < count;)
    {
        const auto index = history.stepOf (position);
        const int take = static_cast<int> (std::min<std::int64_t> (count - done, history.stepStart (index + 1) - position));
        if (auto* step = history.stepFor (index, pass))
            step->sums[static_cast<size_t> (series)].add (mid + stride * static_cast<size_t> (done), side + stride * static_cast<size_t> (done),
                                                          stride, static_cast<size_t> (take));
        position += take;
        done += take;
    }
}
