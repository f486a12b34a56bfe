/*
 * Runs an instance on consecutive blocks of the noise, connecting the audio ports anew before each
 * run; timed and untimed callbacks advance the same position.
 */
#include "Lv2Player.h"

#include <chrono>

// The noise is kept by reference and must outlive the player.
Lv2Player::Lv2Player (std::unique_ptr<Lv2Instance> instance, int blockLength, const StereoNoise& noiseToPlay)
    : plugin (std::move (instance)), length (blockLength), noise (noiseToPlay),
      outLeft (static_cast<std::size_t> (blockLength)), outRight (static_cast<std::size_t> (blockLength))
{
}

void Lv2Player::connectNextBlock()
{
    plugin->connectAudio (noise.left.data() + position, noise.right.data() + position, outLeft.data(), outRight.data());
    // With 131072 samples and blocks of 512, the last block starts at 130560 and the next at 0.
    position = (position + static_cast<std::size_t> (length)) % noise.size();
}

void Lv2Player::play (std::size_t callbacks)
{
    for (std::size_t i = 0; i < callbacks; ++i)
    {
        connectNextBlock();
        plugin->run (static_cast<uint32_t> (length));
    }
}

double Lv2Player::timedCallback()
{
    // Connected before the clock starts, so that only run is timed.
    connectNextBlock();
    const auto start = std::chrono::steady_clock::now();
    plugin->run (static_cast<uint32_t> (length));
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro> (end - start).count();
}
