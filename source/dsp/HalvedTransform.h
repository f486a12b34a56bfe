#pragma once

#include "ComplexFft.h"
#include "InstructionSet.h"

#include <cstddef>

// The N-point transform of a window of two hops (N / 2 complex points each), taken as two
// transforms of a hop: one radix-2 step splits the window's spectrum into its even bins (the
// transform of the hops' sum) and its odd bins (of their difference, twiddled). Each half is a
// separate call, so that a caller can run them in different callbacks, and each costs about
// half of the whole transform.
//
// A spectrum is kept as the even bins' N / 2 real parts and N / 2 imaginary parts, then the odd
// bins' likewise. Products with another spectrum in the same layout stay bin by bin, so the
// order of the bins is no concern of theirs.
//
// The inverse goes back the other way, but yields only the window's second hop: overlap-save
// keeps nothing else.
class HalvedTransform
{
public:
    explicit HalvedTransform (int windowPoints, InstructionSet set = InstructionSets::chosen());

    int windowPoints() const noexcept { return 2 * hop; }
    int hopPoints() const noexcept { return hop; }
    // Where the given half (0 even bins, 1 odd bins) starts in a spectrum.
    std::size_t halfOffset (std::size_t half) const noexcept { return half * 2 * static_cast<std::size_t> (hop); }

    // One half of the spectrum of the window older, newer (a hop of interleaved complex points
    // each), written into that half of spectrum. Unscaled.
    void forwardHalf (const float* older, const float* newer, std::size_t half, float* spectrum) noexcept;

    // The inverse transform of one half of the bins, a hop of interleaved complex points.
    void inverseHalf (const float* bins, std::size_t half) noexcept;
    // Once both halves went through inverseHalf(): the window's second hop, unscaled (N times
    // the true inverse), as a hop of real parts and a hop of imaginary parts.
    void secondHop (float* re, float* im) noexcept;

private:
    using TwiddlePass = void (*) (const float*, const float*, const float*, const float*, float*, std::size_t) noexcept;
    using CombinePass = void (*) (const float*, const float*, const float*, const float*, float*, float*, std::size_t) noexcept;

    int hop;
    InstructionSet instructions;
    // The passes that apply the twiddles e^(-2 pi i n / N), in eight lanes where the CPU has
    // AVX: the hops' difference times them, and (with AVX2, whose permutes part the points'
    // real and imaginary parts cheaply) the halves' inverses joined with them.
    TwiddlePass difference;
    CombinePass inverseHalfCombined;
    ComplexFft fft; // a hop of points
    // The twiddles per float rather than per point (the cosine twice; the sine with the sign
    // that float's share of a product needs), so that the passes vectorise without shuffles
    // beyond swapping each point's parts.
    ComplexFft::Buffer cosines, sines;
    // The same, once per point, for the pass that writes the parts apart.
    ComplexFft::Buffer pointCosines, pointSines;
    ComplexFft::Buffer work, transformed;
    ComplexFft::Buffer evenResult, oddResult;
};
