#pragma once

#include <fftw3.h>

// The FFTW problems the plug-in plans, in one place for the plug-in and for the build-time
// tool that measures them (a measured plan is only found again for the very same problem):
// complex, interleaved and out of place, in either direction.
namespace FftPlans
{
    inline fftwf_plan interleaved (int points, float* in, float* out, int direction, unsigned flags)
    {
        return fftwf_plan_dft_1d (points, reinterpret_cast<fftwf_complex*> (in), reinterpret_cast<fftwf_complex*> (out),
                                  direction, flags);
    }

    // A measured plan when FFTW already knows one for the problem, otherwise a quick estimate:
    // measuring here would stall whoever prepares the plug-in for seconds.
    template <typename MakePlan>
    fftwf_plan measuredOrEstimated (MakePlan makePlan, bool& measured)
    {
        if (auto* plan = makePlan (FFTW_MEASURE | FFTW_WISDOM_ONLY))
            return plan;
        measured = false;
        return makePlan (FFTW_ESTIMATE);
    }
}
