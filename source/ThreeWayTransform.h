#pragma once

#include <array>

#include "ComplexFft.h"
#include "SplitFft.h"

// A complex transform of 3 H points run as three transforms of H points and one radix-3 pass,
// so that it can be split into steps of a few microseconds each. The input is given decimated
// by three: part r holds points r, r + 3, r + 6 ..., as split real and imaginary arrays.
//
// The forward pass gives every bin; the inverse pass gives only the middle third of the
// result, which is all that an overlap-save convolution over three hops keeps.
class ThreeWayTransform
{
public:
    static constexpr size_t numParts = 3;

    explicit ThreeWayTransform (int partPoints);

    int partPoints() const noexcept { return size; }
    int points() const noexcept { return 3 * size; }

    float* partReal (size_t r) noexcept { return parts[r][0].get(); }
    float* partImaginary (size_t r) noexcept { return parts[r][1].get(); }

    // One part through a transform of H points, forward or inverse.
    void forwardPart (size_t r) noexcept;
    void inversePart (size_t r) noexcept;

    // The radix-3 pass over the three transformed parts, for k from `from` to `to` (at most H):
    // bins k, k + H and k + 2 H of the forward transform (3 H values in each array), or point
    // H + k of the inverse one, written at k.
    void combineForward (float* outReal, float* outImaginary, size_t from, size_t to) const noexcept;
    void combineInverseMiddle (float* outReal, float* outImaginary, size_t from, size_t to) const noexcept;

private:
    using Split = std::array<ComplexFft::Buffer, 2>; // real, imaginary

    int size;
    SplitFft fft;
    std::array<Split, numParts> parts, spectra;
    // exp (-2 pi i r k / 3H) for r = 1, 2 and k < H.
    std::array<Split, 2> twiddles;
};
