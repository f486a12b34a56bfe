#pragma once

#include <string>
#include <vector>

// Stereo 32-bit float WAV files, written and read without the framework, so that a host's test
// can hand audio to the renderer and compare what comes back.
struct FloatWav
{
    std::vector<float> left, right;
    double sampleRate = 48000.0;

    bool write (const std::string& path) const;
    // False for anything but a stereo 32-bit float file.
    bool read (const std::string& path);
};
