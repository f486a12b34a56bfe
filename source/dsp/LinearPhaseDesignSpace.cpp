#include "LinearPhaseDesignSpace.h"

#include "LinearPhaseSizes.h"
#include "MathConstants.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // N + 1 taps around the centre: flat over the middle half, raised-cosine over the outer
    // quarters, so the truncation does not ripple the band edges. The design's inverse
    // transform is unscaled, so the window carries its 1 / 2N.
    std::vector<float> taperFor (int blockLength)
    {
        const int bins = LinearPhaseSizes::designPoints (blockLength);
        const int flat = blockLength / 4;
        const int half = blockLength / 2;
        const float scale = 1.0f / static_cast<float> (bins);
        std::vector<float> window (static_cast<size_t> (bins), 0.0f);
        for (int i = 0; i < bins; ++i)
        {
            const int r = std::min (i, bins - i);
            float weight = 1.0f;
            if (r > half)
                weight = 0.0f;
            else if (r > flat)
            {
                const float taper = static_cast<float> (r - flat) / static_cast<float> (flat + 1);
                weight = 0.5f + 0.5f * std::cos (MathConstants<float>::pi * taper);
            }
            window[static_cast<size_t> (i)] = weight * scale;
        }
        return window;
    }
}

LinearPhaseDesignSpace::LinearPhaseDesignSpace (int length)
    : blockLength (length),
      design (LinearPhaseSizes::designPoints (length)),
      convolution (LinearPhaseSizes::windowPoints (length)),
      window (taperFor (length))
{
    const auto designPoints = static_cast<size_t> (LinearPhaseSizes::designPoints (blockLength));
    const auto points = static_cast<size_t> (LinearPhaseSizes::windowPoints (blockLength));
    for (auto* buffer : { &pairGrid, &singleGrid, &response })
        *buffer = ComplexFft::makeBuffer (2 * designPoints);
    taps = ComplexFft::makeBuffer (points);
    reach = ComplexFft::makeBuffer (points);
    tapSpectrum = ComplexFft::makeBuffer (2 * points);
}

LinearPhaseDesignSpace& LinearPhaseDesignSpace::ofThisThread (int blockLength)
{
    // One per block length the thread has designed for: at most one per rate family.
    thread_local std::vector<std::unique_ptr<LinearPhaseDesignSpace>> spaces;
    for (auto& space : spaces)
        if (space->blockLength == blockLength)
            return *space;
    spaces.push_back (std::make_unique<LinearPhaseDesignSpace> (blockLength));
    return *spaces.back();
}
