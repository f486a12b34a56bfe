#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>

// Complex transforms of a fixed size on FFTW plans that never touch the heap while they run
// (FFTW's in-place real transforms, the kind juce::dsp::FFT plans, allocate a work buffer on
// every call). The plans are made once, out of place; any two distinct buffers from
// makeBuffer() may be passed to them, as they share the plans' alignment.
//
// Plans come from the measured plans built into the plug-in when it was built, for the sizes
// the plug-in uses; any other size, or a machine the measured plans do not suit, gets FFTW's
// quick estimate instead. Nothing is ever measured while a host waits.
//
// Two real signals ride through one complex transform as its real and imaginary parts,
// and the spectrum of a real filter acts on both at once.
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

    // Makes FFTW's planner safe to share and gives it the built-in measured plans; called
    // before any plan is made.
    static void preparePlanner();

    explicit ComplexFft (int numPoints);
    ~ComplexFft();
    ComplexFft (const ComplexFft&) = delete;
    ComplexFft& operator= (const ComplexFft&) = delete;

    int getSize() const noexcept { return size; }

    // Whether both plans came from the built-in measured plans rather than an estimate.
    bool usesMeasuredPlans() const noexcept { return measured; }

    // size complex values (interleaved real, imaginary) in, size out; in and out must differ.
    // Neither direction scales: inverse (forward (x)) = size * x.
    void forward (const float* in, float* out) noexcept;
    void inverse (const float* in, float* out) noexcept;

private:
    int size;
    bool measured = false;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};
