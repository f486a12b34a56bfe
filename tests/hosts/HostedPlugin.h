#pragma once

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
};

// Each host's test program provides its way of loading the plug-in.
std::unique_ptr<HostedPlugin> loadHostedPlugin();
