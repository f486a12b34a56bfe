#include "render/meters/LoudnessMeter.h"

#include <ebur128.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr double pi = 3.14159265358979323846;

    // A sine given by its peak level in dBFS, for a number of seconds.
    struct Tone
    {
        double frequency, levelDbfs, seconds, phase = 0.0;
    };

    std::vector<float> tones (const std::vector<Tone>& parts)
    {
        std::vector<float> s;
        for (const auto& part : parts)
        {
            const double amplitude = std::pow (10.0, part.levelDbfs / 20.0);
            const auto n = static_cast<size_t> (part.seconds * rate);
            for (size_t i = 0; i < n; ++i)
                s.push_back (static_cast<float> (amplitude * std::sin (2.0 * pi * part.frequency * static_cast<double> (i) / rate + part.phase)));
        }
        return s;
    }

    LoudnessMeter::Figures measure (const std::vector<float>& left, const std::vector<float>& right)
    {
        LoudnessMeter meter;
        EXPECT_TRUE (meter.prepare (rate));
        for (size_t at = 0; at < left.size(); at += 4000)
            meter.add (left.data() + at, right.data() + at, static_cast<int> (std::min<size_t> (4000, left.size() - at)));
        return meter.figures();
    }

    std::vector<float> negated (std::vector<float> s)
    {
        for (auto& x : s)
            x = -x;
        return s;
    }
}

// The levels BS.1770 gives the signals of EBU Tech 3341, within its tolerance of ±0.1 LU, and
// the mono fold of each by the same rule.
TEST (LoudnessMeter, ReadsTheLevelsKnownForBs1770TestSignals)
{
    const auto sine23 = tones ({ { 1000.0, -23.0, 20.0 } });
    const auto sine33 = tones ({ { 1000.0, -33.0, 20.0 } });
    // Quiet, loud, quiet: the relative gate leaves the quiet parts out.
    const auto gated = tones ({ { 1000.0, -36.0, 10.0 }, { 1000.0, -23.0, 60.0 }, { 1000.0, -36.0, 10.0 } });
    const std::vector<float> silence (sine23.size(), 0.0f);

    struct Case
    {
        const char* name;
        std::vector<float> left, right;
        std::optional<double> loudness, mono;
    };
    const Case cases[] = {
        { "1 kHz at -23 dBFS in both channels", sine23, sine23, -23.0, -23.0 },
        { "1 kHz at -33 dBFS in both channels", sine33, sine33, -33.0, -33.0 },
        { "-36, -23 and -36 dBFS, gated", gated, gated, -23.0, -23.0 },
        // One channel alone: 3 dB below both; its fold has half of it on each side, 3 dB lower still.
        { "1 kHz at -23 dBFS on the left alone", sine23, silence, -26.01, -29.03 },
        { "opposite channels fold to nothing", sine23, negated (sine23), -23.0, std::nullopt },
        { "silence", silence, silence, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto figures = measure (c.left, c.right);
        ASSERT_EQ (figures.loudnessLufs.has_value(), c.loudness.has_value());
        ASSERT_EQ (figures.monoLoudnessLufs.has_value(), c.mono.has_value());
        if (c.loudness)
        {
            EXPECT_NEAR (*figures.loudnessLufs, *c.loudness, 0.1);
        }
        if (c.mono)
        {
            EXPECT_NEAR (*figures.monoLoudnessLufs, *c.mono, 0.1);
        }
    }
}

namespace
{
    // libebur128's integrated loudness of its own, as the meter measured before: left and right
    // in one state, the fold's mid on both channels in another, each gating its own blocks.
    std::optional<double> libraryLoudness (int sampleRate, const std::vector<float>& left, const std::vector<float>* right)
    {
        ebur128_state* state = ebur128_init (right != nullptr ? 2 : 1, static_cast<unsigned long> (sampleRate), EBUR128_MODE_I);
        std::vector<float> frames;
        for (size_t i = 0; i < left.size(); ++i)
        {
            if (right != nullptr)
            {
                frames.push_back (left[i]);
                frames.push_back ((*right)[i]);
            }
            else
                frames.push_back (left[i]);
        }
        if (right == nullptr)
            ebur128_set_channel (state, 0, EBUR128_DUAL_MONO);
        ebur128_add_frames_float (state, frames.data(), left.size());
        double lufs = 0.0;
        const bool measured = ebur128_loudness_global (state, &lufs) == EBUR128_SUCCESS && std::isfinite (lufs);
        ebur128_destroy (&state);
        return measured ? std::optional<double> (lufs) : std::nullopt;
    }

    // Noise whose level steps every `stepSeconds` through `levelsDb`, from a seed.
    std::vector<float> steppedNoise (int sampleRate, double seconds, const std::vector<double>& levelsDb, double stepSeconds, unsigned seed)
    {
        std::vector<float> s (static_cast<size_t> (seconds * sampleRate));
        unsigned state = seed;
        for (size_t i = 0; i < s.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            const auto step = static_cast<size_t> (static_cast<double> (i) / sampleRate / stepSeconds) % levelsDb.size();
            const double amplitude = std::pow (10.0, levelsDb[step] / 20.0);
            s[i] = static_cast<float> (amplitude * (static_cast<double> (state >> 8) / 8388608.0 - 1.0));
        }
        return s;
    }
}

// The meter's loudness and its fold's are libebur128's own integrated loudness of left and
// right and of the fold, to far within the standard's 0.1 LU: on signals whose level the gate
// sees through (quiet stretches left out, loud ones kept), with the channels partly alike,
// one of them silent, or nearly opposite; at rates whose 100 ms are a whole number of frames
// and at one whose tenth is rounded (11025 Hz), blocks fed in runs that do not meet the hops.
TEST (LoudnessMeter, GivesLibebur128sOwnIntegratedLoudness)
{
    for (const int sampleRate : { 48000, 44100, 11025 })
    {
        SCOPED_TRACE (sampleRate);
        const auto common = steppedNoise (sampleRate, 14.3, { -20.0, -45.0, -12.0, -75.0, -30.0 }, 1.3, 1);
        const auto own = steppedNoise (sampleRate, 14.3, { -28.0, -18.0, -60.0 }, 0.7, 2);
        std::vector<float> left (common.size()), right (common.size()), opposite (common.size()), silence (common.size(), 0.0f);
        for (size_t i = 0; i < common.size(); ++i)
        {
            left[i] = common[i] + own[i];
            right[i] = common[i] - 0.5f * own[i];
            opposite[i] = -0.98f * left[i];
        }
        struct Case
        {
            const char* name;
            const std::vector<float>& left;
            const std::vector<float>& right;
        };
        for (const auto& c : { Case { "partly alike", left, right }, Case { "right silent", left, silence },
                               Case { "nearly opposite", left, opposite } })
        {
            SCOPED_TRACE (c.name);
            LoudnessMeter meter;
            ASSERT_TRUE (meter.prepare (sampleRate));
            for (size_t at = 0; at < c.left.size(); at += 777)
                meter.add (c.left.data() + at, c.right.data() + at, static_cast<int> (std::min<size_t> (777, c.left.size() - at)));
            const auto figures = meter.figures();

            std::vector<float> mid (c.left.size());
            for (size_t i = 0; i < mid.size(); ++i)
                mid[i] = 0.5f * c.left[i] + 0.5f * c.right[i];
            const auto expected = libraryLoudness (sampleRate, c.left, &c.right);
            const auto expectedFold = libraryLoudness (sampleRate, mid, nullptr);
            ASSERT_TRUE (expected && expectedFold && figures.loudnessLufs && figures.monoLoudnessLufs);
            EXPECT_NEAR (*figures.loudnessLufs, *expected, 1e-4);
            EXPECT_NEAR (*figures.monoLoudnessLufs, *expectedFold, 1e-4);
        }
    }
}
