#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <optional>

// The host's transport as an LV2 host tells it: time:Position objects on the control port,
// sent when the position changes by more than the passing of time. Between them the position
// moves on by itself while the transport rolls, so that the processor's play head reads the
// time of every block.
class Lv2TimePosition : public juce::AudioPlayHead
{
public:
    explicit Lv2TimePosition (const LV2_URID_Map& map);

    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    // The last time:Position of the sequence, if it holds one.
    void read (const LV2_Atom_Sequence& sequence) noexcept;
    // After a run of `frames`.
    void advance (uint32_t frames) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    void readPosition (const LV2_Atom_Object& position) noexcept;

    double sampleRate = 48000.0;
    bool known = false;
    double speed = 0.0;
    int64_t frame = 0;
    std::optional<double> bpm, beat;
    std::optional<int64_t> bar;
    std::optional<double> beatsPerBar;
    std::optional<int> beatUnit;

    struct Urids
    {
        LV2_URID object, blank, position, frame, speed, bpm, beat, bar, beatsPerBar, beatUnit;
        LV2_URID atomInt, atomLong, atomFloat, atomDouble;
    } urid;
};
