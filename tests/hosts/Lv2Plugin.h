#pragma once

#include "HostedPlugin.h"
#include "UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A minimal LV2 host on lilv, enough to drive a plug-in whose parameters are patch:Parameters
// on its control atom port: URID mapping, options with the block length, bounded block length,
// patch:Set messages, and the latency output port.
class Lv2Plugin : public HostedPlugin
{
public:
    // Loads the bundle at `bundlePath` and instantiates the plug-in `uri` at 48 kHz.
    Lv2Plugin (const std::string& bundlePath, const std::string& uri);
    ~Lv2Plugin() override;

    bool loaded() const { return instance != nullptr; }
    std::string name() const;
    bool hasLatencyPort() const { return latencyPort != noPort; }
    std::vector<std::string> writableParameters() const;

    void setParameter (const std::string& id, float plainValue) override;
    // Through the port designated lv2:enabled, as LV2 hosts bypass.
    void setHostBypass (bool bypassed) override;
    int latency() override { return static_cast<int> (latencyValue); }
    void process (std::vector<float>& left, std::vector<float>& right) override;

    // Adds another bundle to the host's world, e.g. one of presets.
    void loadBundle (const std::string& bundlePath);
    // Restores, through lilv's preset API, the preset of the plug-in whose rdfs:label is `label`.
    bool loadFactoryPreset (const std::string& label) override;
    // The values the plug-in announced with patch:Set on its output, over the defaults it starts
    // with; a block of silence is run first, as the plug-in announces changes after a block.
    std::map<std::string, float> parameterValues() override;

private:
    static constexpr uint32_t noPort = UINT32_MAX;
    static constexpr size_t atomCapacity = 1 << 16;

    void connectPorts();
    void resetAtomPorts();
    void readAnnouncedValues();

    UridMap urids;
    std::string pluginUri;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    int32_t maxBlockLength = blockSize, minBlockLength = 1;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> features;

    std::vector<uint32_t> audioInputs, audioOutputs;
    uint32_t controlInPort = noPort, controlOutPort = noPort, latencyPort = noPort, enabledPort = noPort;
    std::vector<float> controlValues;
    float latencyValue = -1.0f;

    std::vector<uint64_t> atomIn, atomOut; // 64-bit words keep the sequences aligned
    std::vector<std::pair<LV2_URID, float>> pendingSets;
    std::map<std::string, float> announcedValues;
    std::vector<float> inL, inR, outL, outR;
};
