#pragma once

#include "UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One instance of an LV2 plug-in driven through lilv as Linux hosts drive one: URID mapping,
// options with the sample rate and block lengths, bounded block length, control ports by
// symbol (the host owns them: it sets them, the plug-in reads them), an empty sequence on the
// control atom port, and every port connected, the outputs the host does not read to scratch
// buffers. Made in two steps, so that what the instance
// itself takes can be told apart from what the host takes to look the plug-in up.
class Lv2Instance
{
public:
    // Looks `uri` up in the bundle at `bundlePath`, or on the system's LV2 path when it is empty.
    Lv2Instance (const std::string& bundlePath, const std::string& uri, double sampleRate, int maxBlockLength);
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    bool found() const { return plugin != nullptr; }
    // Creates, connects and activates the instance; false when the plug-in refuses.
    bool instantiate();
    bool loaded() const { return instance != nullptr; }

    // Throws when the plug-in has no input control port of that symbol.
    void setControl (const std::string& symbol, float value) { controlValues[controlIndex (symbol)] = value; }
    float control (const std::string& symbol) const { return controlValues[controlIndex (symbol)]; }
    bool hasEnabledPort() const { return enabledPort != noPort; }
    // Through the port designated lv2:enabled, as LV2 hosts bypass.
    void setEnabled (bool enabled);

    // The first two audio inputs and outputs; any others read silence or write to scratch.
    void connectAudio (const float* left, const float* right, float* outLeft, float* outRight);
    // One host callback: the plug-in's run.
    void run (uint32_t frames);

    bool hasLatencyPort() const { return latencyPort != noPort; }
    float latency() const { return latencyValue; }
    // What the plug-in wrote on its control atom output in the last run; null when it has none.
    const LV2_Atom_Sequence* output() const;

    UridMap& urids() { return uridMap; }
    LilvWorld* world() const { return lilvWorld; }
    const LilvPlugin* lilvPlugin() const { return plugin; }
    LilvInstance* lilvInstance() const { return instance; }
    const LV2_Feature* const* features() const { return featureList.data(); }

private:
    static constexpr uint32_t noPort = UINT32_MAX;
    static constexpr size_t atomCapacity = 1 << 16;

    void findPorts();
    void connectPorts();
    void resetAtomPorts();
    uint32_t controlIndex (const std::string& symbol) const;

    UridMap uridMap;
    double rate;
    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    int32_t maxBlockLength, minBlockLength = 1;
    float sampleRateOption;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> featureList;

    std::vector<uint32_t> audioInputs, audioOutputs;
    uint32_t controlInPort = noPort, controlOutPort = noPort, latencyPort = noPort, enabledPort = noPort;
    std::vector<float> controlValues;
    std::map<std::string, uint32_t> controlInputs; // by symbol
    float latencyValue = -1.0f;

    std::vector<uint64_t> atomIn, atomOut; // 64-bit words keep the sequences aligned
    LV2_Atom_Forge forge {};
    LV2_URID chunkType = 0;
    std::vector<float> silence, scratch;
};
