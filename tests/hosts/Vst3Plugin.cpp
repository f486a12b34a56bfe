/*
 * Hosts the bundle and translates between the tests' plain values and the normalised 0 to 1 values
 * of the hosted parameters. The constructor finds, creates and prepares the instance; when a step
 * fails it leaves the instance null with the reason in the error text. The other members that
 * touch the instance dereference it unchecked, so callers test instance() first. Parameters are
 * found by position through indexOf, which ties this code to the order of expectedParameters.
 */
#include "Vst3Plugin.h"

#include "ExpectedParameters.h"
#include "MessagePump.h"
#include "plugin/StereoProcessor.h"

#include <stdexcept>

Vst3Plugin::Vst3Plugin (const juce::String& bundlePath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    if (found.isEmpty())
    {
        error = "no plug-in found in " + bundlePath;
        return;
    }

    plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
        return;

    // Buses and the stereo layout are settled before prepareToPlay, because the plug-in sizes its
    // processing for the layout it has at that call.
    plugin->enableAllBuses();
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
}

int Vst3Plugin::indexOf (const std::string& id)
{
    for (size_t i = 0; i < expectedParameters.size(); ++i)
        if (id == expectedParameters[i].id)
            return static_cast<int> (i);
    return -1;
}

void Vst3Plugin::setParameter (const std::string& id, float plainValue)
{
    // An unknown ID gives index -1, for which JUCE's array returns null instead of reading out of
    // bounds, so the check below catches it.
    auto* parameter = plugin->getParameters()[indexOf (id)];
    if (parameter == nullptr)
        throw std::invalid_argument ("no parameter " + id);
    // Two-choice parameters are normalised by their index; the others read their own text.
    const auto normalised = parameter->getNumSteps() == 2 ? plainValue : parameter->getValueForText (juce::String (plainValue));
    parameter->setValueNotifyingHost (normalised);
}

void Vst3Plugin::setHostBypass (bool bypassed)
{
    auto* parameter = plugin->getBypassParameter();
    if (parameter == nullptr)
        throw std::logic_error ("the VST3 has no bypass parameter");
    parameter->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
}

int Vst3Plugin::latency()
{
    MessagePump::run (100);
    return plugin->getLatencySamples();
}

void Vst3Plugin::process (std::vector<float>& left, std::vector<float>& right)
{
    // Works in place, in parts of at most blockSize: at 512, a signal of 1200 samples runs as 512,
    // 512 and 176. The length comes from the left channel alone, so the right one must be at least
    // as long.
    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto frames = static_cast<int> (std::min<size_t> (blockSize, left.size() - start));
        // The last argument keeps the allocated memory when a shorter final part shrinks the
        // buffer; old contents need no keeping, as both channels are overwritten next.
        block.setSize (2, frames, false, false, true);
        block.copyFrom (0, 0, left.data() + start, frames);
        block.copyFrom (1, 0, right.data() + start, frames);
        plugin->processBlock (block, midi);
        std::copy_n (block.getReadPointer (0), frames, left.begin() + static_cast<std::ptrdiff_t> (start));
        std::copy_n (block.getReadPointer (1), frames, right.begin() + static_cast<std::ptrdiff_t> (start));
    }
}

bool Vst3Plugin::loadFactoryPreset (const std::string& name)
{
    juce::MemoryBlock data;
    const auto file = juce::File (DAREDO_VST3_PRESETS).getChildFile (juce::String (name) + ".vstpreset");
    // A file that can't be read returns false here, before the plug-in is asked anything.
    return file.loadFileAsData (data) && loadPresetFile (data);
}

bool Vst3Plugin::loadPresetFile (const juce::MemoryBlock& data)
{
    // The framework's hosting reads the file with the VST3 SDK's own preset reader.
    struct PresetLoader : juce::ExtensionsVisitor
    {
        explicit PresetLoader (const juce::MemoryBlock& fileData) : file (fileData) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }

        const juce::MemoryBlock& file;
        bool loaded = false;
    };
    PresetLoader loader (data);
    // The visitor is called back during this call, so the loader's reference to the data stays
    // valid; if no VST3 client is visited, the result stays false.
    plugin->getExtensions (loader);
    return loader.loaded;
}

std::map<std::string, float> Vst3Plugin::parameterValues()
{
    // A separate processor that lends only its parameter ranges; the values themselves come from
    // the hosted instance.
    const StereoProcessor ranges;
    std::map<std::string, float> values;
    for (const auto& expected : expectedParameters)
    {
        const auto* hosted = plugin->getParameters()[indexOf (expected.id)];
        values[expected.id] = ranges.apvts.getParameter (expected.id)->convertFrom0to1 (hosted->getValue());
    }
    return values;
}
