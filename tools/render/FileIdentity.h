#pragma once

#include <juce_core/juce_core.h>

// Whether two paths name the same file, however they are spelt: relative or absolute, through
// "..", symbolic links or hard links.
class FileIdentity
{
public:
    static bool same (const juce::File& a, const juce::File& b);
};
