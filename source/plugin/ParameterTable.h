#pragma once

#include <array>
#include <cstddef>

// Every parameter, one row each, in the order hosts list them: the processor builds its
// parameter tree from these rows, and the LV2 description is written from the same rows, so
// that a host's controls and the plug-in never disagree on a range or a default.
namespace ParameterTable
{
    enum class Kind
    {
        continuous, // a value in a range, in steps of `step` (1 for whole numbers)
        toggle,     // Off or On
        choice      // one of `choices`, by index
    };

    struct Row
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, step, skew, defaultValue;
        const char* unit; // "%", "Hz", "dB", "deg" or ""
        std::array<const char*, 2> choices;

        // The value's lowest and highest in its own units (a choice by its index).
        float minimum() const noexcept { return kind == Kind::continuous ? start : 0.0f; }
        float maximum() const noexcept { return kind == Kind::continuous ? end : 1.0f; }
        bool wholeNumbers() const noexcept { return kind != Kind::continuous || step == 1.0f; }
    };

    inline constexpr std::size_t size = 21;
    const std::array<Row, size>& rows();
    // The row of that ID, or nullptr.
    const Row* find (const char* id);
}
