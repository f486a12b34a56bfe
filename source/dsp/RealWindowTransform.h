#pragma once

#include "ComplexFft.h"
#include "InstructionSet.h"

#include <cstddef>

// The N-point transform of a window of two hops of a real signal (N / 2 samples each), taken
// as one complex transform of a hop: the window's even samples ride as the real parts, its odd
// samples as the imaginary parts, and one pass of twiddles parts the two spectra again. A real
// signal's spectrum is symmetric, so bins 0 to N / 2 hold all of it.
//
// A spectrum is kept as those N / 2 + 1 bins' real parts, then their imaginary parts, so that
// products with another spectrum in the same layout stay bin by bin.
//
// The inverse goes back the other way, but yields only the window's second hop: overlap-save
// keeps nothing else.
class RealWindowTransform
{
public:
    explicit RealWindowTransform (int windowPoints, InstructionSet set = InstructionSets::chosen());

    int windowPoints() const noexcept { return 2 * hop; }
    // Bins 0 to N / 2.
    int binCount() const noexcept { return hop + 1; }
    // The floats of a spectrum: binCount() real parts, then binCount() imaginary parts.
    std::size_t spectrumFloats() const noexcept { return 2 * static_cast<std::size_t> (binCount()); }

    // The spectrum of the window older, newer (a hop of samples each). Unscaled.
    void forward (const float* older, const float* newer, float* spectrum) noexcept;
    // The same in two calls, so that a caller can run them in different callbacks: the
    // transform of the window's points (the larger part), then the pass that parts their bins.
    void transformWindow (const float* older, const float* newer) noexcept;
    void partBins (float* spectrum) noexcept;

    // The inverse in two calls, each about half of it, so that a caller can run them in
    // different callbacks: takes the bins 0 to N / 2 of a symmetric spectrum, as interleaved
    // complex points, into the form the transform of a hop inverts (the bins may change after),
    // then gives the window's second hop, unscaled (N times the true inverse).
    void prepareInverse (const float* bins) noexcept;
    void inverseSecondHop (float* secondHop) noexcept;

private:
    // The twiddle passes between the points' transform and the window's bins: unpack from the
    // first to the second (planar), pack back (interleaved); the widest lanes the CPU has run
    // them four points at a time, each point's mirror image read four at a time backwards.
    using UnpackPass = void (*) (const float*, const float*, const float*, float*, float*, std::size_t) noexcept;
    using PackPass = void (*) (const float*, const float*, const float*, float*, std::size_t) noexcept;

    int hop;
    UnpackPass unpack;
    PackPass pack;
    ComplexFft fft; // a hop of points
    // cos and sin of 2 pi k / N for k = 0 to N / 2, each twice (once per part of a point), in
    // double before rounding, so that the passes add no more error than the transform's own.
    ComplexFft::Buffer cosines, sines;
    // One point more than the transform's, so that bin N / 2 can read its partner, bin 0, again.
    ComplexFft::Buffer work, transformed;
};
