#include "SongHistory.h"

#include "dsp/StepSums.h"

#include <algorithm>
#include <cmath>
#include <optional>

void SongHistory::reset (double sampleRate)
{
    rate = sampleRate;
    chunks.clear();
    recent = nullptr;
    overflowed = false;
}

std::int64_t SongHistory::stepStart (std::int64_t index) const noexcept { return StepSums::stepStart (index, rate); }

std::int64_t SongHistory::stepOf (std::int64_t frame) const noexcept
{
    // The estimate is off by one at most, where the step lengths are rounded.
    auto index = static_cast<std::int64_t> (std::floor (static_cast<double> (frame) * StepSums::stepsPerSecond / rate));
    while (index > 0 && stepStart (index) > frame)
        --index;
    while (stepStart (index + 1) <= frame)
        ++index;
    return index;
}

SongHistory::Step* SongHistory::stepFor (std::int64_t index, std::uint32_t pass)
{
    if (index < 0 || rate <= 0.0)
        return nullptr;
    const auto chunkIndex = index / stepsPerChunk;
    // Playback stays in one chunk for a minute: the last one found is looked at first.
    if (recent == nullptr || chunkIndex != recentIndex)
    {
        auto found = chunks.find (chunkIndex);
        if (found == chunks.end())
        {
            if (chunks.size() >= maxChunks)
            {
                overflowed = true;
                return nullptr;
            }
            found = chunks.emplace (chunkIndex, std::make_unique<Chunk>()).first;
        }
        recent = found->second.get();
        recentIndex = chunkIndex;
    }
    auto& step = (*recent)[static_cast<size_t> (index % stepsPerChunk)];
    if (step.pass != pass)
        step = { {}, {}, pass };
    return &step;
}

bool SongHistory::isWhole (std::int64_t index, const Step& step, int series) const noexcept
{
    return step.sums[static_cast<size_t> (series)].frames == stepStart (index + 1) - stepStart (index);
}

StereoAnalysis::Figures SongHistory::figures (const BandSplit::Crossovers& effectiveCrossovers, const StereoAnalysis::Settings& settings) const
{
    // Every step written, in song order.
    std::vector<std::pair<std::int64_t, const Step*>> written;
    for (const auto& [chunkIndex, chunk] : chunks)
        for (size_t i = 0; i < chunk->size(); ++i)
            if ((*chunk)[i].pass != 0 && (*chunk)[i].sums[0].frames > 0)
                written.emplace_back (chunkIndex * stepsPerChunk + static_cast<std::int64_t> (i), &(*chunk)[i]);

    StereoAnalysis::StepSeries series;
    std::array<float, 2> peak {};
    const auto first = written.empty() ? 0 : written.front().first;
    for (int s = 0; s < numSeries; ++s)
    {
        const auto si = static_cast<size_t> (s);
        // The windows run to the last whole step: a step still under way, or cut short by a
        // jump, is in the totals alone, as a file's last part shorter than a step is.
        std::optional<std::int64_t> lastWhole;
        for (const auto& [index, step] : written)
        {
            series.totals[si] += step->sums[si];
            if (isWhole (index, *step, s))
                lastWhole = index;
        }
        if (! lastWhole)
            continue;
        auto& steps = series.steps[si];
        steps.assign (static_cast<size_t> (*lastWhole - first + 1), {});
        for (const auto& [index, step] : written)
            if (index <= *lastWhole && isWhole (index, *step, s))
                steps[static_cast<size_t> (index - first)] = step->sums[si];
    }
    for (const auto& [index, step] : written)
        for (size_t c = 0; c < peak.size(); ++c)
            peak[c] = std::max (peak[c], step->peak[c]);

    auto result = StereoAnalysis::figuresOf (series, first, rate, effectiveCrossovers, settings);
    result.peak = peak;
    if (! written.empty())
        result.end = std::max (result.end, static_cast<double> (written.back().first + 1) * StereoAnalysis::stepSeconds);
    return result;
}
