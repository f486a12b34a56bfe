#pragma once

#include "ComplexFft.h"
#include "HalvedTransform.h"

#include <vector>

// The scratch a linear-phase kernel design works in, for one block length N: the design's
// transform of 2 N points and the convolution's transform, the target magnitudes, the
// zero-phase response, one partition's taps and spectrum, and the window.
//
// A design that runs from its first step to its last in one go leaves nothing in it that the
// next design reads, so kernels designed that way can share one space: every thread keeps one
// per block length for them. Kernels whose design is spread over callbacks keep a space of
// their own, made when they are prepared.
class LinearPhaseDesignSpace
{
public:
    explicit LinearPhaseDesignSpace (int blockLength);

    // The calling thread's space for this block length, made on the thread's first call for
    // it (so never call it where the heap is off limits); it lasts as long as the thread.
    static LinearPhaseDesignSpace& ofThisThread (int blockLength);

    const int blockLength;
    ComplexFft design;           // 2 N points
    HalvedTransform convolution; // the convolution's window of N points
    // Target magnitudes on the design grid: kernels 0 and 1 as the real and imaginary part,
    // kernel 2 alone.
    ComplexFft::Buffer pairGrid, singleGrid;
    ComplexFft::Buffer response; // the design's zero-phase impulse response, 2 N points
    // One partition's first N / 2 taps, and a hop after them that holds nothing but partition
    // 1's last tap: the window it is transformed on.
    ComplexFft::Buffer taps, reach;
    ComplexFft::Buffer tapSpectrum; // N points
    std::vector<float> window;      // the taper over 2 N taps, with the design transform's scaling
};
