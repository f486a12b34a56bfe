/*
 * Wraps a pair of FFTW real transforms that work between two buffers of their own, time and bins.
 * The constructor allocates both and plans on them; each transform copies the caller's array in,
 * executes the matching plan and copies the result back.
 */
#include "RealFft.h"

#include <mutex>

namespace
{
    // FFTW's planner is not thread-safe, and two instances may be prepared at once.
    std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }
}

RealFft::RealFft (int order) : size (1 << order)
{
    const std::lock_guard<std::mutex> planning (plannerLock());
    time = fftwf_alloc_real (static_cast<size_t> (size));
    // The bins from 0 to size / 2 inclusive carry all the information of a real signal, so 1024
    // samples need 513.
    bins = fftwf_alloc_complex (static_cast<size_t> (size / 2 + 1));
    forward = fftwf_plan_dft_r2c_1d (size, time, bins, FFTW_ESTIMATE);
    inverse = fftwf_plan_dft_c2r_1d (size, bins, time, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    // Destroying a plan touches the planner's shared state too; only executing one needs no lock.
    const std::lock_guard<std::mutex> planning (plannerLock());
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (time);
    fftwf_free (bins);
}

void RealFft::performRealOnlyForwardTransform (float* data) noexcept
{
    for (int i = 0; i < size; ++i)
        time[i] = data[i];

    fftwf_execute (forward);

    const int half = size / 2;
    for (int k = 0; k <= half; ++k)
    {
        data[2 * k] = bins[k][0];
        data[2 * k + 1] = bins[k][1];
    }
    // The negative frequencies of a real signal mirror the positive ones.
    for (int k = half + 1; k < size; ++k)
    {
        data[2 * k] = bins[size - k][0];
        data[2 * k + 1] = -bins[size - k][1];
    }
}

void RealFft::performRealOnlyInverseTransform (float* data) noexcept
{
    const int half = size / 2;
    // The bins are refilled on every call because FFTW's complex-to-real plan overwrites its
    // input.
    for (int k = 0; k <= half; ++k)
    {
        bins[k][0] = data[2 * k];
        bins[k][1] = data[2 * k + 1];
    }

    fftwf_execute (inverse);

    const float scale = 1.0f / static_cast<float> (size);
    for (int i = 0; i < size; ++i)
        data[i] = time[i] * scale;
}
