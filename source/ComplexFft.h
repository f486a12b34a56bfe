#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>

// Complex transforms of a power-of-two size on FFTW plans that never touch the heap while
// they run (FFTW's in-place real transforms, the kind juce::dsp::FFT plans, allocate a work
// buffer on every call). The plans are made once, out of place; any two distinct buffers
// from makeBuffer() may be passed to them, as they share the plans' alignment.
//
// Two real signals ride through one complex transform as its real and imaginary parts,
// and a real, even spectrum (a zero-phase filter's) acts on both at once.
class ComplexFft
{
public:
    struct FreeBuffer
    {
        void operator() (float* p) const noexcept { fftwf_free (p); }
    };
    using Buffer = std::unique_ptr<float[], FreeBuffer>;

    // Zeroed, with the alignment the plans were made for.
    static Buffer makeBuffer (size_t numFloats);

    explicit ComplexFft (int order);
    ~ComplexFft();
    ComplexFft (const ComplexFft&) = delete;
    ComplexFft& operator= (const ComplexFft&) = delete;

    int getSize() const noexcept { return size; }

    // size complex values (interleaved real, imaginary) in, size out; in and out must differ.
    // Neither direction scales: inverse (forward (x)) = size * x.
    void forward (const float* in, float* out) noexcept;
    void inverse (const float* in, float* out) noexcept;

private:
    int size;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};
