#include "TruePeakMeter.h"

#include "dsp/FiniteSamples.h"

#include <cmath>

void TruePeakMeter::Release::operator() (ebur128_state* s) const noexcept { ebur128_destroy (&s); }

bool TruePeakMeter::prepare (double sampleRate)
{
    const auto rate = std::lround (sampleRate);
    state.reset (rate > 0 ? ebur128_init (1, static_cast<unsigned long> (rate), EBUR128_MODE_TRUE_PEAK) : nullptr);
    return state != nullptr;
}

void TruePeakMeter::add (float* samples, int count)
{
    if (state == nullptr || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        samples[i] = FiniteSamples::finiteOrSilent (samples[i]);
    ebur128_add_frames_float (state.get(), samples, static_cast<size_t> (count));
}

std::optional<double> TruePeakMeter::peak() const
{
    double value = 0.0;
    if (state == nullptr || ebur128_true_peak (state.get(), 0, &value) != EBUR128_SUCCESS || ! (value > 0.0) || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
