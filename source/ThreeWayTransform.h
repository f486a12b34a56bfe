#pragma once

#include <array>

#include "ComplexFft.h"
#include "SplitFft.h"

// A complex transform of 3 H points run as three transforms of H points and one radix-3 pass,
// so that it can be split into steps of a few microseconds each, on split real and imaginary
// arrays.
//
// Forward, decimated in time: the input is given as three parts (part r holds points r,
// r + 3, r + 6 ...), each is transformed, and the radix-3 pass gives the bins in order.
// Inverse, decimated in frequency: the radix-3 pass takes the bins in order and makes the
// three parts, each is transformed, and part r's result holds points r, r + 3, r + 6 ...
class ThreeWayTransform
{
public:
    static constexpr size_t numParts = 3;

    explicit ThreeWayTransform (int partPoints);

    int points() const noexcept { return 3 * size; }

    float* partReal (size_t r) noexcept { return parts[r][0].get(); }
    float* partImaginary (size_t r) noexcept { return parts[r][1].get(); }
    const float* resultReal (size_t r) const noexcept { return spectra[r][0].get(); }
    const float* resultImaginary (size_t r) const noexcept { return spectra[r][1].get(); }

    // One part through a transform of H points, into its result.
    void forwardPart (size_t r) noexcept;
    void inversePart (size_t r) noexcept;

    // The radix-3 passes for k from `from` to `to` (at most H). Forward: from the parts'
    // results to bins k, k + H and k + 2 H of `out` (3 H values in each array). Inverse: from
    // bins k, k + H and k + 2 H of `in` to point k of each part.
    void combineForward (float* outReal, float* outImaginary, size_t from, size_t to) const noexcept;
    void splitInverse (const float* inReal, const float* inImaginary, size_t from, size_t to) noexcept;

private:
    using Split = std::array<ComplexFft::Buffer, 2>; // real, imaginary

    int size;
    SplitFft fft;
    std::array<Split, numParts> parts, spectra;
    // exp (-2 pi i r k / 3H) for r = 1, 2 and k < H.
    std::array<Split, 2> twiddles;
};
