#pragma once

#include "HostedPlugin.h"
#include "Lv2Instance.h"

#include <map>
#include <string>
#include <utility>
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
    // The plug-in's state as a host saves it in a project, and restored from that text.
    std::string saveState();
    bool restoreState (const std::string& text);

    // The values the plug-in announced with patch:Set on its output since it was made: all a
    // host knows of them. A block of silence is run first, as the plug-in announces after a block.
    std::map<std::string, float> parameterValues() override;
    // The patch:Set messages of the last block, in order, by parameter ID.
    const std::vector<std::pair<std::string, float>>& lastAnnounced() const { return lastBlockAnnounced; }

private:
    void readAnnouncedValues();

    std::string pluginUri;
    Lv2Instance host;
    std::map<std::string, float> announcedValues;
    std::vector<std::pair<std::string, float>> lastBlockAnnounced;
    std::vector<float> inL, inR, outL, outR;
};
