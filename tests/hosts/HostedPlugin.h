#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// One instance of the built plug-in, loaded by a real plug-in host at 48 kHz. The audio checks
// are written once against this and run through every host.
class HostedPlugin
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    virtual ~HostedPlugin() = default;

    // A value in the parameter's own units; a choice by its index.
    virtual void setParameter (const std::string& id, float plainValue) = 0;

    // Switches the plug-in off or on the way the host's own bypass does, from the next block.
    virtual void setHostBypass (bool bypassed) = 0;

    // The latency the plug-in reports to the host after the last processed block.
    virtual int latency() = 0;

    // Processes the two channels in place, block by block.
    virtual void process (std::vector<float>& left, std::vector<float>& right) = 0;

    // Loads the factory preset of that name from the files the build wrote for this format, as
    // the host's preset menu does; false when the host finds no such preset.
    virtual bool loadFactoryPreset (const std::string& name) = 0;

    // Every parameter's current value in its own units, as the host sees it, by ID.
    virtual std::map<std::string, float> parameterValues() = 0;
};

// Each host's test program provides its way of loading the plug-in.
std::unique_ptr<HostedPlugin> loadHostedPlugin();
