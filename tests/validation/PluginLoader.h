#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The processor as built into each format, and the processor itself for comparison.
enum class PluginFormat
{
    direct,
    vst3,
    lv2
};

// Loads the built plug-in bundles through the framework's own hosting classes, as a host would.
class PluginLoader
{
public:
    static std::unique_ptr<juce::AudioProcessor> load (PluginFormat format, double sampleRate, int blockSize);
    static const char* name (PluginFormat format);
    static const std::vector<PluginFormat>& all();
};
