#pragma once

#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The VST3 bundle loaded through the framework's own VST3 hosting, as a JUCE-based host does.
class Vst3Plugin : public HostedPlugin
{
public:
    explicit Vst3Plugin (const juce::String& bundlePath);

    juce::AudioPluginInstance* instance() { return plugin.get(); }
    const juce::String& loadError() const { return error; }

    void setParameter (const std::string& id, float plainValue) override;
    // Through the bypass parameter the wrapper adds, as VST3 hosts bypass.
    void setHostBypass (bool bypassed) override;
    // The host learns of latency changes through the message thread: this gives it a moment.
    int latency() override;
    void process (std::vector<float>& left, std::vector<float>& right) override;

    // Loads NAME.vstpreset from the folder the build wrote the presets to.
    bool loadFactoryPreset (const std::string& name) override;
    // Loads a preset file's bytes as a VST3 host does; false when the host refuses it.
    bool loadPresetFile (const juce::MemoryBlock& data);
    // The hosted parameters are normalised: the plug-in's own ranges give their plain values.
    std::map<std::string, float> parameterValues() override;

    // A parameter's index in the order hosts see, or -1.
    static int indexOf (const std::string& id);

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String error;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
};
