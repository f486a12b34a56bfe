#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>

// Where a block lies on the song's timeline, for the live analysis: the host's play position
// in samples while its transport rolls, nothing while it stands; from a host that gives no
// position, the time since the clock was last started again.
class SongClock
{
public:
    std::optional<std::int64_t> place (juce::AudioPlayHead* head, int numSamples) noexcept;

    void restart() noexcept { freeRunning = 0; }

private:
    std::int64_t freeRunning = 0;
};
