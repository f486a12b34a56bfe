#pragma once

#include "HostedPlugin.h"
#include "Lv2Instance.h"

#include <map>
#include <string>
#include <vector>

// The built plug-in in the shared lilv host, at the tests' rate and block size: its parameters
// are patch:Parameters on its control atom port, and what it announces there is read back.
class Lv2Plugin : public HostedPlugin
{
public:
    // Loads the bundle at `bundlePath` and instantiates the plug-in `uri` at 48 kHz.
    Lv2Plugin (const std::string& bundlePath, const std::string& uri);

    bool loaded() const { return host.loaded(); }
    std::string name() const;
    bool hasLatencyPort() const { return host.hasLatencyPort(); }
    std::vector<std::string> writableParameters() const;

    void setParameter (const std::string& id, float plainValue) override;
    // Through the port designated lv2:enabled, as LV2 hosts bypass.
    void setHostBypass (bool bypassed) override { host.setEnabled (! bypassed); }
    int latency() override { return static_cast<int> (host.latency()); }
    void process (std::vector<float>& left, std::vector<float>& right) override;

    // Adds another bundle to the host's world, e.g. one of presets.
    void loadBundle (const std::string& bundlePath);
    // Restores, through lilv's preset API, the preset of the plug-in whose rdfs:label is `label`.
    bool loadFactoryPreset (const std::string& label) override;
    // The values the plug-in announced with patch:Set on its output, over the defaults it starts
    // with; a block of silence is run first, as the plug-in announces changes after a block.
    std::map<std::string, float> parameterValues() override;

private:
    void readAnnouncedValues();

    std::string pluginUri;
    Lv2Instance host;
    std::map<std::string, float> announcedValues;
    std::vector<float> inL, inR, outL, outR;
};
