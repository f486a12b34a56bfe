#include "Signals.h"
#include "analysis/MonoVerdict.h"

#include <gtest/gtest.h>

using namespace Signals;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int length = 3 * 44100;

    StereoAnalysis::Figures analyse (const Signal& left, const Signal& right)
    {
        StereoAnalysis analysis;
        analysis.prepare (rate, {});
        analysis.add (left.data(), right.data(), static_cast<int> (left.size()));
        return analysis.finish();
    }
}

// Measured signals: in phase passes, silence is silent, and one band turned over among
// centred ones fails with reasons that name that band alone.
TEST (MonoVerdict, NamesTheBandThatFails)
{
    const auto a = noise (length, 7);
    auto verdict = MonoVerdict::of (analyse (a, a));
    EXPECT_EQ (verdict.outcome, MonoVerdict::Outcome::pass);
    EXPECT_TRUE (verdict.reasons.empty());

    const Signal silence (length, 0.0f);
    EXPECT_STREQ (MonoVerdict::of (analyse (silence, silence)).name(), "silent");

    Signal left (length, 0.0f), right (length, 0.0f);
    const double tones[] = { 60.0, 300.0, 2450.0, 15000.0 }; // each far from the crossovers
    for (size_t band = 0; band < 4; ++band)
    {
        const auto tone = sine (tones[band], rate, length, 0.2f);
        for (size_t i = 0; i < tone.size(); ++i)
        {
            left[i] += tone[i];
            right[i] += band == 2 ? -tone[i] : tone[i];
        }
    }
    verdict = MonoVerdict::of (analyse (left, right));
    EXPECT_STREQ (verdict.name(), "fail");
    ASSERT_EQ (verdict.reasons.size(), 2u);
    EXPECT_EQ (verdict.reasons[0], "High Mid: correlation \u22121.00, below \u22120.20");
    EXPECT_EQ (verdict.reasons[1], "High Mid: out of phase 0:00.0\u20130:03.0, lowest \u22121.00");
}

// The limit is the caller's; a stretch fails whatever the whole-file figure; a band that is
// silent or a correlation that is undefined fails nothing.
TEST (MonoVerdict, FollowsTheLimitAndTheStretches)
{
    StereoAnalysis::Figures figures;
    figures.whole.silent = false;
    figures.whole.correlation = 0.4;
    figures.bands[1].silent = false;
    figures.bands[1].correlation = -0.3;
    figures.bands[0].correlation = -0.9; // silent: not heard, not judged
    figures.bands[3].silent = false;     // one channel silent: no correlation

    EXPECT_EQ (MonoVerdict::of (figures).reasons, std::vector<std::string> { "Low Mid: correlation \u22120.30, below \u22120.20" });
    EXPECT_EQ (MonoVerdict::of (figures, -0.5).outcome, MonoVerdict::Outcome::pass);

    figures.outOfPhase.push_back ({ 2, 12.3, 14.1, -0.93 });
    const auto verdict = MonoVerdict::of (figures, -0.5);
    EXPECT_EQ (verdict.outcome, MonoVerdict::Outcome::fail);
    EXPECT_EQ (verdict.reasons, std::vector<std::string> { "High Mid: out of phase 0:12.3\u20130:14.1, lowest \u22120.93" });
}
