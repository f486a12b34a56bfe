#pragma once

#include "FloatLanes.h"

// A fourth-order Linkwitz-Riley filter that runs up to four channels at once, one per SIMD lane.
//
// Structure, coefficients and state behaviour are those of the framework's Linkwitz-Riley filter
// (two cascaded state-variable sections, the same arithmetic in the same order), so each lane
// gives what that filter gives for its channel; a test holds the two together. Mid, side and
// synthetic side share one register instead of being filtered one sample and one channel at a
// time.
class LinkwitzRileyLanes
{
public:
    using Lanes = FloatLanes;

    enum class Type
    {
        lowpass,
        highpass,
        allpass
    };

    static constexpr std::size_t maxChannels = Lanes::size;

    LinkwitzRileyLanes() { update(); }

    // One sample of each of three channels.
    static Lanes fromChannels (float first, float second, float third) noexcept { return Lanes::of (first, second, third); }

    void setType (Type newType) noexcept { filterType = newType; }
    Type getType() const noexcept { return filterType; }

    void setCutoffFrequency (float newCutoffFrequencyHz) noexcept;
    float getCutoffFrequency() const noexcept { return cutoffFrequency; }

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    // Resets the state if it holds infinity or NaN, which the recursion would keep for good.
    void clearIfNotFinite() noexcept;

    // The coefficients and the state of the two sections, lane by lane. A kernel that runs
    // two of these filters side by side in wider registers reads and writes them directly.
    struct Coefficients
    {
        Lanes g, r2, r2PlusG, h;
    };
    struct State
    {
        Lanes s1, s2, s3, s4;
    };
    const Coefficients& coefficients() const noexcept { return coefficient; }
    State& state() noexcept { return sections; }

    // The low-pass output and its complement (the all-pass response minus the low-pass).
    void processSample (Lanes input, Lanes& outputLow, Lanes& outputHigh) noexcept
    {
        const auto [g, r2, r2PlusG, h] = coefficient;
        auto& [s1, s2, s3, s4] = sections;
        const auto yH = (input - r2PlusG * s1 - s2) * h;
        const auto yB = g * yH + s1;
        s1 = g * yH + yB;
        const auto yL = g * yB + s2;
        s2 = g * yB + yL;

        const auto yH2 = (yL - r2PlusG * s3 - s4) * h;
        const auto yB2 = g * yH2 + s3;
        s3 = g * yH2 + yB2;
        const auto yL2 = g * yB2 + s4;
        s4 = g * yB2 + yL2;

        outputLow = yL2;
        outputHigh = yL - r2 * yB + yH - yL2;
    }

    // The one-output response of the filter's type.
    Lanes processSample (Lanes input) noexcept
    {
        const auto [g, r2, r2PlusG, h] = coefficient;
        auto& [s1, s2, s3, s4] = sections;
        const auto yH = (input - r2PlusG * s1 - s2) * h;
        const auto yB = g * yH + s1;
        s1 = g * yH + yB;
        const auto yL = g * yB + s2;
        s2 = g * yB + yL;

        if (filterType == Type::allpass)
            return yL - r2 * yB + yH;

        const auto yH2 = ((filterType == Type::lowpass ? yL : yH) - r2PlusG * s3 - s4) * h;
        const auto yB2 = g * yH2 + s3;
        s3 = g * yH2 + yB2;
        const auto yL2 = g * yB2 + s4;
        s4 = g * yB2 + yL2;

        return filterType == Type::lowpass ? yL2 : yH2;
    }

private:
    void update() noexcept;

    Type filterType = Type::lowpass;
    float cutoffFrequency = 2000.0f;
    double sampleRate = 44100.0;

    Coefficients coefficient;
    State sections;
};
