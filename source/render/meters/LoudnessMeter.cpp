#include "LoudnessMeter.h"

#include "dsp/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace
{
    std::optional<double> loudnessOf (ebur128_state* state)
    {
        double lufs = 0.0;
        if (state == nullptr || ebur128_loudness_global (state, &lufs) != EBUR128_SUCCESS || ! std::isfinite (lufs))
            return std::nullopt;
        return lufs;
    }
}

void LoudnessMeter::Release::operator() (ebur128_state* state) const noexcept { ebur128_destroy (&state); }

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::prepare (double sampleRate)
{
    stereo.reset();
    mono.reset();
    const auto rate = std::lround (sampleRate);
    if (rate <= 0)
        return false;
    stereo.reset (ebur128_init (2, static_cast<unsigned long> (rate), EBUR128_MODE_I));
    // The fold has M on both channels: one channel counted twice is the same sum.
    mono.reset (ebur128_init (1, static_cast<unsigned long> (rate), EBUR128_MODE_I));
    if (stereo == nullptr || mono == nullptr || ebur128_set_channel (mono.get(), 0, EBUR128_DUAL_MONO) != EBUR128_SUCCESS)
    {
        stereo.reset();
        mono.reset();
        return false;
    }
    return true;
}

void LoudnessMeter::add (const float* left, const float* right, int numFrames)
{
    if (stereo == nullptr)
        return;
    for (std::size_t done = 0, total = static_cast<std::size_t> (std::max (numFrames, 0)); done < total;)
    {
        const auto n = std::min (chunk, total - done);
        for (std::size_t i = 0; i < n; ++i)
        {
            const float l = FiniteSamples::finiteOrSilent (left[done + i]);
            const float r = FiniteSamples::finiteOrSilent (right[done + i]);
            interleaved[2 * i] = l;
            interleaved[2 * i + 1] = r;
            mid[i] = 0.5f * l + 0.5f * r;
        }
        ebur128_add_frames_float (stereo.get(), interleaved.data(), n);
        ebur128_add_frames_float (mono.get(), mid.data(), n);
        done += n;
    }
}

LoudnessMeter::Figures LoudnessMeter::figures() const
{
    Figures figures;
    figures.loudnessLufs = loudnessOf (stereo.get());
    figures.monoLoudnessLufs = loudnessOf (mono.get());
    return figures;
}
