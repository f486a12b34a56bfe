#pragma once

#include "Lv2ParameterBridge.h"
#include "Lv2TimePosition.h"
#include "plugin/StereoProcessor.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

// One instance of the LV2 plug-in: the processor behind the ports the host connects. Each run
// reads the control ports (the host owns them), the transport and the host's bypass, processes
// the block and reports the latency. The state goes through the state extension as the same
// blob the other formats save.
class Lv2PluginInstance : private juce::Timer
{
public:
    // nullptr when the host lacks a feature the plug-in needs (URID mapping).
    static std::unique_ptr<Lv2PluginInstance> create (double sampleRate, const LV2_Feature* const* features);
    ~Lv2PluginInstance() override;

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    StereoProcessor& processor() { return *stereoProcessor; }
    Lv2ParameterBridge& parameters() { return bridge; }

private:
    Lv2PluginInstance (double sampleRate, int maxBlockLength, const LV2_URID_Map& map);
    void timerCallback() override;
    void process (const float* left, const float* right, float* outLeft, float* outRight, int frames) noexcept;

    // The framework first, then its message thread on Linux (shared by every instance in the
    // process, and handed to the host's window thread while a window is open), then the processor.
    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    std::unique_ptr<StereoProcessor> stereoProcessor;
    Lv2ParameterBridge bridge;
    Lv2TimePosition position;

    const double sampleRate;
    const int maxBlockLength;
    const LV2_URID_Map map;
    const LV2_URID stateKey, legacyStateKey, chunkType, stringType;

    std::array<const float*, 2> audioIn {};
    std::array<float*, 2> audioOut {};
    const LV2_Atom_Sequence* control = nullptr;
    float* latencyOut = nullptr;
    const float* enabledIn = nullptr;
    const float* freeWheelingIn = nullptr;

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer noMidi;
};
