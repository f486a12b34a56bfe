#pragma once

#include "Lv2Instance.h"
#include "StereoNoise.h"

#include <cstddef>
#include <memory>
#include <vector>

// Plays a stretch of noise through one instance as a host's audio thread would, one callback
// of a fixed length after another, going round the noise when it runs out.
class Lv2Player
{
public:
    // The noise's length must be a whole number of blocks.
    Lv2Player (std::unique_ptr<Lv2Instance> instance, int blockLength, const StereoNoise& noise);

    void play (std::size_t callbacks);
    // One callback; returns how long the plug-in's run took in microseconds of wall time.
    double timedCallback();

    Lv2Instance& instance() { return *plugin; }
    int blockLength() const { return length; }

private:
    void connectNextBlock();

    std::unique_ptr<Lv2Instance> plugin;
    int length;
    const StereoNoise& noise;
    std::size_t position = 0;
    std::vector<float> outLeft, outRight;
};
