/*
 * Cuts a stream of mid and side samples into steps of a tenth of a second and keeps the sums of
 * each. start() sets the rate and the first boundary, so it must come before any samples are
 * added. Adding then fills the step under way, which joins the finished ones when the position
 * reaches its end.
 */
#include "StepSums.h"

#include <algorithm>
#include <cmath>

std::int64_t StepSums::stepStart (std::int64_t step, double sampleRate) noexcept
{
    // Worked out from the step number, not by adding up a step length, so rounding cannot build
    // up: at 11025 Hz the steps start at 0, 1103, 2205 and 3308.
    return std::llround (static_cast<double> (step) * sampleRate / stepsPerSecond);
}

void StepSums::start (double sampleRate, std::int64_t expectedFrames)
{
    rate = sampleRate;
    complete.clear();
    if (expectedFrames > 0)
        complete.reserve (static_cast<std::size_t> (expectedFrames * stepsPerSecond / std::max<std::int64_t> (std::llround (sampleRate), 1) + 1));
    current = {};
    position = 0;
    // Comes last, as it reads the rate, the emptied list and the position set above.
    currentEnd = nextStepEnd();
}

void StepSums::add (const float* mid, const float* side, std::size_t stride, std::size_t count)
{
    while (count > 0)
    {
        const auto take = static_cast<std::size_t> (std::min<std::int64_t> (currentEnd - position, static_cast<std::int64_t> (count)));
        current.add (mid, side, stride, take);
        mid += stride * take;
        side += stride * take;
        count -= take;
        position += static_cast<std::int64_t> (take);
        if (position == currentEnd)
        {
            // Stored before the next end is worked out, because nextStepEnd() numbers the step by
            // the size of this list.
            complete.push_back (current);
            current = {};
            currentEnd = nextStepEnd();
        }
    }
}

void StepSums::addInterleaved (const std::array<StepSums*, MidSideSums::interleaved>& streams, const float* mid, const float* side,
                               std::size_t count)
{
    // The first stream's boundary sets the run length for all four, so they must have been started
    // at the same rate and fed equally.
    auto& first = *streams[0];
    std::array<MidSideSums*, MidSideSums::interleaved> current {};
    for (std::size_t s = 0; s < current.size(); ++s)
        current[s] = &streams[s]->current;
    while (count > 0)
    {
        const auto take = static_cast<std::size_t> (std::min<std::int64_t> (first.currentEnd - first.position, static_cast<std::int64_t> (count)));
        MidSideSums::addInterleaved (current, mid, side, take);
        mid += MidSideSums::interleaved * take;
        side += MidSideSums::interleaved * take;
        count -= take;
        for (auto* stream : streams)
        {
            stream->position += static_cast<std::int64_t> (take);
            if (stream->position == stream->currentEnd)
            {
                stream->complete.push_back (stream->current);
                stream->current = {};
                stream->currentEnd = stream->nextStepEnd();
            }
        }
    }
}

std::int64_t StepSums::nextStepEnd() const noexcept
{
    // A step holds a sample at least, even at a rate no audio file has.
    return std::max (stepStart (static_cast<std::int64_t> (complete.size()) + 1, rate), position + 1);
}

MidSideSums StepSums::total() const noexcept
{
    MidSideSums sum;
    for (const auto& step : complete)
        sum += step;
    sum += current;
    return sum;
}
