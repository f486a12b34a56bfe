// Measures FFTW plans for every transform the linear-phase split makes and writes them as a
// C++ source for the plug-in to hand to FFTW. Measuring takes seconds, which a plug-in cannot
// spend while a host loads it; done once here, every instance gets measured plans at once.
//
// Usage: daredo-fft-plans OUTPUT.cpp

#include "dsp/FftPlans.h"
#include "dsp/LinearPhaseSizes.h"

#include <fftw3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace
{
    using Buffer = std::unique_ptr<float, decltype (&fftwf_free)>;

    Buffer floats (int count) { return Buffer (fftwf_alloc_real (static_cast<size_t> (count)), &fftwf_free); }

    void measureInterleaved (int points)
    {
        const auto in = floats (2 * points), out = floats (2 * points);
        for (int direction : { FFTW_FORWARD, FFTW_BACKWARD })
            fftwf_destroy_plan (FftPlans::interleaved (points, in.get(), out.get(), direction, FFTW_MEASURE));
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: daredo-fft-plans OUTPUT.cpp\n");
        return 2;
    }

    for (int blockLength : LinearPhaseSizes::blockLengths)
    {
        measureInterleaved (LinearPhaseSizes::transformPoints (blockLength));
        measureInterleaved (LinearPhaseSizes::designPoints (blockLength));
    }

    std::string wisdom;
    fftwf_export_wisdom ([] (char c, void* text) { static_cast<std::string*> (text)->push_back (c); }, &wisdom);
    const std::string target = argv[1], partial = target + ".partial";
    {
        std::ofstream file (partial);
        file << "// Written by daredo-fft-plans at build time; do not edit.\n"
             << "#include \"FftWisdom.h\"\n\n"
             << "const char* FftWisdom::measuredPlans() noexcept\n{\n"
             << "    return R\"wisdom(" << wisdom << ")wisdom\";\n}\n";
        if (! file)
            return 1;
    }
    return std::rename (partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
