#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Sums over a stretch of a stereo signal held as mid and side, from which every figure of its
// width follows: with L = M + S and R = M - S, the sum of L R is the sum of M squared less the
// sum of S squared, and each channel's energy is that of M and S plus or minus twice their
// product. A band of the split is kept this way too, so band and broadband figures come from
// the same arithmetic.
struct MidSideSums
{
    double midMid = 0.0, sideSide = 0.0, midSide = 0.0;
    std::int64_t frames = 0;

    // Adds `count` samples, read every `stride` floats, in sample order and in double, so that
    // the sums do not depend on how a signal was cut into runs.
    void add (const float* mid, const float* side, std::size_t stride, std::size_t count) noexcept;

    // The same for four signals at once whose samples come interleaved, four floats a frame
    // (the bands of a split): each one's sums exactly as add() with a stride of four makes them,
    // the four run side by side.
    static constexpr std::size_t interleaved = 4;
    static void addInterleaved (const std::array<MidSideSums*, interleaved>& sums, const float* mid, const float* side,
                                std::size_t count) noexcept;
    MidSideSums& operator+= (const MidSideSums& other) noexcept;

    // The sum of L squared plus R squared.
    double energy() const noexcept { return 2.0 * (midMid + sideSide); }
    double leftEnergy() const noexcept;
    double rightEnergy() const noexcept;

    // Undefined when a channel is silent: so is a channel this far below the other, where the
    // split's own rounding is all it holds.
    static constexpr double silentChannelRatio = 1e-12;
    std::optional<double> correlation() const noexcept;

    // The side's part of the energy, mid and side together; undefined for silence.
    std::optional<double> sideShare() const noexcept;

    // The level of the mono fold against the stereo signal: 10 log10 (2 sum M^2 / sum (L^2 + R^2)).
    // Channels that cancel completely read this floor rather than minus infinity.
    static constexpr double monoFoldFloorDb = -120.0;
    std::optional<double> monoFoldDb() const noexcept;
};
