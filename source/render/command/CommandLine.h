#pragma once

#include <juce_core/juce_core.h>

// The program's arguments as text. Linux hands them over as bytes in the locale's encoding,
// which is UTF-8 on every current system; read as Latin-1, "Müller.wav" would name a file
// that does not exist.
class CommandLine
{
public:
    // The arguments after the program's name.
    static juce::StringArray arguments (int argc, const char* const* argv);
};
