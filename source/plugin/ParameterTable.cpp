/*
 * Describes the parameters as one table of rows, each with its ID, name, kind, range, step, skew,
 * default, unit and labels, and finds a row by its ID. The continuous rows take their defaults
 * from a default-made StereoImager::Settings, so the table and the chain start from the same
 * values. find() searches the same table that rows() returns.
 */
#include "ParameterTable.h"

#include "ParameterIds.h"
#include "dsp/StereoImager.h"

#include <cstring>

namespace
{
    using ParameterTable::Kind;
    using ParameterTable::Row;

    constexpr std::array<const char*, 2> offOn { "Off", "On" };
    // Fills the label pair of continuous rows, so labels must not be read as text before the kind
    // is checked.
    constexpr std::array<const char*, 2> notAChoice { nullptr, nullptr };

    // The default is a literal 0, "Off", and does not follow StereoImager::Settings; a switch that
    // should start on there needs a change here too.
    Row toggle (const char* id, const char* name) { return { id, name, Kind::toggle, 0, 1, 1, 1, 0, "", offOn }; }
}

const std::array<Row, ParameterTable::size>& ParameterTable::rows()
{
    // A new instance starts with the controls of a default-made chain setting. Crossover skews
    // put the geometric mean of each range at mid-travel.
    static const StereoImager::Settings defaults;
    // Built on the first call and kept until the program ends, so references and row pointers stay
    // valid. For Cross 1 the geometric mean of 40 and 400 is about 126.5, which lies 0.24 of the
    // way up the range, and ln 0.5 / ln 0.24 gives the skew of about 0.486. Cross 2 spans the same
    // 1:10 ratio and shares it. Phase defaults to 0, "Linear", matching linearPhase = true in the
    // settings by hand.
    static const std::array<Row, size> table {
        toggle (ParameterIds::bypass, "Bypass"),
        Row { ParameterIds::width[0], "Low", Kind::continuous, 0, 200, 1, 1, defaults.width[0], "%", notAChoice },
        Row { ParameterIds::width[1], "Low Mid", Kind::continuous, 0, 200, 1, 1, defaults.width[1], "%", notAChoice },
        Row { ParameterIds::width[2], "High Mid", Kind::continuous, 0, 200, 1, 1, defaults.width[2], "%", notAChoice },
        Row { ParameterIds::width[3], "High", Kind::continuous, 0, 200, 1, 1, defaults.width[3], "%", notAChoice },
        Row { ParameterIds::crossover[0], "Cross 1", Kind::continuous, 40, 400, 1, 0.48605669f, defaults.crossover[0], "Hz", notAChoice },
        Row { ParameterIds::crossover[1], "Cross 2", Kind::continuous, 300, 3000, 1, 0.48605669f, defaults.crossover[1], "Hz", notAChoice },
        Row { ParameterIds::crossover[2], "Cross 3", Kind::continuous, 2000, 12000, 1, 0.55979037f, defaults.crossover[2], "Hz", notAChoice },
        Row { ParameterIds::stereoize, "Stereoize", Kind::continuous, 0, 100, 1, 1, defaults.stereoize, "%", notAChoice },
        Row { ParameterIds::rotate, "Rotate", Kind::continuous, -45, 45, 1, 1, defaults.rotate, "deg", notAChoice },
        Row { ParameterIds::mix[0], "Low Mix", Kind::continuous, 0, 100, 1, 1, defaults.mix[0], "%", notAChoice },
        Row { ParameterIds::mix[1], "Low Mid Mix", Kind::continuous, 0, 100, 1, 1, defaults.mix[1], "%", notAChoice },
        Row { ParameterIds::mix[2], "High Mid Mix", Kind::continuous, 0, 100, 1, 1, defaults.mix[2], "%", notAChoice },
        Row { ParameterIds::mix[3], "High Mix", Kind::continuous, 0, 100, 1, 1, defaults.mix[3], "%", notAChoice },
        toggle (ParameterIds::bandBypass[0], "Low Bypass"),
        toggle (ParameterIds::bandBypass[1], "Low Mid Bypass"),
        toggle (ParameterIds::bandBypass[2], "High Mid Bypass"),
        toggle (ParameterIds::bandBypass[3], "High Bypass"),
        Row { ParameterIds::output, "Output", Kind::continuous, -12, 12, 0.1f, 1, defaults.output, "dB", notAChoice },
        Row { ParameterIds::phase, "Phase", Kind::choice, 0, 1, 1, 1, 0, "", { "Linear", "Minimum" } },
        toggle (ParameterIds::mono, "Mono Check"),
    };
    return table;
}

// Compares the text, not the pointer, so an equal string from elsewhere matches too; id must not
// be null.
const Row* ParameterTable::find (const char* id)
{
    for (const auto& row : rows())
        if (std::strcmp (row.id, id) == 0)
            return &row;
    // An unknown ID gives null, which the caller has to check before using the row.
    return nullptr;
}
