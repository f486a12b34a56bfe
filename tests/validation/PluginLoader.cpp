/*
 * Creates the processor directly or through a hosting format, behind one function that returns the
 * common base class. The hosting formats are built on the first hosted load and shared by later
 * ones, while a direct load never touches them.
 */
#include "PluginLoader.h"

#include "plugin/StereoProcessor.h"

namespace
{
    // The formats are made once: the LV2 one loads a whole plug-in world when constructed.
    struct Formats
    {
        Formats()
        {
            // Fills the LV2 world before any load, since load identifies the plug-in by URI and
            // not by a file path.
            lv2.searchPathsForPlugins (juce::FileSearchPath (DAREDO_LV2_FOLDER), true, false);
        }

        juce::VST3PluginFormat vst3;
        juce::LV2PluginFormat lv2;
    };

    Formats& formats()
    {
        // Kept until the process ends: the hosted modules stay loaded for the whole run.
        static auto* instance = new Formats();
        return *instance;
    }
}

std::unique_ptr<juce::AudioProcessor> PluginLoader::load (PluginFormat format, double sampleRate, int blockSize)
{
    // The rate and block size are not used here, so the caller must still call prepareToPlay.
    if (format == PluginFormat::direct)
        return std::make_unique<StereoProcessor>();

    auto& f = formats();
    juce::AudioPluginFormat& pluginFormat = format == PluginFormat::vst3 ? static_cast<juce::AudioPluginFormat&> (f.vst3)
                                                                         : static_cast<juce::AudioPluginFormat&> (f.lv2);
    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat.findAllTypesForFile (found, format == PluginFormat::vst3 ? DAREDO_VST3_BUNDLE : DAREDO_LV2_URI);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    // A failed creation gives null, as an empty search does; the error text is dropped.
    return pluginFormat.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

const char* PluginLoader::name (PluginFormat format)
{
    // Indexed by the enum's value, so the order must follow PluginFormat.
    const char* names[] = { "Direct", "VST3", "LV2" };
    return names[static_cast<int> (format)];
}

const std::vector<PluginFormat>& PluginLoader::all()
{
    static const std::vector<PluginFormat> formatsUnderTest { PluginFormat::direct, PluginFormat::vst3, PluginFormat::lv2 };
    return formatsUnderTest;
}
