/*
 * Takes the host's sample time or else its own running count, which advances only on that
 * fallback.
 */
#include "SongClock.h"

std::optional<std::int64_t> SongClock::place (juce::AudioPlayHead* head, int numSamples) noexcept
{
    if (head != nullptr)
        if (const auto position = head->getPosition())
            if (const auto time = position->getTimeInSamples())
            {
                if (! position->getIsPlaying())
                    return std::nullopt;
                return *time;
            }

    // Read before advancing: after a restart, two blocks of 512 give 0, then 512.
    const auto start = freeRunning;
    freeRunning += numSamples;
    return start;
}
