/*
 * Measures one channel's peak on a worker thread that takes samples from a ring until a run comes
 * back empty. start() clears any earlier measurement before it launches the worker, and finish()
 * lets the worker drain the ring before it asks the library for the peak.
 */
#include "TruePeakChannel.h"

#include "dsp/FiniteSamples.h"

#include <cmath>

void TruePeakChannel::Release::operator() (ebur128_state* s) const noexcept { ebur128_destroy (&s); }

TruePeakChannel::TruePeakChannel() = default;

TruePeakChannel::~TruePeakChannel()
{
    // Abandoning comes first: a worker waiting in read() would otherwise never wake, and the join
    // would hang.
    ring.abandon();
    stop();
}

bool TruePeakChannel::start (double sampleRate)
{
    ring.abandon();
    stop();
    // reset() takes no lock, so the old worker must have been joined by now.
    ring.reset();
    const auto rate = std::lround (sampleRate);
    state.reset (rate > 0 ? ebur128_init (1, static_cast<unsigned long> (rate), EBUR128_MODE_TRUE_PEAK) : nullptr);
    if (state == nullptr)
        return false;
    thread = std::thread ([this] { measure(); });
    return true;
}

void TruePeakChannel::add (const float* samples, int count)
{
    if (thread.joinable() && count > 0)
        ring.write (samples, count);
}

void TruePeakChannel::measure()
{
    for (auto run = ring.read(); run.count > 0; run = ring.read())
    {
        for (int i = 0; i < run.count; ++i)
            run.samples[i] = FiniteSamples::finiteOrSilent (run.samples[i]);
        ebur128_add_frames_float (state.get(), run.samples, static_cast<size_t> (run.count));
    }
}

void TruePeakChannel::stop()
{
    if (thread.joinable())
        thread.join();
}

std::optional<double> TruePeakChannel::finish()
{
    if (! thread.joinable())
        return std::nullopt;
    ring.close();
    stop();
    double peak = 0.0;
    if (ebur128_true_peak (state.get(), 0, &peak) != EBUR128_SUCCESS || ! (peak > 0.0) || ! std::isfinite (peak))
        return std::nullopt;
    return peak;
}
