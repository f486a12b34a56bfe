#pragma once

#include <fftw3.h>

// The FFTW problems the plug-in plans, in one place for the plug-in and for the build-time
// tool that measures them (a measured plan is only found again for the very same problem):
// complex and out of place, either interleaved, in either direction, or as split real and
// imaginary arrays, forward only (the inverse runs the same plan with the real and imaginary
// arrays swapped).
namespace FftPlans
{
    inline fftwf_plan interleaved (int points, float* in, float* out, int direction, unsigned flags)
    {
        return fftwf_plan_dft_1d (points, reinterpret_cast<fftwf_complex*> (in), reinterpret_cast<fftwf_complex*> (out),
                                  direction, flags);
    }

    // FFTW tells split problems apart by the distances between their four arrays, so the plan
    // is always made on one block of 4 points floats: input real and imaginary, output real
    // and imaginary. It runs on any four arrays of the same alignment.
    inline fftwf_plan split (int points, float* block, unsigned flags)
    {
        fftwf_iodim dimension { points, 1, 1 };
        return fftwf_plan_guru_split_dft (1, &dimension, 0, nullptr, block, block + points, block + 2 * points, block + 3 * points, flags);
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
