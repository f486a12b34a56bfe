#pragma once

#include "HistoryFeed.h"
#include "LiveBlockRing.h"
#include "MonoVerdict.h"
#include "SongHistory.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

class AnalysisThread;

// A plug-in instance's live mono analysis: its input and its output measured over the song's
// timeline with the renderer's analysis, off the audio thread. The audio thread only copies
// each block into the ring; the thread every instance shares reads it, keeps the two histories
// and, while a window wants them, publishes their figures a few times a second.
class LiveAnalyser
{
public:
    LiveAnalyser();
    ~LiveAnalyser();

    // What a window shows, complete at the moment it was published.
    struct Figures
    {
        StereoAnalysis::Figures input, output;
        MonoVerdict verdict; // of the output
        bool full = false;   // playback past the history's room was not kept
        bool empty() const noexcept { return input.frames == 0 && output.frames == 0; }
    };

    // The audio thread's side.
    LiveBlockRing& ring() noexcept { return blocks; }
    // The history's reset count: a block made before a reset is not measured.
    std::uint32_t generation() const noexcept { return resets.load (std::memory_order_acquire); }

    // Where the song ends, when the caller knows it (an offline render of a file): what is
    // played past it (the silence that brings out the latency) is not measured.
    void setSongEnd (std::int64_t frame) noexcept { songEnd.store (frame); }

    // Any other thread: forget everything measured so far.
    void reset() noexcept { resets.fetch_add (1, std::memory_order_acq_rel); }

    // While a window counts itself in, the figures are kept up to date.
    void addViewer() noexcept { viewers.fetch_add (1); }
    void removeViewer() noexcept { viewers.fetch_sub (1); }

    // The figures last published, or null before any; `version` grows with each.
    std::shared_ptr<const Figures> latest() const;
    int version() const noexcept { return published.load (std::memory_order_acquire); }

    // On the calling thread, once the audio has stopped: measures everything the ring holds,
    // ends the passes and publishes the figures.
    void flush();

    // The shared thread's turn; true when it found the ring filling faster than playback
    // fills it (an offline render waiting for room).
    bool analyse (std::chrono::steady_clock::time_point now);

    // The settings the figures are measured with: the renderer's defaults.
    static StereoAnalysis::Settings figureSettings() noexcept;

private:
    using Clock = std::chrono::steady_clock;
    // The frames measured.
    std::int64_t drainRing();
    void take (const LiveBlockRing::Block& block, const std::array<const float*, LiveBlockRing::numChannels>& channels);
    void restart (double sampleRate);
    void publish();

    LiveBlockRing blocks;
    std::atomic<std::uint32_t> resets { 0 };
    std::atomic<int> viewers { 0 };
    std::atomic<std::int64_t> songEnd { std::numeric_limits<std::int64_t>::max() };

    // The analysis, under `working`: the shared thread's turn or a flush.
    std::mutex working;
    SongHistory inputHistory, outputHistory;
    HistoryFeed input { inputHistory }, output { outputHistory };
    std::uint32_t measuredGeneration = 0;
    bool changed = false;
    Clock::time_point lastBlock {}, lastPublished {};

    mutable std::mutex publishing;
    std::shared_ptr<const Figures> figures;
    std::atomic<int> published { 0 };

    // Last: the thread starts calling once everything above exists, and stops before it goes.
    std::shared_ptr<AnalysisThread> thread;
};
