#pragma once

#include <fftw3.h>

// Real transforms of a power-of-two size with the layout and scaling of juce::dsp::FFT's
// real-only calls, on FFTW plans that never touch the heap while they run.
//
// FFTW's in-place real transforms (the only kind juce::dsp::FFT plans) allocate a work
// buffer on every call; out-of-place plans on buffers of our own do not. So the data is
// copied through two aligned buffers that the plans were made for.
class RealFft
{
public:
    explicit RealFft (int order);
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }

    // data holds 2 * size floats: size real samples in, size complex bins (all of them,
    // interleaved real and imaginary) out. Unscaled.
    void performRealOnlyForwardTransform (float* data) noexcept;

    // data holds size complex bins in (the non-negative half is read), size real samples
    // out, divided by size so that inverse (forward (x)) = x.
    void performRealOnlyInverseTransform (float* data) noexcept;

private:
    int size;
    float* time = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};
