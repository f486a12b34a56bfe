#pragma once

#include "HostedPlugin.h"
#include "Lv2Instance.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The built plug-in in the shared lilv host, at the tests' rate and block size: its parameters
// are control ports the host owns, stored in projects and presets as port values beside the
// plug-in's own state, as Linux hosts store them.
class Lv2Plugin : public HostedPlugin
{
public:
    // Loads the bundle at `bundlePath` and instantiates the plug-in `uri` at 48 kHz.
    Lv2Plugin (const std::string& bundlePath, const std::string& uri);

    bool loaded() const { return host.loaded(); }
    std::string name() const;
    bool hasLatencyPort() const { return host.hasLatencyPort(); }
    // The plug-in's control input ports, in index order, by symbol.
    std::vector<std::string> controlInputs() const;

    void setParameter (const std::string& id, float plainValue) override { host.setControl (id, plainValue); }
    // Through the port designated lv2:enabled, as LV2 hosts bypass.
    void setHostBypass (bool bypassed) override { host.setEnabled (! bypassed); }
    int latency() override { return static_cast<int> (host.latency()); }
    void process (std::vector<float>& left, std::vector<float>& right) override;

    // Adds another bundle to the host's world, e.g. one of presets.
    void loadBundle (const std::string& bundlePath);
    // Restores, through lilv's preset API, the preset of the plug-in whose rdfs:label is `label`.
    bool loadFactoryPreset (const std::string& label) override;
    // The plug-in's state as a host saves it in a project (with every control port's value when
    // `withPortValues`), and restored from that text.
    std::string saveState (bool withPortValues = true);
    bool restoreState (const std::string& text);

    // The values the host's controls hold, by parameter ID.
    std::map<std::string, float> parameterValues() override;

private:
    void restore (LilvState* state);

    std::string pluginUri;
    Lv2Instance host;
    std::vector<float> inL, inR, outL, outR;
};
