#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Whether two paths name the same file, however they are spelt: relative or absolute, through
// "..", symbolic links or hard links.
class FileIdentity
{
public:
    static bool same (const juce::File& a, const juce::File& b);

    // Equal for two paths exactly when `same` holds, so that many files can be told apart by
    // sorting or hashing instead of comparing every pair.
    static std::string key (const juce::File& file);
};
