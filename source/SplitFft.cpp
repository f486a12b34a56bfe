#include "SplitFft.h"

#include "ComplexFft.h"
#include "FftPlans.h"

SplitFft::SplitFft (int numPoints)
{
    const auto block = ComplexFft::makeBuffer (4 * static_cast<size_t> (numPoints));
    ComplexFft::preparePlanner();
    plan = FftPlans::measuredOrEstimated ([&] (unsigned flags) { return FftPlans::split (numPoints, block.get(), flags); }, measured);
}

SplitFft::~SplitFft() { fftwf_destroy_plan (plan); }

void SplitFft::forward (const float* inReal, const float* inImaginary, float* outReal, float* outImaginary) noexcept
{
    // The plans never write their input (out-of-place transforms keep it).
    fftwf_execute_split_dft (plan, const_cast<float*> (inReal), const_cast<float*> (inImaginary), outReal, outImaginary);
}

void SplitFft::inverse (const float* inReal, const float* inImaginary, float* outReal, float* outImaginary) noexcept
{
    // The inverse is the forward transform with real and imaginary parts swapped on both sides.
    fftwf_execute_split_dft (plan, const_cast<float*> (inImaginary), const_cast<float*> (inReal), outImaginary, outReal);
}
