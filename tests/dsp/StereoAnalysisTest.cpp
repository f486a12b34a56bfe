#include "FigureComparison.h"
#include "PerInstructionSet.h"
#include "TestImager.h"
#include "dsp/StereoAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace Signals;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int second = 44100;

    StereoAnalysis::Settings minimumPhaseSettings()
    {
        StereoAnalysis::Settings settings;
        settings.linearPhase = false;
        return settings;
    }

    StereoAnalysis::Figures analyse (const Signal& left, const Signal& right, const StereoAnalysis::Settings& settings = {},
                                     int blockSize = 512)
    {
        StereoAnalysis analysis;
        analysis.prepare (rate, settings);
        for (size_t at = 0; at < left.size(); at += static_cast<size_t> (blockSize))
        {
            const auto n = std::min (left.size() - at, static_cast<size_t> (blockSize));
            analysis.add (left.data() + at, right.data() + at, static_cast<int> (n));
        }
        return analysis.finish();
    }

    Signal negated (const Signal& s) { return scaled (s, -1.0f); }

    Signal sum (const Signal& a, const Signal& b)
    {
        Signal s (a);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += b[i];
        return s;
    }

    // The signal with samples [from, to) taken from `other`.
    Signal spliced (Signal s, const Signal& other, double fromSeconds, double toSeconds)
    {
        const auto from = static_cast<size_t> (fromSeconds * rate), to = static_cast<size_t> (toSeconds * rate);
        std::copy (other.begin() + static_cast<std::ptrdiff_t> (from), other.begin() + static_cast<std::ptrdiff_t> (to),
                   s.begin() + static_cast<std::ptrdiff_t> (from));
        return s;
    }

    const char* const bandNames[] = { "Low", "Low Mid", "High Mid", "High" };
}

// Simple stereo pictures, in both phase modes: each figure of the whole signal and of every
// band at its known value.
TEST (StereoAnalysis, KnownPicturesGiveTheirFigures)
{
    const auto a = noise (5 * second, 11), b = noise (5 * second, 12);
    struct Case
    {
        const char* name;
        Signal left, right;
        std::optional<double> correlation; // empty: undefined
        double sideShare, monoFoldDb, tolerance;
    };
    const Case cases[] = {
        { "identical channels", a, a, 1.0, 0.0, 0.0, 1e-6 },
        { "unrelated noises", a, b, 0.0, 0.5, -3.01, 0.05 },
        { "left alone", a, Signal (a.size(), 0.0f), std::nullopt, 0.5, -3.01, 1e-4 },
        { "opposite channels", a, negated (a), -1.0, 1.0, MidSideSums::monoFoldFloorDb, 1e-6 },
    };
    for (const auto& settings : { StereoAnalysis::Settings {}, minimumPhaseSettings() })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (settings.linearPhase ? ", linear" : ", minimum"));
            const auto figures = analyse (c.left, c.right, settings);
            EXPECT_FALSE (figures.silent());
            EXPECT_EQ (figures.frames, 5 * second);
            EXPECT_FLOAT_EQ (figures.peak[0], peak (c.left));
            EXPECT_FLOAT_EQ (figures.peak[1], peak (c.right));
            EXPECT_TRUE (figures.outOfPhase.empty() == (c.correlation.value_or (0.0) > -0.5));

            std::vector<const StereoAnalysis::BandFigures*> measured { &figures.whole };
            for (const auto& band : figures.bands)
                measured.push_back (&band);
            for (size_t m = 0; m < measured.size(); ++m)
            {
                SCOPED_TRACE (m == 0 ? "broadband" : bandNames[m - 1]);
                const auto& band = *measured[m];
                // Fewer independent samples in the narrow low bands: their estimates scatter more.
                const double tolerance = m == 1 || m == 2 ? 2.0 * c.tolerance : c.tolerance;
                ASSERT_FALSE (band.silent);
                ASSERT_EQ (band.correlation.has_value(), c.correlation.has_value());
                ASSERT_EQ (band.correlationMin.has_value(), c.correlation.has_value());
                if (c.correlation)
                {
                    EXPECT_NEAR (*band.correlation, *c.correlation, tolerance);
                    EXPECT_LE (*band.correlationMin, *band.correlationP5);
                    EXPECT_NEAR (*band.correlationP5, *c.correlation, 0.5 + tolerance); // short windows scatter
                }
                EXPECT_NEAR (band.sideShare.value(), c.sideShare, tolerance);
                // A total cancellation reads the floor, or near it where the split's rounding leaves a trace.
                EXPECT_NEAR (band.monoFoldDb.value(), c.monoFoldDb, c.monoFoldDb < -100.0 ? 20.0 : 10.0 * tolerance);
                EXPECT_EQ (band.shortTerm.size(), 47u); // whole 400 ms windows stepped by 100 ms in 5 s
            }
        }
}

// Centred tones in three bands and one in opposite polarity in the fourth: the split finds
// that band out of phase and the others in phase, as the window would show them.
TEST (StereoAnalysis, EachBandIsMeasuredApart)
{
    const double tones[] = { 50.0, 400.0, 2500.0, 12000.0 };
    for (size_t opposite = 0; opposite < 4; ++opposite)
        for (const auto& settings : { StereoAnalysis::Settings {}, minimumPhaseSettings() })
        {
            SCOPED_TRACE (std::string (bandNames[opposite]) + (settings.linearPhase ? ", linear" : ", minimum"));
            Signal left (3 * second, 0.0f), right (3 * second, 0.0f);
            for (size_t b = 0; b < 4; ++b)
            {
                const auto tone = sine (tones[b], rate, 3 * second, 0.2f);
                left = sum (left, tone);
                right = sum (right, b == opposite ? negated (tone) : tone);
            }
            const auto figures = analyse (left, right, settings);
            for (size_t b = 0; b < 4; ++b)
            {
                SCOPED_TRACE (bandNames[b]);
                const double expected = b == opposite ? -1.0 : 1.0;
                EXPECT_NEAR (figures.bands[b].correlation.value(), expected, 0.01);
                EXPECT_NEAR (figures.bands[b].correlationMin.value(), expected, 0.02);
                EXPECT_NEAR (figures.bands[b].sideShare.value(), b == opposite ? 1.0 : 0.0, 0.01);
            }
            // Three tones with the fourth turned over: (3 - 1) / 4.
            EXPECT_NEAR (figures.whole.correlation.value(), 0.5, 0.01);
            ASSERT_FALSE (figures.outOfPhase.empty());
            for (const auto& stretch : figures.outOfPhase)
                EXPECT_EQ (stretch.band, static_cast<int> (opposite));
        }
}

// Noise in phase with two stretches in opposite polarity, 2.5 s and 0.7 s long: the long one is
// found where it is, in the whole signal and in every band; the short one only when the
// shortest stretch reported is lowered below it; partly opposite noise never.
TEST (StereoAnalysis, OutOfPhaseStretchesAreFoundWhereTheyAre)
{
    const auto a = noise (12 * second, 21);
    auto right = spliced (a, negated (a), 4.0, 6.5);
    right = spliced (right, negated (a), 8.0, 8.7);
    // Correlation about -0.2 here: out of phase by less than the threshold.
    right = spliced (right, sum (scaled (negated (a), 0.4f), scaled (noise (12 * second, 22), 1.8f)), 10.0, 11.5);

    for (const auto& base : { StereoAnalysis::Settings {}, minimumPhaseSettings() })
        for (const double shortest : { 1.0, 0.5 })
        {
            auto settings = base;
            settings.outOfPhaseSeconds = shortest;
            SCOPED_TRACE (std::string (settings.linearPhase ? "linear" : "minimum") + ", shortest " + std::to_string (shortest));
            const auto figures = analyse (a, right, settings);

            struct Expected
            {
                double start, end;
            };
            std::vector<Expected> expected { { 4.0, 6.5 } };
            if (shortest < 0.7)
                expected.push_back ({ 8.0, 8.7 });
            // Each in the whole signal and in every band, and nothing else.
            ASSERT_EQ (figures.outOfPhase.size(), 5 * expected.size());
            for (const auto& where : expected)
                for (int band = StereoAnalysis::broadband; band < 4; ++band)
                {
                    SCOPED_TRACE (testing::Message() << where.start << " s, band " << band);
                    const auto found = std::find_if (figures.outOfPhase.begin(), figures.outOfPhase.end(), [&] (const auto& stretch) {
                        return stretch.band == band && std::abs (stretch.start - where.start) <= 0.2;
                    });
                    ASSERT_NE (found, figures.outOfPhase.end());
                    EXPECT_NEAR (found->end, where.end, 0.2);
                    EXPECT_LT (found->lowest, -0.98);
                    // Tenths of a second.
                    EXPECT_NEAR (found->start * 10.0, std::round (found->start * 10.0), 1e-9);
                    EXPECT_NEAR (found->end * 10.0, std::round (found->end * 10.0), 1e-9);
                }
            EXPECT_TRUE (std::is_sorted (figures.outOfPhase.begin(), figures.outOfPhase.end(),
                                         [] (const auto& x, const auto& y) { return x.start < y.start; }));
            EXPECT_NEAR (figures.whole.correlationMin.value(), -1.0, 0.01);
        }
}

// Silence has no figures: every one is undefined, never a NaN, and so is a band with nothing in it.
TEST (StereoAnalysis, SilenceHasNoFigures)
{
    const Signal silence (2 * second, 0.0f);
    for (const auto& settings : { StereoAnalysis::Settings {}, minimumPhaseSettings() })
    {
        auto figures = analyse (silence, silence, settings);
        EXPECT_TRUE (figures.silent());
        EXPECT_EQ (figures.peak[0], 0.0f);
        EXPECT_TRUE (figures.outOfPhase.empty());
        for (const auto* band : { &figures.whole, &figures.bands[0], &figures.bands[3] })
        {
            EXPECT_TRUE (band->silent);
            EXPECT_FALSE (band->correlation || band->correlationMin || band->correlationP5 || band->sideShare || band->monoFoldDb);
            EXPECT_EQ (band->shortTerm.size(), 17u);
            EXPECT_TRUE (std::none_of (band->shortTerm.begin(), band->shortTerm.end(), [] (auto v) { return v.has_value(); }));
        }

        // A 2.5 kHz tone alone: the Low band holds only the split's leakage, far below it.
        const auto tone = sine (2500.0, rate, 2 * second);
        figures = analyse (tone, tone, settings);
        EXPECT_TRUE (figures.bands[0].silent);
        EXPECT_FALSE (figures.bands[0].correlation.has_value());
        EXPECT_FALSE (figures.bands[2].silent);
    }

    // A NaN or an infinity in the input counts as silence, as in the chain: it poisons nothing.
    auto damaged = noise (2 * second, 9), repaired = damaged;
    for (const size_t at : { 100u, 30000u, 60001u })
    {
        damaged[at] = at == 100u ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        repaired[at] = 0.0f;
    }
    const auto fromDamaged = analyse (damaged, repaired), fromRepaired = analyse (repaired, repaired);
    EXPECT_EQ (fromDamaged.whole.correlation, fromRepaired.whole.correlation);
    EXPECT_EQ (fromDamaged.bands[3].correlationMin, fromRepaired.bands[3].correlationMin);
    EXPECT_EQ (fromDamaged.peak, fromRepaired.peak);

    // Shorter than a window, and empty: no short-term figures, and no crash.
    const auto brief = noise (second / 4, 3);
    auto figures = analyse (brief, brief);
    EXPECT_NEAR (figures.whole.correlation.value(), 1.0, 1e-9);
    EXPECT_TRUE (figures.whole.shortTerm.empty());
    EXPECT_FALSE (figures.whole.correlationMin.has_value());
    figures = analyse ({}, {});
    EXPECT_TRUE (figures.silent());
    EXPECT_EQ (figures.frames, 0);
}

// Everything measured is the same, bit for bit, whatever the blocks the signal came in.
TEST (StereoAnalysis, FiguresDoNotDependOnTheBlockSize)
{
    const auto a = noise (4 * second + 1234, 31), b = noise (4 * second + 1234, 32);
    const auto left = a, right = spliced (sum (scaled (a, 0.7f), scaled (b, 0.3f)), negated (a), 1.5, 3.0);
    for (const auto& settings : { StereoAnalysis::Settings {}, minimumPhaseSettings() })
    {
        const auto reference = analyse (left, right, settings, 512);
        for (const int block : { 1, 37, 128, 4099, static_cast<int> (left.size()) })
        {
            SCOPED_TRACE (block);
            FigureComparison::expectSameFigures (analyse (left, right, settings, block), reference);
        }
    }
}

namespace
{
    // The figures of one stereo signal worked out directly from its two channels, with plain
    // loops: the formulas as written, in windows of 400 ms every 100 ms.
    struct Direct
    {
        double correlation, sideShare, monoFoldDb, lowest;
        std::vector<double> shortTerm; // NaN where silent

        Direct (const Signal& left, const Signal& right)
        {
            auto measure = [&] (size_t from, size_t to, double& lr, double& ll, double& rr, double& mm, double& ss) {
                lr = ll = rr = mm = ss = 0.0;
                for (size_t i = from; i < to; ++i)
                {
                    const auto l = static_cast<double> (left[i]), r = static_cast<double> (right[i]), m = (l + r) / 2.0, s = (l - r) / 2.0;
                    lr += l * r;
                    ll += l * l;
                    rr += r * r;
                    mm += m * m;
                    ss += s * s;
                }
            };
            double lr, ll, rr, mm, ss;
            measure (0, left.size(), lr, ll, rr, mm, ss);
            correlation = lr / std::sqrt (ll * rr);
            sideShare = ss / (mm + ss);
            monoFoldDb = 10.0 * std::log10 (2.0 * mm / (ll + rr));

            const auto step = static_cast<size_t> (rate / 10.0);
            double loudest = 0.0;
            std::vector<double> energies;
            for (size_t start = 0; start + 4 * step <= left.size(); start += step)
            {
                measure (start, start + 4 * step, lr, ll, rr, mm, ss);
                shortTerm.push_back (lr / std::sqrt (ll * rr));
                energies.push_back (ll + rr);
                loudest = std::max (loudest, ll + rr);
            }
            lowest = 1.0;
            for (size_t k = 0; k < shortTerm.size(); ++k)
            {
                if (energies[k] < 1e-6 * loudest)
                    shortTerm[k] = std::nan ("");
                else
                    lowest = std::min (lowest, shortTerm[k]);
            }
        }
    };

    // A band of the signal as the plug-in's chain plays it with that band soloed, lined up with
    // the input: a second route to the bands, through the chain's own mixing and output.
    BlockRunner<TestImager>::Stereo soloedBand (const Signal& left, const Signal& right, const StereoImager::Settings& base, int band)
    {
        auto settings = base;
        settings.soloBand = band;
        TestImager chain (rate, settings, 256);
        // The solo fades in over 20 ms: a hop of silence first, so the split's hops fall where
        // the analysis has them.
        const int lead = StereoImager::blockLengthForRate (rate) / 2;
        const int latency = chain.imager.latencySamples();
        Signal l (static_cast<size_t> (lead), 0.0f), r (l);
        l.insert (l.end(), left.begin(), left.end());
        r.insert (r.end(), right.begin(), right.end());
        l.resize (l.size() + static_cast<size_t> (latency), 0.0f);
        r.resize (l.size(), 0.0f);
        auto out = chain.process (l, r);
        const auto from = static_cast<std::ptrdiff_t> (lead + latency);
        return { Signal (out.left.begin() + from, out.left.begin() + from + static_cast<std::ptrdiff_t> (left.size())),
                 Signal (out.right.begin() + from, out.right.begin() + from + static_cast<std::ptrdiff_t> (left.size())) };
    }
}

// On a signal the analysis was not written around (partly related noises of unlike spectra,
// an opposite stretch, crossovers the spacing rule moves), every figure agrees with the
// formulas worked out directly: on the input for the whole signal, and on each band as the
// chain plays it soloed.
TEST (StereoAnalysis, FiguresAgreeWithADirectComputation)
{
    const int length = 6 * second + 777;
    const auto common = noise (length, 41), own = noise (length, 42);
    Signal left (common), right (static_cast<size_t> (length));
    float smoothed = 0.0f;
    for (size_t i = 0; i < right.size(); ++i)
    {
        smoothed += 0.05f * (own[i] - smoothed); // a dull noise of its own under the common one
        right[i] = 0.8f * common[i] + 3.0f * smoothed;
        left[i] += 0.3f * std::sin (static_cast<float> (i) * 0.031f);
    }
    right = spliced (right, negated (left), 2.0, 3.3);

    StereoImager::Settings chainSettings;
    chainSettings.crossover = { 300.0f, 350.0f, 5000.0f }; // the second moves up to 450 Hz
    for (const bool linear : { true, false })
    {
        SCOPED_TRACE (linear ? "linear" : "minimum");
        chainSettings.linearPhase = linear;
        StereoAnalysis::Settings settings;
        settings.crossovers = chainSettings.crossover;
        settings.linearPhase = linear;
        const auto figures = analyse (left, right, settings, 1000);
        EXPECT_EQ (figures.crossovers[1], 450.0f);

        auto compare = [] (const StereoAnalysis::BandFigures& measured, const Direct& direct, double tolerance) {
            EXPECT_NEAR (measured.correlation.value(), direct.correlation, tolerance);
            EXPECT_NEAR (measured.sideShare.value(), direct.sideShare, tolerance);
            EXPECT_NEAR (measured.monoFoldDb.value(), direct.monoFoldDb, 100.0 * tolerance);
            EXPECT_NEAR (measured.correlationMin.value(), direct.lowest, tolerance);
            ASSERT_EQ (measured.shortTerm.size(), direct.shortTerm.size());
            for (size_t k = 0; k < direct.shortTerm.size(); ++k)
            {
                if (std::isnan (direct.shortTerm[k]))
                    EXPECT_FALSE (measured.shortTerm[k].has_value()) << k;
                else
                    EXPECT_NEAR (measured.shortTerm[k].value(), direct.shortTerm[k], tolerance) << k;
            }
        };
        {
            SCOPED_TRACE ("broadband");
            compare (figures.whole, Direct (left, right), 1e-6);
        }
        for (int band = 0; band < 4; ++band)
        {
            SCOPED_TRACE (bandNames[band]);
            const auto played = soloedBand (left, right, chainSettings, band);
            // The chain's bands are rounded to float on the way out, the analysis keeps them exact.
            compare (figures.bands[static_cast<size_t> (band)], Direct (played.left, played.right), 1e-5);
        }
    }
}

using AnalysisIn = PerInstructionSet;

// Every copy of the analysis's code (its band split, the sums over each band's frames) gives the
// baseline's figures bit for bit, in both phase modes.
TEST_P (AnalysisIn, GivesTheBaselinesFigures)
{
    const auto a = noise (3 * second + 777, 41), b = noise (3 * second + 777, 42);
    const auto left = a, right = sum (scaled (a, 0.6f), scaled (b, 0.4f));
    for (const auto& settings : { StereoAnalysis::Settings {}, minimumPhaseSettings() })
    {
        SCOPED_TRACE (settings.linearPhase ? "linear phase" : "minimum phase");
        const auto ours = analyse (left, right, settings, 300);
        const auto baseline = [&] {
            const InstructionSets::Limit baselineOnly (InstructionSet::baseline);
            return analyse (left, right, settings, 300);
        }();
        EXPECT_TRUE (ours.bands[0].correlation.has_value());
        FigureComparison::expectSameFigures (ours, baseline);
    }
}

DAREDO_PER_INSTRUCTION_SET (AnalysisIn);
