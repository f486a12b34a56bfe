#pragma once

#include <fftw3.h>

// A complex transform of a fixed size on split real and imaginary arrays, which lets the
// arithmetic around it run on plain float arrays the compiler vectorises. Any arrays from
// ComplexFft::makeBuffer() may be passed; the input is kept. Measured plans as ComplexFft.
class SplitFft
{
public:
    explicit SplitFft (int numPoints);
    ~SplitFft();
    SplitFft (const SplitFft&) = delete;
    SplitFft& operator= (const SplitFft&) = delete;

    bool usesMeasuredPlans() const noexcept { return measured; }

    // Neither direction scales: inverse (forward (x)) = size * x.
    void forward (const float* inReal, const float* inImaginary, float* outReal, float* outImaginary) noexcept;
    void inverse (const float* inReal, const float* inImaginary, float* outReal, float* outImaginary) noexcept;

private:
    bool measured = true;
    fftwf_plan plan = nullptr;
};
