#pragma once

#include "dsp/MidSideSums.h"
#include "dsp/StereoAnalysis.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

// A signal's analysis sums on the song's timeline: for every tenth of a second of song time
// that was played, the whole signal's and each band's mid and side sums and the peaks, as the
// renderer keeps them for a file. Playing a passage again replaces its steps; a step written by
// one pass only in part (where playback jumped) counts in the totals but starts no window.
//
// The steps are set aside a minute at a time as playback reaches them, never on the audio
// thread, up to a limit of a little over three hours of song time; past that, further steps
// are not kept and the history says it is full.
class SongHistory
{
public:
    static constexpr int numSeries = StereoAnalysis::numSeries;
    static constexpr std::int64_t stepsPerChunk = 600;
    static constexpr std::size_t maxChunks = 190;
    static constexpr double capacitySeconds = static_cast<double> (maxChunks * stepsPerChunk) * StereoAnalysis::stepSeconds;

    struct Step
    {
        std::array<MidSideSums, numSeries> sums {};
        std::array<float, 2> peak {};
        std::uint32_t pass = 0; // 0: never written
    };

    // Forgets everything; steps are cut at this rate from now on.
    void reset (double sampleRate);
    double sampleRate() const noexcept { return rate; }

    // A new pass over the timeline: the steps it writes replace what other passes left there.
    std::uint32_t newPass() noexcept { return ++passes; }

    // The step `index` for `pass`, emptied first when another pass wrote it; null before the
    // song's start, or where the history is full.
    Step* stepFor (std::int64_t index, std::uint32_t pass);

    // The step holding the song's frame `frame`, and where step `index` starts and ends.
    std::int64_t stepOf (std::int64_t frame) const noexcept;
    std::int64_t stepStart (std::int64_t index) const noexcept;

    bool empty() const noexcept { return chunks.empty(); }
    bool full() const noexcept { return overflowed; }

    // The figures of everything kept, from the first step played to the last.
    StereoAnalysis::Figures figures (const BandSplit::Crossovers& effectiveCrossovers, const StereoAnalysis::Settings& settings) const;

private:
    using Chunk = std::array<Step, stepsPerChunk>;
    bool isWhole (std::int64_t index, const Step& step, int series) const noexcept;

    double rate = 0.0;
    std::map<std::int64_t, std::unique_ptr<Chunk>> chunks;
    Chunk* recent = nullptr;
    std::int64_t recentIndex = 0;
    std::uint32_t passes = 0;
    bool overflowed = false;
};
