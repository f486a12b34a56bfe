#include "PerInstructionSet.h"
#include "Signals.h"
#include "dsp/TruePeakOversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace Signals;

namespace
{
    // A sine given by its crest, faded in and out over 10 ms: an abrupt start rings above the
    // crest, and that overshoot is the filter's, not the tone's.
    Signal fadedTone (double sampleRate, double frequency, double crest, double phaseDegrees, double seconds = 0.5)
    {
        constexpr double pi = MathConstants<double>::pi;
        const auto length = static_cast<size_t> (seconds * sampleRate);
        const double fade = 0.01 * sampleRate;
        Signal s (length);
        for (size_t i = 0; i < length; ++i)
        {
            const auto t = static_cast<double> (i);
            const double edge = std::min ({ 1.0, t / fade, static_cast<double> (length - 1 - i) / fade });
            const double gain = 0.5 - 0.5 * std::cos (pi * edge);
            s[i] = static_cast<float> (gain * crest * std::sin (2.0 * pi * frequency * t / sampleRate + phaseDegrees * pi / 180.0));
        }
        return s;
    }

    float truePeakOf (double sampleRate, const Signal& s, int blockSize = 0)
    {
        TruePeakOversampler oversampler;
        oversampler.prepare (sampleRate);
        const auto length = static_cast<int> (s.size());
        const int block = blockSize > 0 ? blockSize : length;
        for (int at = 0; at < length; at += block)
            oversampler.add (s.data() + at, std::min (block, length - at));
        return oversampler.peak();
    }

    double dbOf (float linear) { return toDb (static_cast<double> (linear)); }

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
}

using TruePeakOversamplerIn = PerInstructionSet;

// Sines whose crests fall between the samples, as EBU Tech 3341 makes them: at fs/4, fs/6 and
// fs/8, placed so that no sample lands on a crest, read at their crest within 0.05 dB (four
// points a period below 96 kHz, two from there on, catch each of these crests exactly; what is
// left is the filter's ripple), well above their sample peak. Every copy of the code gives the
// very same figure as the baseline's.
TEST_P (TruePeakOversamplerIn, ReadsTheCrestsBetweenTheSamples)
{
    struct Case
    {
        const char* name;
        double divisor, crest, phaseDegrees, samplePeakDb;
    };
    const Case cases[] = {
        { "fs/4 at 45 degrees", 4.0, 0.5, 45.0, -9.03 },
        { "fs/6 at 60 degrees", 6.0, 0.5, 60.0, -7.27 },
        { "fs/8 at 67.5 degrees", 8.0, 0.5, 67.5, -6.71 },
        // Its samples at full scale, its crests 3 dB above.
        { "fs/4 at 45 degrees, crests at +3 dBFS", 4.0, std::sqrt (2.0), 45.0, 0.0 },
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.name << " at " << rate << " Hz");
            const auto tone = fadedTone (rate, rate / c.divisor, c.crest, c.phaseDegrees);
            const float measured = truePeakOf (rate, tone);
            EXPECT_NEAR (dbOf (measured), toDb (c.crest), 0.05);
            EXPECT_NEAR (dbOf (peak (tone)), c.samplePeakDb, 0.01) << "the crests are not between the samples";

            const InstructionSets::Limit baseline (InstructionSet::baseline);
            EXPECT_TRUE (sameBits (measured, truePeakOf (rate, tone))) << "the baseline's copy reads " << dbOf (truePeakOf (rate, tone));
        }
}

// Noise, a chord and a clipped burst, fed in blocks of every awkward length (one sample, across
// the chunk the filter works in, one long run): the history between blocks carries over, so
// every cut gives the figure of the whole signal at once, and every copy of the code the same.
TEST_P (TruePeakOversamplerIn, GivesTheSameFigureHoweverTheStreamIsCut)
{
    constexpr double rate = 48000.0;
    auto burst = scaled (noise (3000, 5), 4.0f);
    for (auto& x : burst)
        x = std::clamp (x, -1.0f, 1.0f);
    auto chord = fadedTone (rate, 440.0, 0.3, 0.0, 0.2);
    const auto upper = fadedTone (rate, 9000.0, 0.3, 10.0, 0.2);
    for (size_t i = 0; i < chord.size(); ++i)
        chord[i] += upper[i];

    for (const auto& [name, signal] : { std::pair { "noise", noise (20000, 3) }, std::pair { "chord", chord }, std::pair { "clipped burst", burst } })
    {
        SCOPED_TRACE (name);
        const float whole = truePeakOf (rate, signal);
        EXPECT_GT (whole, peak (signal)) << "nothing between the samples was measured";
        for (const int block : { 1, 7, 1000, 1023, 1024, 1025, 4099 })
            EXPECT_TRUE (sameBits (truePeakOf (rate, signal, block), whole)) << "in blocks of " << block;

        const InstructionSets::Limit baseline (InstructionSet::baseline);
        EXPECT_TRUE (sameBits (truePeakOf (rate, signal, 333), whole)) << "the baseline's copy differs";
    }
}

DAREDO_PER_INSTRUCTION_SET (TruePeakOversamplerIn);

// Infinity and NaN count as silence: a stream with them reads as the stream with zeros in their
// place, before and after them, and leaves nothing behind in the filter.
TEST (TruePeakOversampler, CountsSamplesThatAreNotFiniteAsSilence)
{
    constexpr double rate = 48000.0;
    const auto tone = fadedTone (rate, rate / 4.0, 0.5, 45.0, 0.1);
    auto spoilt = tone, zeroed = tone;
    for (const size_t at : { size_t (0), size_t (700), size_t (701), size_t (2400), tone.size() - 1 })
    {
        spoilt[at] = at % 2 == 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
        zeroed[at] = 0.0f;
    }
    spoilt[2400] = -std::numeric_limits<float>::infinity();
    EXPECT_TRUE (sameBits (truePeakOf (rate, spoilt, 512), truePeakOf (rate, zeroed)));
}

// From 192 kHz the samples alone are measured, as libebur128 measures them; below, the points
// between them. Prepared again, the oversampler measures a second stream afresh.
TEST (TruePeakOversampler, MeasuresTheSamplesAloneAtTheHighestRatesAndEachStreamAfresh)
{
    const auto highest = fadedTone (192000.0, 48000.0, 0.25, 45.0, 0.05);
    EXPECT_EQ (truePeakOf (192000.0, highest), peak (highest));

    const auto quiet = fadedTone (96000.0, 24000.0, 0.25, 45.0, 0.05);
    const auto loud = scaled (quiet, 3.0f);
    TruePeakOversampler oversampler;
    oversampler.prepare (96000.0);
    oversampler.add (loud.data(), static_cast<int> (loud.size()));
    oversampler.prepare (96000.0);
    oversampler.add (quiet.data(), static_cast<int> (quiet.size()));
    EXPECT_NEAR (dbOf (oversampler.peak()), toDb (0.25), 0.05);
}
