#include "ComplexFft.h"

#include "FftPlans.h"
#include "FftWisdom.h"

#include <algorithm>
#include <utility>

namespace
{
    fftwf_complex* asComplex (const float* p) noexcept
    {
        // The plans never write their input (out-of-place complex transforms keep it).
        return reinterpret_cast<fftwf_complex*> (const_cast<float*> (p));
    }
}

void ComplexFft::preparePlanner()
{
    // FFTW's planner is not thread-safe, and the host or another plug-in in the same process
    // may plan at the same moment as we do: only FFTW's own lock serialises all of them. It
    // has to be installed before the first plan, and only once; the measured plans are
    // handed to FFTW at the same moment.
    static const bool prepared = [] {
        fftwf_make_planner_thread_safe();
        fftwf_import_wisdom_from_string (FftWisdom::measuredPlans());
        return true;
    }();
    (void) prepared;
}

ComplexFft::Buffer ComplexFft::makeBuffer (size_t numFloats)
{
    Buffer buffer (fftwf_alloc_real (numFloats));
    std::fill (buffer.get(), buffer.get() + numFloats, 0.0f);
    return buffer;
}

ComplexFft::ComplexFft (int numPoints) : size (numPoints)
{
    const auto floats = 2 * static_cast<size_t> (size);
    const auto in = makeBuffer (floats), out = makeBuffer (floats);

    preparePlanner();
    measured = true;
    for (auto [plan, direction] : { std::pair { &forwardPlan, FFTW_FORWARD }, std::pair { &inversePlan, FFTW_BACKWARD } })
        *plan = FftPlans::measuredOrEstimated (
            [&, direction = direction] (unsigned flags) { return FftPlans::interleaved (size, in.get(), out.get(), direction, flags); },
            measured);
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
