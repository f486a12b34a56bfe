#include "StereoImager.h"

#include "BandEnergy.h"
#include "FiniteSamples.h"
#include "MathConstants.h"
#include "OutputEnergy.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Stereoize diffuser: four all-pass stages at unrelated delays, so their echoes never line up.
    constexpr std::array<double, StereoImager::numDiffuserStages> diffuserDelaysMs { 2.13, 3.71, 5.87, 8.29 };
    constexpr double stereoizeCornerHz = 180.0;
    constexpr double analysisTimeConstantSeconds = 0.3;
    constexpr int scopeDecimation = 8;
}

void StereoImager::prepare (double sampleRate, int)
{
    currentSampleRate = sampleRate;

    lin.prepare (blockLengthForRate (sampleRate));
    linearActive = settings.linearPhase;

    minPhase.prepare (sampleRate);
    applyCrossovers();
    instructions = InstructionSets::chosen();

    const double rho = std::exp (-1.0 / (analysisTimeConstantSeconds * sampleRate));
    for (size_t k = 0; k < rhoPowers.size(); ++k)
        rhoPowers[k] = std::pow (rho, static_cast<double> (k));
    for (size_t i = 0; i < runWeights.size(); ++i)
        runWeights[i] = rhoPowers[runLength - 1 - i];

    for (size_t stage = 0; stage < diffuser.size(); ++stage)
        diffuser[stage].prepare (SchroederAllpass::lengthFor (diffuserDelaysMs[stage], sampleRate));
    hpCoef = static_cast<float> (std::exp (-2.0 * MathConstants<double>::pi * stereoizeCornerHz / sampleRate));

    const int longRamp = static_cast<int> (std::floor (0.03 * sampleRate));
    const int soloRamp = static_cast<int> (std::floor (0.02 * sampleRate));
    for (size_t b = 0; b < numBands; ++b)
    {
        widthSmooth[b].reset (longRamp);
        mixSmooth[b].reset (longRamp);
        soloSmooth[b].reset (soloRamp);
    }
    for (auto* s : { &stereoizeSmooth, &rotateSmooth, &outSmooth, &monoSmooth })
        s->reset (longRamp);
    // Start from the controls as they stand, bypasses aside: a bypassed state fades in.
    setSmootherTargets (false, -1, true);

    reset();
}

void StereoImager::reset() noexcept
{
    lin.clear();
    minPhase.reset();
    for (auto& stage : diffuser)
        stage.reset();
    hpPrevIn = 0.0f;
    hpPrevOut = 0.0;

    sumLR = sumLL = sumRR = 0.0;
    bandMidEnergy.fill (0.0);
    bandSideEnergyIn.fill (0.0);
    bandSideEnergyOut.fill (0.0);
}

void StereoImager::setSettings (const Settings& newSettings) noexcept
{
    settings = newSettings;
    if (settings.linearPhase != linearActive)
    {
        linearActive = settings.linearPhase;
        lin.clear();
        minPhase.reset();
    }
    applyCrossovers();
    setSmootherTargets (true, settings.soloBand, false);
}

int StereoImager::latencySamples() const noexcept
{
    return linearActive ? linearLatencyFor (lin.blockLength()) : 0;
}

void StereoImager::applyCrossovers() noexcept
{
    crossovers = BandSplit::effectiveCrossovers (settings.crossover, currentSampleRate);
    minPhase.setCrossovers (crossovers);
}

void StereoImager::setSmootherTargets (bool honourBypasses, int solo, bool jump) noexcept
{
    // The global bypass sends everything to neutral, a band bypass only that band's mix;
    // the crossover split and its latency stay either way.
    const bool neutral = honourBypasses && settings.bypass;
    auto set = [jump] (LinearSmoother& smoother, float value) {
        if (jump)
            smoother.setCurrentAndTargetValue (value);
        else
            smoother.setTargetValue (value);
    };
    auto fraction = [] (float percent) { return percent / 100.0f; };

    for (size_t b = 0; b < numBands; ++b)
    {
        const bool bandBypassed = honourBypasses && settings.bandBypass[b];
        set (widthSmooth[b], neutral ? 1.0f : fraction (settings.width[b]));
        set (mixSmooth[b], neutral || bandBypassed ? 0.0f : fraction (settings.mix[b]));
        set (soloSmooth[b], solo < 0 || solo == static_cast<int> (b) ? 1.0f : 0.0f);
    }
    set (stereoizeSmooth, neutral ? 0.0f : fraction (settings.stereoize));
    set (rotateSmooth, neutral ? 0.0f : settings.rotate);
    set (outSmooth, neutral ? 1.0f : gainForDecibels (settings.output));
    set (monoSmooth, neutral || ! settings.mono ? 0.0f : 1.0f);
}

float StereoImager::gainForDecibels (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

void StereoImager::process (float* left, float* right, int numSamples) noexcept
{
    if (lin.blockLength() == 0)
        return; // never prepared: the audio passes as it came, in either phase mode
    for (int done = 0; done < numSamples;)
    {
        int length = std::min (numSamples - done, runLength);
        if (linearActive)
            length = std::min (length, lin.samplesToHopEnd());
        if (length <= 0)
            break; // never prepared
        InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE { runChunk (left + done, right + done, length); });
        done += length;
    }
    publishAnalysis();
}

DAREDO_ALWAYS_INLINE inline void StereoImager::runChunk (float* left, float* right, int numSamples) noexcept
{
    // A NaN or infinity from the host (a failing plug-in before us, a damaged file) would poison
    // the recursive filters and the analysis sums until the next prepare, so it enters as silence.
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        const float l = FiniteSamples::finiteOrSilent (left[i]), r = FiniteSamples::finiteOrSilent (right[i]);
        // Halved before the sum, so that samples near the top of the float range cannot overflow;
        // the same values as halving the sum wherever that does not overflow.
        run.mid[i] = 0.5f * l + 0.5f * r;
        run.side[i] = 0.5f * l - 0.5f * r;
    }
    synthesiseSide (numSamples);

    const std::array<const float*, numSignals> signals { run.mid.data(), run.side.data(), run.synth.data() };
    BandFrames bands;
    if (linearActive)
    {
        lin.write (signals, numSamples);
        for (int sig = 0; sig < numSignals; ++sig)
            bands[static_cast<size_t> (sig)] = lin.frames (sig, numSamples);
    }
    else
    {
        auto& frames = run.bandFrames;
        minPhase.process (signals, numSamples, { frames[0].data(), frames[1].data(), frames[2].data() });
        bands = { frames[0].data(), frames[1].data(), frames[2].data() };
    }

    // Width, stereoize and mix touch only the side; a band's mid passes as it came.
    mixBands (bands, numSamples);
    measureBands (bands, numSamples);
    writeOutput (left, right, numSamples);
    // Samples near the top of the float range can still overflow on the way out.
    FiniteSamples::limit (left, static_cast<size_t> (numSamples));
    FiniteSamples::limit (right, static_cast<size_t> (numSamples));
    measureOutput (left, right, numSamples);
    feedScope (left, right, bands[BandSplit::mid], numSamples);

    if (linearActive)
        lin.advance (numSamples, crossovers, currentSampleRate);
}

DAREDO_ALWAYS_INLINE inline void StereoImager::synthesiseSide (int numSamples) noexcept
{
    // Only the mid above the lowest octaves feeds the synthetic side: a decorrelated bass
    // would make the low end wander.
    const auto n = static_cast<size_t> (numSamples);
    const float* __restrict mid = run.mid.data();
    float* __restrict const synth = run.synth.data();
    // The state in locals through the run: as members, every sample would store them and load
    // them back (the output array could alias them), a memory round trip in the recursion.
    float previousIn = hpPrevIn;
    double y = hpPrevOut;
    // y (i) = x (i) - x (i - 1) + a y (i - 1), four samples at a time, each of them from the
    // output before the four: a recursion sample by sample waits for every multiply and add in
    // turn, this one once per four samples. In double, so that the longer sums round no worse
    // than the recursion did in float.
    const double a1 = static_cast<double> (hpCoef), a2 = a1 * a1, a3 = a2 * a1, a4 = a3 * a1;
    size_t s = 0;
    for (; s + 4 <= n; s += 4)
    {
        const double u0 = static_cast<double> (mid[s]) - static_cast<double> (previousIn);
        const double u1 = static_cast<double> (mid[s + 1]) - static_cast<double> (mid[s]);
        const double u2 = static_cast<double> (mid[s + 2]) - static_cast<double> (mid[s + 1]);
        const double u3 = static_cast<double> (mid[s + 3]) - static_cast<double> (mid[s + 2]);
        synth[s] = static_cast<float> (u0 + a1 * y);
        synth[s + 1] = static_cast<float> ((u1 + a1 * u0) + a2 * y);
        synth[s + 2] = static_cast<float> ((u2 + a1 * u1 + a2 * u0) + a3 * y);
        y = (u3 + a1 * u2 + a2 * u1 + a3 * u0) + a4 * y;
        synth[s + 3] = static_cast<float> (y);
        previousIn = mid[s + 3];
    }
    for (; s < n; ++s)
    {
        y = (static_cast<double> (mid[s]) - static_cast<double> (previousIn)) + a1 * y;
        previousIn = mid[s];
        synth[s] = static_cast<float> (y);
    }
    hpPrevIn = previousIn;
    // An overflow would stay in the filter and the diffuser's loops for good.
    hpPrevOut = std::isfinite (y) ? y : 0.0;

    for (auto& stage : diffuser)
    {
        stage.process (synth, numSamples);
        stage.clearIfNotFinite();
    }

    if (stereoizeSmooth.isSmoothing())
    {
        for (size_t i = 0; i < n; ++i)
            synth[i] *= stereoizeSmooth.getNextValue() * 0.7f;
    }
    else
    {
        const float amount = stereoizeSmooth.getTargetValue() * 0.7f;
        for (size_t i = 0; i < n; ++i)
            synth[i] *= amount;
    }
}

DAREDO_ALWAYS_INLINE inline void StereoImager::mixBands (const BandFrames& bands, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);

    // The run in two passes, each a loop without a branch over frames of four bands: the
    // processed side of every band, then the sums over the bands heard. Each gain comes as four
    // values per sample, one per band.
    auto mixRun = [&] (auto widthAt, auto mixAt, auto soloAt) {
        const float* __restrict side = bands[BandSplit::side];
        const float* __restrict synth = bands[BandSplit::synth];
        float* __restrict processed = run.processedSide.data();
        for (size_t i = 0; i < n; ++i)
        {
            const float* width = widthAt (i);
            const float* mix = mixAt (i);
            for (size_t b = 0; b < numBands; ++b)
            {
                const size_t at = numBands * i + b;
                processed[at] = side[at] + mix[b] * (width[b] * (side[at] + synth[at]) - side[at]);
            }
        }
        // Lanes 0 and 2 and lanes 1 and 3 first, as a four-lane register adds its lanes.
        auto bandSum = [] (const float* solo, const float* frame) {
            return (solo[0] * frame[0] + solo[2] * frame[2]) + (solo[1] * frame[1] + solo[3] * frame[3]);
        };
        const float* __restrict mid = bands[BandSplit::mid];
        for (size_t i = 0; i < n; ++i)
        {
            const float* solo = soloAt (i);
            run.midSum[i] = bandSum (solo, mid + numBands * i);
            run.sideSum[i] = bandSum (solo, processed + numBands * i);
        }
    };

    auto resting = [] (const std::array<LinearSmoother, numBands>& smoothers) {
        return std::none_of (smoothers.begin(), smoothers.end(), [] (const LinearSmoother& s) { return s.isSmoothing(); });
    };
    if (resting (widthSmooth) && resting (mixSmooth) && resting (soloSmooth))
    {
        // A smoother at rest gives its target on every sample, so it need not be stepped.
        std::array<float, numBands> width, mix, solo;
        for (size_t b = 0; b < numBands; ++b)
        {
            width[b] = widthSmooth[b].getTargetValue();
            mix[b] = mixSmooth[b].getTargetValue();
            solo[b] = soloSmooth[b].getTargetValue();
        }
        auto same = [] (const std::array<float, numBands>& gains) { return [&gains] (size_t) { return gains.data(); }; };
        mixRun (same (width), same (mix), same (solo));
        return;
    }

    // Moving: each band's values for the whole run first, a smoother at a time.
    auto stepAll = [n] (std::array<LinearSmoother, numBands>& smoothers, std::array<float, numBands * runLength>& lanes) {
        for (size_t b = 0; b < numBands; ++b)
            for (size_t i = 0; i < n; ++i)
                lanes[numBands * i + b] = smoothers[b].getNextValue();
    };
    auto& [width, mix, solo] = run.bandGains;
    stepAll (widthSmooth, width);
    stepAll (mixSmooth, mix);
    stepAll (soloSmooth, solo);
    auto at = [] (const std::array<float, numBands * runLength>& lanes) {
        return [&lanes] (size_t i) { return lanes.data() + numBands * i; };
    };
    mixRun (at (width), at (mix), at (solo));
}

void StereoImager::measureBands (const BandFrames& bands, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    const double* weights = runWeights.data() + (runLength - n);
    const BandEnergy::Frames frames { bands[BandSplit::mid], bands[BandSplit::side], run.processedSide.data() };
    const auto added = BandEnergy::weighted (frames, weights, n, instructions);

    const double decay = rhoPowers[n];
    const std::array<std::array<double, numBands>*, BandEnergy::numMeasured> sums { &bandMidEnergy, &bandSideEnergyIn,
                                                                                    &bandSideEnergyOut };
    for (size_t signal = 0; signal < BandEnergy::numMeasured; ++signal)
        for (size_t b = 0; b < numBands; ++b)
            (*sums[signal])[b] = decay * (*sums[signal])[b] + added[signal][b];
}

DAREDO_ALWAYS_INLINE inline void StereoImager::writeOutput (float* left, float* right, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    const float* midSum = run.midSum.data();
    const float* sideSum = run.sideSum.data();
    float* gains = run.gain.data();

    if (rotateSmooth.isSmoothing() || monoSmooth.isSmoothing() || outSmooth.isSmoothing())
    {
        for (size_t i = 0; i < n; ++i)
        {
            float l = midSum[i] + sideSum[i];
            float r = midSum[i] - sideSum[i];
            rotateAndFold (l, r, rotateSmooth.getNextValue(), monoSmooth.getNextValue());
            gains[i] = outSmooth.getNextValue();
            left[i] = l * gains[i];
            right[i] = r * gains[i];
        }
        return;
    }

    // Smoothers at rest give their targets on every sample; without rotation or fold the
    // run is plain array arithmetic.
    const float degrees = rotateSmooth.getTargetValue(), mono = monoSmooth.getTargetValue();
    const float gain = outSmooth.getTargetValue();
    std::fill (gains, gains + n, gain);
    if (isRotation (degrees) || isFold (mono))
    {
        // Each step a pass of its own over the run, in the order rotateAndFold takes them, so
        // that every pass is branch-free array arithmetic.
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = midSum[i] + sideSum[i];
            right[i] = midSum[i] - sideSum[i];
        }
        if (isRotation (degrees))
        {
            setRotation (degrees);
            const float c = rotationCos, s = rotationSin;
            for (size_t i = 0; i < n; ++i)
            {
                const float l = left[i], r = right[i];
                left[i] = l * c - r * s;
                right[i] = l * s + r * c;
            }
        }
        if (isFold (mono))
        {
            for (size_t i = 0; i < n; ++i)
            {
                const float centre = 0.5f * left[i] + 0.5f * right[i];
                left[i] += mono * (centre - left[i]);
                right[i] += mono * (centre - right[i]);
            }
        }
        for (size_t i = 0; i < n; ++i)
        {
            left[i] *= gain;
            right[i] *= gain;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = (midSum[i] + sideSum[i]) * gain;
        right[i] = (midSum[i] - sideSum[i]) * gain;
    }
}

void StereoImager::setRotation (float degrees) noexcept
{
    if (degrees != rotationDegrees)
    {
        rotationDegrees = degrees;
        const float theta = degrees * MathConstants<float>::pi / 180.0f;
        rotationCos = std::cos (theta);
        rotationSin = std::sin (theta);
    }
}

void StereoImager::rotateAndFold (float& left, float& right, float degrees, float mono) noexcept
{
    if (isRotation (degrees))
    {
        setRotation (degrees);
        const float rotatedLeft = left * rotationCos - right * rotationSin;
        const float rotatedRight = left * rotationSin + right * rotationCos;
        left = rotatedLeft;
        right = rotatedRight;
    }

    if (isFold (mono))
    {
        const float centre = 0.5f * left + 0.5f * right;
        left += mono * (centre - left);
        right += mono * (centre - right);
    }
}

void StereoImager::measureOutput (const float* left, const float* right, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    const double* weights = runWeights.data() + (runLength - n);
    const auto added = OutputEnergy::weighted (left, right, weights, n, instructions);
    const double decay = rhoPowers[n];
    sumLR = decay * sumLR + added.leftRight;
    sumLL = decay * sumLL + added.leftLeft;
    sumRR = decay * sumRR + added.rightRight;
}

void StereoImager::feedScope (const float* left, const float* right, const float* midFrames, int numSamples) noexcept
{
    // With a focus band the scope shows that band alone (a band it does not have: nothing).
    const int focus = focusBand.load (std::memory_order_relaxed);
    const bool focusOnBand = focus >= 0 && focus < numBands;

    // Every eighth sample, counted across runs and blocks.
    for (auto i = static_cast<size_t> (scopeDecimation - 1 - scopeDecimator); i < static_cast<size_t> (numSamples);
         i += scopeDecimation)
    {
        float l = left[i], r = right[i];
        if (focus >= 0)
        {
            const size_t at = numBands * i + static_cast<size_t> (focus);
            const float focusMid = focusOnBand ? midFrames[at] : 0.0f;
            const float focusSide = focusOnBand ? run.processedSide[at] : 0.0f;
            l = FiniteSamples::limited ((focusMid + focusSide) * run.gain[i]);
            r = FiniteSamples::limited ((focusMid - focusSide) * run.gain[i]);
        }
        const int position = published.scopeWritePos.load (std::memory_order_relaxed);
        published.scopeL[static_cast<size_t> (position)].store (l, std::memory_order_relaxed);
        published.scopeR[static_cast<size_t> (position)].store (r, std::memory_order_relaxed);
        published.scopeWritePos.store ((position + 1) % scopeSize, std::memory_order_relaxed);
    }
    scopeDecimator = (scopeDecimator + numSamples) % scopeDecimation;
}

void StereoImager::publishAnalysis() noexcept
{
    auto share = [] (double side, double mid) { return static_cast<float> (side / std::max (mid + side, 1e-20)); };

    // Samples at the very top of the float range can still overflow on the way out; a sum that
    // became infinite would never decay, so the measurement starts again instead.
    auto restartIfNotFinite = [] (auto&... sums) {
        if (! (std::isfinite (sums) && ...))
            ((sums = 0.0), ...);
    };
    restartIfNotFinite (sumLR, sumLL, sumRR);
    for (size_t b = 0; b < numBands; ++b)
        restartIfNotFinite (bandMidEnergy[b], bandSideEnergyIn[b], bandSideEnergyOut[b]);

    published.correlation.store (static_cast<float> (sumLR / std::sqrt (std::max (sumLL * sumRR, 1e-20))), std::memory_order_relaxed);
    for (size_t b = 0; b < numBands; ++b)
    {
        published.bandSideIn[b].store (share (bandSideEnergyIn[b], bandMidEnergy[b]), std::memory_order_relaxed);
        published.bandSideOut[b].store (share (bandSideEnergyOut[b], bandMidEnergy[b]), std::memory_order_relaxed);
    }
}
