#include "TruePeakOversampler.h"

#include "FiniteSamples.h"
#include "MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The filter has 49 taps at the raised rate, whose middle one falls on a sample: the
    // points between two samples are each made from this many samples around them.
    constexpr std::size_t spanOf (int points) noexcept { return points > 1 ? static_cast<std::size_t> (48 / points) : 0; }

    std::uint32_t magnitudeBits (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits & 0x7fffffffu;
    }

    // The largest magnitude of the points between the samples of a chunk, each point a sum in
    // a fixed order: the vector lanes run consecutive points, so every width gives the same
    // sums. `line` begins with the span's history before the chunk's first sample.
    template <int points>
    DAREDO_ALWAYS_INLINE inline std::uint32_t largestBetween (const float* line, std::size_t count, const float* taps,
                                                              std::uint32_t largest) noexcept
    {
        constexpr std::size_t span = spanOf (points);
        for (std::size_t i = 0; i < count; ++i)
        {
            const float* newest = line + i + span - 1;
            for (std::size_t phase = 0; phase + 1 < static_cast<std::size_t> (points); ++phase)
            {
                const float* c = taps + phase * span;
                float sum = 0.0f;
                for (std::size_t k = 0; k < span; ++k)
                    sum += c[k] * *(newest - k);
                largest = std::max (largest, magnitudeBits (sum));
            }
        }
        return largest;
    }

    // Higher rates leave less room between the samples for a peak to hide in.
    int pointsPerSample (double sampleRate) noexcept
    {
        if (sampleRate < 96000.0)
            return 4;
        return sampleRate < 192000.0 ? 2 : 1;
    }
}

void TruePeakOversampler::prepare (double sampleRate)
{
    pointsPerPeriod = pointsPerSample (sampleRate);
    const std::size_t span = spanOf (pointsPerPeriod);
    history = span > 0 ? span - 1 : 0;

    // The point a fraction phase / points after a sample lies `distance` sample periods from
    // each sample of its span; the window spans the filter's 49 taps at the raised rate.
    coefficients.fill (0.0f);
    constexpr double pi = MathConstants<double>::pi;
    for (int phase = 1; phase < pointsPerPeriod; ++phase)
        for (std::size_t k = 0; k < span; ++k)
        {
            const double distance = static_cast<double> (k) - static_cast<double> (span) / 2.0
                                    + static_cast<double> (phase) / static_cast<double> (pointsPerPeriod);
            const double sinc = std::sin (pi * distance) / (pi * distance);
            const double window = std::cos (pi * distance / static_cast<double> (span));
            coefficients[static_cast<std::size_t> (phase - 1) * span + k] = static_cast<float> (sinc * window * window);
        }

    line.assign (history + chunk, 0.0f);
    largest = 0;
    instructions = InstructionSets::chosen();
}

void TruePeakOversampler::add (const float* samples, int count) noexcept
{
    if (line.empty())
        return; // not prepared
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        const auto total = static_cast<std::size_t> (std::max (count, 0));
        for (std::size_t done = 0; done < total;)
        {
            const std::size_t n = std::min (chunk, total - done);
            float* const fresh = line.data() + history;
            // The samples are points too.
            std::uint32_t seen = largest;
            for (std::size_t i = 0; i < n; ++i)
            {
                const float sample = FiniteSamples::finiteOrSilent (samples[done + i]);
                fresh[i] = sample;
                seen = std::max (seen, magnitudeBits (sample));
            }
            if (pointsPerPeriod == 4)
                seen = largestBetween<4> (line.data(), n, coefficients.data(), seen);
            else if (pointsPerPeriod == 2)
                seen = largestBetween<2> (line.data(), n, coefficients.data(), seen);
            largest = seen;
            std::memmove (line.data(), line.data() + n, history * sizeof (float));
            done += n;
        }
    });
}

float TruePeakOversampler::peak() const noexcept
{
    float value;
    std::memcpy (&value, &largest, sizeof value);
    return value;
}
