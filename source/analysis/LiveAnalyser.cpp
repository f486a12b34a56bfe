#include "LiveAnalyser.h"

#include "AnalysisThread.h"

#include <algorithm>

namespace
{
    // A transport that has sent nothing for this long has stopped: the passes end there, so
    // that the bands of the last moments played are measured too.
    constexpr auto stoppedAfter = std::chrono::milliseconds (250);
    // How often a window's figures are measured again while the song plays.
    constexpr auto publishEvery = std::chrono::milliseconds (300);
}

LiveAnalyser::LiveAnalyser() : thread (AnalysisThread::shared()) { thread->add (*this); }

LiveAnalyser::~LiveAnalyser() { thread->remove (*this); }

StereoAnalysis::Settings LiveAnalyser::figureSettings() noexcept { return {}; }

std::shared_ptr<const LiveAnalyser::Figures> LiveAnalyser::latest() const
{
    const std::lock_guard<std::mutex> guard (publishing);
    return figures;
}

void LiveAnalyser::restart (double sampleRate)
{
    inputHistory.reset (sampleRate);
    outputHistory.reset (sampleRate);
    input.reset();
    output.reset();
    changed = true;
}

void LiveAnalyser::take (const LiveBlockRing::Block& block, const std::array<const float*, LiveBlockRing::numChannels>& channels)
{
    if (! (block.sampleRate > 0.0))
        return;
    if (block.generation != measuredGeneration)
    {
        // Made before the reset the history has had: not measured. Made after one it has not
        // had yet: the history is reset now.
        if (static_cast<std::int32_t> (block.generation - measuredGeneration) < 0)
            return;
        measuredGeneration = block.generation;
        restart (block.sampleRate);
    }
    if (block.sampleRate != inputHistory.sampleRate())
        restart (block.sampleRate);

    const auto end = songEnd.load();
    // Written so that an end far off never overflows.
    auto framesBefore = [end, &block] (std::int64_t position) {
        return position < end - block.frames ? block.frames : static_cast<int> (std::max<std::int64_t> (end - position, 0));
    };
    const auto outputPosition = block.position - block.latency;
    input.add (block.position, channels[0], channels[1], framesBefore (block.position), block.crossovers, block.linearPhase);
    output.add (outputPosition, channels[2], channels[3], framesBefore (outputPosition), block.crossovers, block.linearPhase);
    changed = true;
}

std::int64_t LiveAnalyser::drainRing()
{
    const auto now = generation();
    if (now != measuredGeneration)
    {
        measuredGeneration = now;
        restart (inputHistory.sampleRate());
    }
    std::int64_t frames = 0;
    blocks.read ([this, &frames] (const auto& block, const auto& channels) {
        take (block, channels);
        frames += block.frames;
    });
    if (frames > 0)
        lastBlock = Clock::now();
    return frames;
}

bool LiveAnalyser::analyse (Clock::time_point now)
{
    const std::lock_guard<std::mutex> guard (working);
    // Playback brings a few milliseconds a turn; a quarter of the ring is a render's pace.
    const bool found = drainRing() >= LiveBlockRing::capacity / 4;
    if ((input.running() || output.running()) && now - lastBlock > stoppedAfter)
    {
        input.endPass();
        output.endPass();
        changed = true;
    }
    if (changed && viewers.load() > 0 && now - lastPublished >= publishEvery)
    {
        publish();
        lastPublished = now;
    }
    return found;
}

void LiveAnalyser::flush()
{
    const std::lock_guard<std::mutex> guard (working);
    drainRing();
    input.endPass();
    output.endPass();
    publish();
}

void LiveAnalyser::publish()
{
    auto next = std::make_shared<Figures>();
    const auto settings = figureSettings();
    next->input = inputHistory.figures (input.effectiveCrossovers(), settings);
    next->output = outputHistory.figures (output.effectiveCrossovers(), settings);
    next->verdict = MonoVerdict::of (next->output);
    next->full = inputHistory.full() || outputHistory.full();
    {
        const std::lock_guard<std::mutex> guard (publishing);
        figures = std::move (next);
    }
    published.fetch_add (1, std::memory_order_acq_rel);
    changed = false;
}
