#include "Signals.h"
#include "render/meters/TruePeakMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using namespace Signals;

namespace
{
    constexpr double pi = MathConstants<double>::pi;

    // A signal made sample by sample from its time in seconds.
    Signal made (double sampleRate, double seconds, const std::function<double (double)>& at)
    {
        Signal s (static_cast<size_t> (seconds * sampleRate));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float> (at (static_cast<double> (i) / sampleRate));
        return s;
    }

    // 0 to 1 over the first and last 10 ms: without it an abrupt start rings above a tone's crest.
    double fade (double t, double seconds)
    {
        const double edge = std::min ({ 1.0, t / 0.01, (seconds - t) / 0.01 });
        return 0.5 - 0.5 * std::cos (pi * std::max (edge, 0.0));
    }

    Signal tone (double sampleRate, double frequency, double crest, double phaseDegrees, double seconds = 1.0)
    {
        return made (sampleRate, seconds, [=] (double t) {
            return fade (t, seconds) * crest * std::sin (2.0 * pi * frequency * t + phaseDegrees * pi / 180.0);
        });
    }

    Signal clipped (Signal s, float limit = 1.0f)
    {
        for (auto& x : s)
            x = std::clamp (x, -limit, limit);
        return s;
    }

    // Notes of a few partials each, struck and decaying, one every 0.3 s.
    Signal chords (double sampleRate)
    {
        return made (sampleRate, 2.0, [] (double t) {
            const int note = static_cast<int> (t / 0.3);
            const double since = t - 0.3 * note;
            const double root = 110.0 * std::pow (2.0, (note % 5) / 4.0);
            const double envelope = std::min (1.0, since / 0.005) * std::exp (-4.0 * since);
            double sum = 0.0;
            for (const auto& [multiple, level] : { std::pair { 1.0, 0.3 }, std::pair { 3.01, 0.15 }, std::pair { 7.2, 0.1 }, std::pair { 31.0, 0.08 } })
                sum += level * std::sin (2.0 * pi * root * multiple * t + multiple);
            return envelope * sum;
        });
    }

    // A kick (a falling sine) and a snare (decaying noise) every quarter second, driven into
    // full scale and clipped there.
    Signal drums (double sampleRate)
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        return made (sampleRate, 2.0, [&] (double t) {
            const double since = std::fmod (t, 0.25);
            const double kick = std::sin (2.0 * pi * (50.0 * since + 8.0 * (1.0 - std::exp (-since / 0.08)))) * std::exp (-since / 0.1);
            const double snare = uniform (random) * std::exp (-since / 0.03);
            return std::clamp (2.5 * (kick + 0.6 * snare), -1.0, 1.0);
        });
    }

    // Two crests of fs/4, off the samples, every 50 ms, cut in and out abruptly.
    Signal bursts (double sampleRate)
    {
        const auto cycles = 2.0 / (sampleRate / 4.0);
        return made (sampleRate, 1.0, [=] (double t) {
            return std::fmod (t, 0.05) < cycles ? 0.5 * std::sin (2.0 * pi * sampleRate / 4.0 * t + pi / 4.0) : 0.0;
        });
    }

    double decibels (double linear) { return 20.0 * std::log10 (linear); }

    double libebur128TruePeak (double sampleRate, const Signal& s)
    {
        ebur128_state* state = ebur128_init (1, static_cast<unsigned long> (sampleRate), EBUR128_MODE_TRUE_PEAK);
        EXPECT_NE (state, nullptr);
        ebur128_add_frames_float (state, s.data(), s.size());
        double value = 0.0;
        EXPECT_EQ (ebur128_true_peak (state, 0, &value), EBUR128_SUCCESS);
        ebur128_destroy (&state);
        return value;
    }

    // In blocks of a length prime to everything inside, as a file's reader hands them over.
    std::optional<double> measured (double sampleRate, const Signal& s)
    {
        TruePeakMeter meter;
        EXPECT_TRUE (meter.prepare (sampleRate));
        constexpr int block = 997;
        const auto length = static_cast<int> (s.size());
        for (int at = 0; at < length; at += block)
            meter.add (s.data() + at, std::min (block, length - at));
        return meter.peak();
    }
}

// The meter against libebur128, which measured the report's true peak before it: within 0.02 dB
// on noise and music-like signals, on sines whose crests fall between the samples, and on
// signals made after the true-peak ones of EBU Tech 3341 (where those have a figure, within its
// tolerance of +0.2 / -0.4 dB of it too), at the rates files mostly come in.
TEST (TruePeakMeter, ReadsWhatLibebur128Reads)
{
    struct Case
    {
        const char* name;
        std::function<Signal (double)> make;
        std::optional<double> ebuDbtp {}, samplePeakDb {};
    };
    const Case cases[] = {
        { "white noise", [] (double) { return noise (48000, 21); }, std::nullopt },
        { "chords", chords, std::nullopt },
        { "clipped drums", drums, std::nullopt },
        { "fs/4 at 0 degrees", [] (double r) { return tone (r, r / 4.0, 0.5, 0.0); }, -6.0 },
        // Every sample 3 dB below the crests, which only the true peak sees.
        { "fs/4 at 45 degrees", [] (double r) { return tone (r, r / 4.0, 0.5, 45.0); }, -6.0, -9.03 },
        { "fs/6 at 60 degrees", [] (double r) { return tone (r, r / 6.0, 0.5, 60.0); }, -6.0 },
        { "fs/8 at 67.5 degrees", [] (double r) { return tone (r, r / 8.0, 0.5, 67.5); }, -6.0 },
        { "1 kHz at -6 dBFS", [] (double r) { return tone (r, 1000.0, 0.5, 0.0); }, -6.0 },
        { "fs/4 at 45 degrees, samples at full scale", [] (double r) { return clipped (tone (r, r / 4.0, std::sqrt (2.0), 45.0)); }, 3.0 },
        { "1 kHz at +6 dBFS, clipped at full scale", [] (double r) { return clipped (tone (r, 1000.0, 2.0, 0.0)); }, std::nullopt },
        { "bursts of fs/4 at 45 degrees", bursts, std::nullopt },
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.name << " at " << rate << " Hz");
            const auto signal = c.make (rate);
            const auto ours = measured (rate, signal);
            ASSERT_TRUE (ours.has_value());
            const double theirs = decibels (libebur128TruePeak (rate, signal));
            EXPECT_NEAR (decibels (*ours), theirs, 0.02);
            if (c.ebuDbtp)
            {
                EXPECT_GE (decibels (*ours), *c.ebuDbtp - 0.4);
                EXPECT_LE (decibels (*ours), *c.ebuDbtp + 0.2);
            }
            if (c.samplePeakDb)
            {
                EXPECT_NEAR (decibels (static_cast<double> (peak (signal))), *c.samplePeakDb, 0.01);
            }
        }
}

// Silence has no true peak, nor has a meter that was given no rate.
TEST (TruePeakMeter, GivesNothingForSilenceOrWithoutARate)
{
    EXPECT_FALSE (measured (48000.0, Signal (4800, 0.0f)).has_value());
    TruePeakMeter meter;
    EXPECT_FALSE (meter.prepare (0.0));
    const auto loud = noise (100, 1);
    meter.add (loud.data(), 100);
    EXPECT_FALSE (meter.peak().has_value());
}
