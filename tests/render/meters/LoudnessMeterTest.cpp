#include "render/meters/LoudnessMeter.h"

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
