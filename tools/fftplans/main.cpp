// Measures FFTW plans for every transform the linear-phase split makes and writes them as a
// C++ source for the plug-in to hand to FFTW. Measuring takes seconds, which a plug-in cannot
// spend while a host loads it; done once here, every instance gets measured plans at once.
//
// Usage: daredo-fft-plans OUTPUT.cpp

#include "LinearPhaseSizes.h"

#include <fftw3.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
    void measure (int points)
    {
        auto* in = fftwf_alloc_complex (static_cast<size_t> (points));
        auto* out = fftwf_alloc_complex (static_cast<size_t> (points));
        // The same problems the plug-in plans: complex, out of place, either direction.
        for (int direction : { FFTW_FORWARD, FFTW_BACKWARD })
            fftwf_destroy_plan (fftwf_plan_dft_1d (points, in, out, direction, FFTW_MEASURE));
        fftwf_free (in);
        fftwf_free (out);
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
        for (int points : LinearPhaseSizes::transformSizes (blockLength))
            measure (points);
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
