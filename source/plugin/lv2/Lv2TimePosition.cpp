/*
 * Turns the host's time:Position objects into the play head position the processor asks for. The
 * constructor maps the URIs to ids once, read then overwrites the fields an object carries, and
 * advance moves frame and beat on after each processed piece. Nothing here locks, so read, advance
 * and getPosition belong on the thread that runs the audio.
 */
#include "Lv2TimePosition.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>

Lv2TimePosition::Lv2TimePosition (const LV2_URID_Map& map)
{
    auto id = [&map] (const char* uri) { return map.map (map.handle, uri); };
    // The order must match the fields of Urids. They all have one type, so the compiler would not
    // notice a swap.
    urid = { id (LV2_ATOM__Object), id (LV2_ATOM__Blank), id (LV2_TIME__Position), id (LV2_TIME__frame),
             id (LV2_TIME__speed), id (LV2_TIME__beatsPerMinute), id (LV2_TIME__beat), id (LV2_TIME__bar),
             id (LV2_TIME__beatsPerBar), id (LV2_TIME__beatUnit), id (LV2_ATOM__Int), id (LV2_ATOM__Long),
             id (LV2_ATOM__Float), id (LV2_ATOM__Double) };
}

void Lv2TimePosition::read (const LV2_Atom_Sequence& sequence) noexcept
{
    LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
    {
        const auto type = event->body.type;
        // Blank is the older type for the same kind of object, and is accepted as well.
        if (type != urid.object && type != urid.blank)
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype == urid.position)
            readPosition (*object);
    }
}

// A key the object lacks leaves its atom pointer null, and the field then keeps what an earlier
// position gave it.
void Lv2TimePosition::readPosition (const LV2_Atom_Object& position) noexcept
{
    const LV2_Atom *frameAtom = nullptr, *speedAtom = nullptr, *bpmAtom = nullptr, *beatAtom = nullptr,
                   *barAtom = nullptr, *beatsPerBarAtom = nullptr, *beatUnitAtom = nullptr;
    lv2_atom_object_get (&position, urid.frame, &frameAtom, urid.speed, &speedAtom, urid.bpm, &bpmAtom, urid.beat,
                         &beatAtom, urid.bar, &barAtom, urid.beatsPerBar, &beatsPerBarAtom, urid.beatUnit,
                         &beatUnitAtom, 0);

    // Accepts whichever of the four number types the host chose for a property. An atom of another
    // type counts as absent.
    auto number = [this] (const LV2_Atom* atom) -> std::optional<double> {
        if (atom == nullptr)
            return std::nullopt;
        if (atom->type == urid.atomInt)
            return reinterpret_cast<const LV2_Atom_Int*> (atom)->body;
        if (atom->type == urid.atomLong)
            return static_cast<double> (reinterpret_cast<const LV2_Atom_Long*> (atom)->body);
        if (atom->type == urid.atomFloat)
            return reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
        if (atom->type == urid.atomDouble)
            return reinterpret_cast<const LV2_Atom_Double*> (atom)->body;
        return std::nullopt;
    };

    // A position without a frame still tells the speed and the tempo.
    if (const auto f = number (frameAtom))
    {
        frame = static_cast<int64_t> (*f);
        known = true;
    }
    if (const auto s = number (speedAtom))
        speed = *s;
    if (const auto b = number (bpmAtom))
        bpm = *b;
    if (const auto b = number (beatAtom))
        beat = *b;
    if (const auto b = number (barAtom))
        bar = static_cast<int64_t> (*b);
    if (const auto b = number (beatsPerBarAtom))
        beatsPerBar = *b;
    if (const auto b = number (beatUnitAtom))
        beatUnit = static_cast<int> (*b);
}

void Lv2TimePosition::advance (uint32_t frames) noexcept
{
    if (! known || speed == 0.0)
        return;
    // At 48000 Hz, speed 1 and 120 bpm, 24000 frames are half a second: the frame grows by 24000
    // and the beat by 24000 / 48000 * 120 / 60 = 1. A negative speed moves both back.
    const double moved = speed * frames;
    frame += static_cast<int64_t> (std::llround (moved));
    if (beat && bpm)
        *beat += moved / sampleRate * *bpm / 60.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Lv2TimePosition::getPosition() const
{
    // Without a frame from the host there is no position to count from, so the processor gets
    // none, even if speed or tempo are known.
    if (! known)
        return {};
    PositionInfo info;
    // Rolling backwards counts as playing too.
    info.setIsPlaying (speed != 0.0);
    info.setTimeInSamples (frame);
    info.setTimeInSeconds (static_cast<double> (frame) / sampleRate);
    // What the host has not told is left unset, so that the processor can tell it from a real
    // zero.
    if (bpm)
        info.setBpm (*bpm);
    if (beat)
        info.setPpqPosition (*beat);
    if (bar)
        info.setBarCount (*bar);
    // A time signature needs both halves; one alone is not passed on.
    if (beatsPerBar && beatUnit)
        info.setTimeSignature (TimeSignature { static_cast<int> (*beatsPerBar), *beatUnit });
    return info;
}
