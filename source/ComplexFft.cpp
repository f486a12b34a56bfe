#include "ComplexFft.h"

#include <algorithm>

namespace
{
    // FFTW's planner is not thread-safe, and the host or another plug-in in the same process
    // may plan at the same moment as we do: only FFTW's own lock serialises all of them. It
    // has to be installed before the first plan, and only once.
    void makePlannerThreadSafe()
    {
        static const bool installed = [] {
            fftwf_make_planner_thread_safe();
            return true;
        }();
        (void) installed;
    }

    fftwf_complex* asComplex (const float* p) noexcept
    {
        // The plans never write their input (out-of-place complex transforms keep it).
        return reinterpret_cast<fftwf_complex*> (const_cast<float*> (p));
    }
}

ComplexFft::Buffer ComplexFft::makeBuffer (size_t numFloats)
{
    Buffer buffer (fftwf_alloc_real (numFloats));
    std::fill (buffer.get(), buffer.get() + numFloats, 0.0f);
    return buffer;
}

ComplexFft::ComplexFft (int order) : size (1 << order)
{
    const auto floats = 2 * static_cast<size_t> (size);
    const auto in = makeBuffer (floats), out = makeBuffer (floats);

    makePlannerThreadSafe();
    forwardPlan = fftwf_plan_dft_1d (size, asComplex (in.get()), asComplex (out.get()), FFTW_FORWARD, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_1d (size, asComplex (in.get()), asComplex (out.get()), FFTW_BACKWARD, FFTW_ESTIMATE);
}

ComplexFft::~ComplexFft()
{
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
}

void ComplexFft::forward (const float* in, float* out) noexcept
{
    fftwf_execute_dft (forwardPlan, asComplex (in), asComplex (out));
}

void ComplexFft::inverse (const float* in, float* out) noexcept
{
    fftwf_execute_dft (inversePlan, asComplex (in), asComplex (out));
}
