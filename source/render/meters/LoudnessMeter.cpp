/*
 * Turns stereo samples into mid and side, filters each with its own libebur128 state, and cuts the
 * stream into hops of a tenth of a second. At the end of each hop, once four have passed, endHop
 * reads the energy of the last four and adds one block to each of two gates, from which figures()
 * takes its results. The filters exist only after prepare has succeeded; without them add and
 * figures do nothing.
 */
#include "LoudnessMeter.h"

#include "dsp/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace
{
    double energyOf (ebur128_state* state, int (*measure) (ebur128_state*, double*))
    {
        double lufs = 0.0;
        // A failed measurement counts as an energy of 0, the same as silence.
        return measure (state, &lufs) == EBUR128_SUCCESS ? GatedLoudness::energyOf (lufs) : 0.0;
    }

    int lastHundredMilliseconds (ebur128_state* state, double* lufs) { return ebur128_loudness_window (state, 100, lufs); }
}

void LoudnessMeter::Release::operator() (ebur128_state* state) const noexcept { ebur128_destroy (&state); }

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::prepare (double sampleRate)
{
    // Cleared before the rate is checked, so that a failed prepare leaves no earlier signal's
    // filters or blocks behind.
    mid.reset();
    side.reset();
    stereo.clear();
    fold.clear();
    hops = inHop = 0;
    const auto rate = std::lround (sampleRate);
    if (rate <= 0)
        return false;
    // Momentary mode alone: the filter and its 400 ms of history, without blocks of its own.
    for (auto* state : { &mid, &side })
    {
        state->reset (ebur128_init (1, static_cast<unsigned long> (rate), EBUR128_MODE_M));
        if (*state == nullptr || ebur128_set_channel (state->get(), 0, EBUR128_DUAL_MONO) != EBUR128_SUCCESS)
        {
            mid.reset();
            side.reset();
            return false;
        }
    }
    const auto frames = static_cast<std::size_t> (rate);
    hopFrames = (frames + 5) / 10;
    // At 44100 Hz both sides are 4410 frames. At 11025 Hz the hop rounds up to 1103 while the
    // library's window is 1102, so a window would miss one frame of its hop.
    windowIsHop = frames * 100 / 1000 == hopFrames;
    return true;
}

void LoudnessMeter::add (const float* left, const float* right, int numFrames)
{
    if (mid == nullptr)
        return;
    for (std::size_t done = 0, total = static_cast<std::size_t> (std::max (numFrames, 0)); done < total;)
    {
        // Never runs past the end of a hop: endHop reads the filters' latest window, which must
        // end exactly there.
        const auto n = std::min ({ chunk, total - done, hopFrames - inHop });
        for (std::size_t i = 0; i < n; ++i)
        {
            const float l = FiniteSamples::finiteOrSilent (left[done + i]);
            const float r = FiniteSamples::finiteOrSilent (right[done + i]);
            // With the dual mono weight each square counts twice. For left 1 and right 0, mid and
            // side are both 0.5, and 2 * 0.25 + 2 * 0.25 gives 1, the energy of left and right.
            midChunk[i] = 0.5f * l + 0.5f * r;
            sideChunk[i] = 0.5f * l - 0.5f * r;
        }
        ebur128_add_frames_float (mid.get(), midChunk.data(), n);
        ebur128_add_frames_float (side.get(), sideChunk.data(), n);
        done += n;
        inHop += n;
        if (inHop == hopFrames)
            endHop();
    }
}

void LoudnessMeter::endHop()
{
    inHop = 0;
    // The fifth hop overwrites slot 0, so the arrays hold the last four hops; their order within
    // the arrays does not matter to a mean.
    const auto slot = hops++ % hopsPerBlock;
    if (windowIsHop)
    {
        midHops[slot] = energyOf (mid.get(), lastHundredMilliseconds);
        sideHops[slot] = energyOf (side.get(), lastHundredMilliseconds);
    }
    // The first block needs four whole hops; a shorter signal adds none, and its loudness stays
    // empty.
    if (hops < hopsPerBlock)
        return;

    double midBlock = 0.0, sideBlock = 0.0;
    if (windowIsHop)
    {
        for (std::size_t k = 0; k < hopsPerBlock; ++k)
        {
            midBlock += midHops[k];
            sideBlock += sideHops[k];
        }
        midBlock /= static_cast<double> (hopsPerBlock);
        sideBlock /= static_cast<double> (hopsPerBlock);
    }
    else
    {
        midBlock = energyOf (mid.get(), ebur128_loudness_momentary);
        sideBlock = energyOf (side.get(), ebur128_loudness_momentary);
    }
    stereo.add (midBlock + sideBlock);
    fold.add (midBlock);
}

LoudnessMeter::Figures LoudnessMeter::figures() const
{
    Figures figures;
    if (mid == nullptr)
        return figures;
    figures.loudnessLufs = stereo.lufs();
    figures.monoLoudnessLufs = fold.lufs();
    return figures;
}
