#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string_view>

// Reads a stored state blob (magic, length, one-line XML, zero byte) into a parameter tree.
//
// The blob comes from project and preset files that people exchange, so it is untrusted:
// this is a small strict XML reader of its own, with bounded nesting and linear time, that
// never hands the bytes to the framework's XML parser. Anything malformed gives an invalid
// tree, and the caller keeps its current state. A "value" that is not a finite decimal
// number is left out, so the parameter falls back to its default.
class StateReader
{
public:
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr int maxDepth = 32;

    static juce::ValueTree read (const void* data, int sizeInBytes, const juce::Identifier& treeType);
    static juce::ValueTree parseXml (std::string_view text, const juce::Identifier& treeType);

    // A decimal number as text: optional sign, digits with an optional fraction, optional exponent.
    static bool parseFiniteDecimal (std::string_view text, double& result);
};
