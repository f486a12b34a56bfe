/*
 * Holds the table of factory presets and two ways to work from it: a lookup by name and a URI form
 * of the name. The table is built once, on the first call, and handed out by reference, so
 * pointers from a lookup and references kept by callers stay good while the program runs. A preset
 * lists only what it changes, so code that applies it has to supply the defaults.
 */
#include "FactoryPresetTable.h"

#include <algorithm>
#include <cctype>

namespace
{
    // An index into the choices of the "phase" parameter, a float because every setting's value is
    // one. It has to follow the order of those choices.
    constexpr float minimumPhase = 1.0f;
}

const std::vector<FactoryPresetTable::Preset>& FactoryPresetTable::presets()
{
    // Crossovers are left at 120 Hz, 1 kHz and 6 kHz unless the job asks for other bands.
    static const std::vector<Preset> table {
        { "Neutral",
          "Every control at its default: the signal passes unchanged (delayed by the linear-phase latency). A clean start.",
          {} },
        { "Mono Bass",
          "Sums everything below 120 Hz to mono for a centred, punchy low end that survives vinyl cutting and club systems; the rest is untouched.",
          { { "w1", 0.0f } } },
        { "Gentle Master Widening",
          "A subtle lift of the top end for the mix bus: the lows tighten a little, the air band opens; no synthetic width.",
          { { "w1", 85.0f }, { "x1", 150.0f }, { "w3", 112.0f }, { "w4", 125.0f } } },
        { "Wide Pads and Reverbs",
          "Spreads pads, strings and reverb returns: high bands well widened plus synthetic width, the low band narrowed to keep the bottom solid.",
          { { "w1", 60.0f }, { "x1", 200.0f }, { "w2", 120.0f }, { "w3", 160.0f }, { "w4", 180.0f }, { "stereoize", 35.0f }, { "out", -1.0f } } },
        { "Narrow a Too-Wide Mix",
          "Pulls in a mix or stem whose sides are overdone (phasey keys, wide chorus): every band narrowed, the lows most.",
          { { "w1", 40.0f }, { "w2", 75.0f }, { "w3", 70.0f }, { "w4", 80.0f } } },
        { "Mono-Safe Widening",
          "Width for mono or narrow sources that stays mono-compatible: synthetic side from the mid above 180 Hz, the low band kept mono.",
          { { "w1", 0.0f }, { "x1", 150.0f }, { "w3", 120.0f }, { "w4", 130.0f }, { "stereoize", 40.0f } } },
        { "Vocal Focus",
          "Narrows the vocal range (180 Hz to 5 kHz) so a lead vocal or dialogue sits firmly in the centre; lows and air keep their width.",
          { { "x1", 180.0f }, { "x2", 1500.0f }, { "x3", 5000.0f }, { "w2", 55.0f }, { "w3", 65.0f } } },
        { "Live Low Latency",
          "Minimum-phase crossovers with no latency, for tracking and live mixing: mono-ish lows and a touch more width on top.",
          { { "phase", minimumPhase }, { "w1", 60.0f }, { "w3", 110.0f }, { "w4", 120.0f } } },
    };
    return table;
}

// Returns the first match in table order, so two names that differ only in letter case would hide
// the later preset.
const FactoryPresetTable::Preset* FactoryPresetTable::find (const std::string& name)
{
    const auto sameIgnoringCase = [&name] (const Preset& preset) {
        const std::string candidate (preset.name);
        // The lengths are compared first because std::equal walks the candidate's length and would
        // run past the end of a shorter name.
        return candidate.size() == name.size()
               && std::equal (candidate.begin(), candidate.end(), name.begin(), [] (char a, char b) {
                      return std::tolower (static_cast<unsigned char> (a)) == std::tolower (static_cast<unsigned char> (b));
                  });
    };
    // Taken by reference: the returned pointer would dangle if it pointed into a local copy.
    const auto& all = presets();
    const auto found = std::find_if (all.begin(), all.end(), sameIgnoringCase);
    return found != all.end() ? &*found : nullptr;
}

// A run of other characters gives one dash, and a leading run none: "Narrow a Too-Wide Mix"
// becomes "narrow-a-too-wide-mix". Preset URIs end in this text, so names that differ only in
// punctuation would share one.
std::string FactoryPresetTable::slug (const Preset& preset)
{
    std::string result;
    for (const char* c = preset.name; *c != 0; ++c)
    {
        const auto character = static_cast<unsigned char> (*c);
        if (std::isalnum (character))
            result += static_cast<char> (std::tolower (character));
        else if (! result.empty() && result.back() != '-')
            result += '-';
    }
    return result;
}
