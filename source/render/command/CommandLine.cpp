/*
 * Decodes each argument after the program's name as UTF-8, in order.
 */
#include "CommandLine.h"

juce::StringArray CommandLine::arguments (int argc, const char* const* argv)
{
    juce::StringArray result;
    for (int i = 1; i < argc; ++i)
        result.add (juce::String::fromUTF8 (argv[i]));
    return result;
}
