// A fixed render through the signal chain, for instruction counts under callgrind (timings on
// this machine drift too much to compare steps): ten seconds of stereo noise at 48 kHz in the
// working setting, in either phase mode and at a chosen block size. Longer renders (for a
// sampling profiler) go round the same ten seconds again.
//   daredo-chain-render linear|minimum [blockSize] [seconds]
#include "StereoNoise.h"
#include "WorkingSetting.h"
#include "dsp/StereoImager.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main (int argc, char** argv)
{
    const bool linear = argc < 2 || std::strcmp (argv[1], "minimum") != 0;
    const int blockSize = argc > 2 ? std::atoi (argv[2]) : 512;
    const double seconds = argc > 3 ? std::atof (argv[3]) : 10.0;
    constexpr double rate = 48000.0;
    if (blockSize <= 0 || seconds <= 0.0)
    {
        std::fprintf (stderr, "usage: %s linear|minimum [blockSize] [seconds]\n", argv[0]);
        return 2;
    }
    // As a host's audio thread runs: denormals flushed.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    const auto settings = workingSettings (linear);

    StereoImager imager;
    imager.setSettings (settings);
    imager.prepare (rate, blockSize);

    const auto length = static_cast<size_t> (seconds * rate);
    StereoNoise noise (std::min (length, static_cast<size_t> (10.0 * rate)));
    std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));
    double sum = 0.0;
    for (size_t done = 0; done < length; done += static_cast<size_t> (blockSize))
    {
        const auto n = std::min (static_cast<size_t> (blockSize), length - done);
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = noise.left[(done + i) % noise.size()];
            right[i] = noise.right[(done + i) % noise.size()];
        }
        imager.setSettings (settings);
        imager.process (left.data(), right.data(), static_cast<int> (n));
        sum += static_cast<double> (left[0]) + static_cast<double> (right[n - 1]);
    }
    // The output printed, so that no stage can be optimised away, and as a check between builds.
    std::printf ("%s %d: checksum %.9g, side out %.6f %.6f %.6f %.6f\n", linear ? "linear" : "minimum", blockSize,
                 sum, static_cast<double> (imager.analysis().bandSideOut[0].load()),
                 static_cast<double> (imager.analysis().bandSideOut[1].load()),
                 static_cast<double> (imager.analysis().bandSideOut[2].load()),
                 static_cast<double> (imager.analysis().bandSideOut[3].load()));
    return 0;
}
