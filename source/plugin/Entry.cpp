#include "StereoProcessor.h"

// The plug-in entry every format wrapper calls to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new StereoProcessor();
}
