/*
 * Splits stereo audio into mid and side, divides both and a synthetic side into four bands, sets
 * each band's width, mix and solo, and decodes back to left and right. Both audio callbacks enter
 * processWithHostBypass, which hands parts of the buffer to processChain; that reads the
 * parameters and has runSamples cut each part into chunks for runChunk. The stages of a chunk pass
 * data through the shared run buffers, so their order matters. Smoothers, filter memory and
 * decaying sums carry over between chunks, and atomics hand latency, meter and scope values out.
 */
#include "StereoProcessor.h"

#include "FiniteSamples.h"
#include "ParameterIds.h"
#include "StateReader.h"
#include "StereoWindow.h"
#include "qv/ScaledEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Names the parameter tree and is also what the state reader is given on loading, so both must
    // stay the same identifier.
    const juce::Identifier treeType { "QVStereo" };

    // Stereoize diffuser: four all-pass stages at unrelated delays, so their echoes never line up.
    constexpr std::array<double, 4> diffuserDelaysMs { 2.13, 3.71, 5.87, 8.29 };
    constexpr double stereoizeCornerHz = 180.0;
    // After 0.3 seconds a sample counts for 1/e, about 37 percent, of its first weight in the
    // meter sums.
    constexpr double analysisTimeConstantSeconds = 0.3;
    // At 48000 Hz this leaves 6000 scope points per second.
    constexpr int scopeDecimation = 8;
    constexpr double hostBypassFadeSeconds = 0.005;
    // Blocks the host bypass's delay line takes whole; longer ones are processed in parts.
    constexpr int smallestBypassBlock = 1024;

    // Analysis sums run in double precision.
    double squared (float x) noexcept { return static_cast<double> (x) * static_cast<double> (x); }

    // One row per parameter, in the order hosts list them. A row with choices is a choice parameter.
    struct ParameterSpec
    {
        // In a choice row only the ID, the name and the choices are read; its default is the first
        // choice, index 0.
        const char* id;
        const char* name;
        float start, end, step, skew, defaultValue;
        const char* unit;
        std::array<const char*, 2> choices;
    };

    constexpr std::array<const char*, 2> offOn { "Off", "On" };
    // A null first entry is what makes layout() build a float parameter from the row.
    constexpr std::array<const char*, 2> notAChoice { nullptr, nullptr };

    // Crossover skews put the geometric mean of each range at mid-travel.
    const ParameterSpec parameterTable[] = {
        { "bypass", "Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "w1", "Low", 0, 200, 1, 1, 100, "%", notAChoice },
        { "w2", "Low Mid", 0, 200, 1, 1, 100, "%", notAChoice },
        { "w3", "High Mid", 0, 200, 1, 1, 100, "%", notAChoice },
        { "w4", "High", 0, 200, 1, 1, 100, "%", notAChoice },
        { "x1", "Cross 1", 40, 400, 1, 0.48605669f, 120, "Hz", notAChoice },
        { "x2", "Cross 2", 300, 3000, 1, 0.48605669f, 1000, "Hz", notAChoice },
        { "x3", "Cross 3", 2000, 12000, 1, 0.55979037f, 6000, "Hz", notAChoice },
        { "stereoize", "Stereoize", 0, 100, 1, 1, 0, "%", notAChoice },
        { "rotate", "Rotate", -45, 45, 1, 1, 0, "deg", notAChoice },
        { "mix1", "Low Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "mix2", "Low Mid Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "mix3", "High Mid Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "mix4", "High Mix", 0, 100, 1, 1, 100, "%", notAChoice },
        { "byp1", "Low Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "byp2", "Low Mid Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "byp3", "High Mid Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "byp4", "High Bypass", 0, 0, 0, 0, 0, "", offOn },
        { "out", "Output", -12, 12, 0.1f, 1, 0, "dB", notAChoice },
        { "phase", "Phase", 0, 0, 0, 0, 0, "", { "Linear", "Minimum" } },
        { "mono", "Mono Check", 0, 0, 0, 0, 0, "", offOn },
    };
}

// The raw value pointers are looked up by ID once, here, so the audio callbacks read atomics
// without a string search. They stay valid because apvts owns the parameters and lives as long as
// the processor.
StereoProcessor::StereoProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, treeType, layout())
{
    auto handle = [this] (const char* id) { return apvts.getRawParameterValue (id); };

    bypassParam = handle (ParameterIds::bypass);
    for (size_t b = 0; b < widthParam.size(); ++b)
        widthParam[b] = handle (ParameterIds::width[b]);
    for (size_t k = 0; k < crossoverParam.size(); ++k)
        crossoverParam[k] = handle (ParameterIds::crossover[k]);
    phaseParam = handle (ParameterIds::phase);
    stereoizeParam = handle (ParameterIds::stereoize);
    rotateParam = handle (ParameterIds::rotate);
    outParam = handle (ParameterIds::output);
    monoParam = handle (ParameterIds::mono);
    for (size_t b = 0; b < mixParam.size(); ++b)
        mixParam[b] = handle (ParameterIds::mix[b]);
    for (size_t b = 0; b < bandBypassParam.size(); ++b)
        bandBypassParam[b] = handle (ParameterIds::bandBypass[b]);
}

StereoProcessor::~StereoProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout StereoProcessor::layout()
{
    auto attributesWithUnit = [] (const char* unit) { return juce::AudioParameterFloatAttributes().withLabel (unit); };

    juce::AudioProcessorValueTreeState::ParameterLayout result;
    for (const auto& p : parameterTable)
    {
        const juce::ParameterID id { p.id, ParameterIds::versionHint };
        if (p.choices[0] != nullptr)
            result.add (std::make_unique<juce::AudioParameterChoice> (id, p.name, juce::StringArray { p.choices[0], p.choices[1] }, 0));
        else
            result.add (std::make_unique<juce::AudioParameterFloat> (
                id, p.name, juce::NormalisableRange<float> (p.start, p.end, p.step, p.skew, false), p.defaultValue,
                attributesWithUnit (p.unit)));
    }
    return result;
}

// The block grows with the rate so that its duration stays similar: 4096 samples at 48000 Hz, 8192
// at 96000 and 16384 at 192000 all last about 85 ms.
int StereoProcessor::blockLengthForRate (double sampleRate) noexcept
{
    if (sampleRate > 100000.0)
        return 16384;
    if (sampleRate > 50000.0)
        return 8192;
    return 4096;
}

const juce::String StereoProcessor::getName() const { return "QV Daredo"; }

// Sizes the buffers and filters for the rate and resets the running state. Nearly every
// coefficient below derives from the sample rate, so a new one belongs here too.
void StereoProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;

    lin.prepare (blockLengthForRate (sampleRate));

    linearActive = phaseParam->load() < 0.5f;
    // Needs lin.size, so lin is prepared first. Minimum phase reports no latency.
    reportLatency (linearActive ? linearLatencyFor (lin.size) : 0);
    // The delay line is sized for the linear latency even when minimum phase is active, because a
    // later phase switch changes the latency in the middle of playback without preparing again.
    hostBypass.prepare (linearLatencyFor (lin.size), std::max (maximumExpectedSamplesPerBlock, smallestBypassBlock),
                        static_cast<int> (hostBypassFadeSeconds * sampleRate));

    minPhase.prepare (sampleRate);
    // Forgets the crossovers last sent, so that processChain compares with default values and
    // hands the current ones to the freshly prepared filters.
    minimumPhaseCrossovers = {};

    // rho is the decay per sample, and rhoPowers[k] the decay over k samples. A full chunk looks
    // up rhoPowers[runLength], so the table needs at least runLength + 1 entries.
    const double rho = std::exp (-1.0 / (analysisTimeConstantSeconds * sampleRate));
    for (size_t k = 0; k < rhoPowers.size(); ++k)
        rhoPowers[k] = std::pow (rho, static_cast<double> (k));
    // Weights run from oldest to newest: the last entry is rho to the power 0, which is 1, and
    // each earlier one is a factor rho smaller. A shorter chunk uses the tail of the table.
    for (size_t i = 0; i < runWeights.size(); ++i)
        runWeights[i] = rhoPowers[runLength - 1 - i];

    // At 48000 Hz the lines come out at 102, 178, 281 and 397 samples.
    for (size_t stage = 0; stage < diffuser.size(); ++stage)
        diffuser[stage].prepare (SchroederAllpass::lengthFor (diffuserDelaysMs[stage], sampleRate));
    hpPrevIn = hpPrevOut = 0.0f;
    // The pole of the one-pole high-pass in synthesiseSide: at 48000 Hz exp (-0.02356), about
    // 0.977. It moves nearer to 1 as the rate rises, which holds the corner in place.
    hpCoef = static_cast<float> (std::exp (-2.0 * juce::MathConstants<double>::pi * stereoizeCornerHz / sampleRate));

    // Ramps last 30 ms for the controls and 20 ms for solo: 1440 and 960 samples at 48000 Hz.
    const int longRamp = static_cast<int> (std::floor (0.03 * sampleRate));
    const int soloRamp = static_cast<int> (std::floor (0.02 * sampleRate));
    for (auto* s : { &widthSmooth[0], &widthSmooth[1], &widthSmooth[2], &widthSmooth[3], &stereoizeSmooth,
                     &mixSmooth[0], &mixSmooth[1], &mixSmooth[2], &mixSmooth[3], &rotateSmooth, &outSmooth, &monoSmooth })
        s->reset (longRamp);
    for (auto& s : soloSmooth)
        s.reset (soloRamp);
    // Start from the controls as they stand, bypasses aside: a bypassed state fades in.
    setSmootherTargets (false, -1, true);

    // The old sums were gathered with another decay or from other audio, so the meters start from
    // nothing.
    sumLR = sumLL = sumRR = 0.0;
    bandMidEnergy.fill (0.0);
    bandSideEnergyIn.fill (0.0);
    bandSideEnergyOut.fill (0.0);
}

void StereoProcessor::releaseResources() {}

// Tells the host and keeps an atomic copy, which the host bypass reads to delay the dry signal by
// the same amount.
void StereoProcessor::reportLatency (int samples)
{
    setLatencySamples (samples);
    latency.store (samples, std::memory_order_relaxed);
}

void StereoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithHostBypass (buffer, false);
}

void StereoProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithHostBypass (buffer, true);
}

// Works through the buffer in parts no longer than the bypass's delay line takes. Each part is
// captured dry, processed in place, then blended with the delayed dry signal according to
// hostBypassed.
void StereoProcessor::processWithHostBypass (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;

    // Never prepared, or not stereo: the audio stays as it came.
    if (! hostBypass.isPrepared() || buffer.getNumChannels() < 2)
        return;

    // The chain runs whether the host bypasses it or not, so that nothing stale or out of
    // step plays when the bypass ends.
    const int total = buffer.getNumSamples();
    int start = 0;
    // The body runs once even for an empty buffer, so a phase change and its new latency are still
    // picked up then.
    do
    {
        const int length = std::min (total - start, hostBypass.maxBlock());
        // Refers to the caller's samples without copying them, so the chain's results land in the
        // host's buffer.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        // Must come before processChain, which overwrites these samples.
        hostBypass.capture (part.getReadPointer (0), part.getReadPointer (1), length);
        processChain (part);
        // The latency is read after the chain has run, since a phase switch in this very part may
        // have changed it.
        hostBypass.blend (part.getWritePointer (0), part.getWritePointer (1), length,
                          latency.load (std::memory_order_relaxed), hostBypassed);
        start += length;
    } while (start < total);
}

// Brings the state in line with the parameters once per part, then runs the audio and publishes
// the meters. Parameter changes therefore take effect at part boundaries, with the smoothers
// ramping from there.
void StereoProcessor::processChain (juce::AudioBuffer<float>& buffer)
{
    const bool wantLinear = phaseParam->load() < 0.5f;
    if (wantLinear != linearActive)
    {
        // Both paths are emptied on a switch, so the one taking over does not play audio left from
        // when it last ran.
        linearActive = wantLinear;
        lin.clear();
        minPhase.reset();
        // The framework passes the new latency on to the host from here.
        reportLatency (linearActive ? linearLatencyFor (lin.size) : 0);
    }

    crossovers = BandSplit::effectiveCrossovers (crossoverParam[0]->load(), crossoverParam[1]->load(),
                                                 crossoverParam[2]->load(), currentSampleRate);
    // The minimum-phase filters are updated only on a change. The linear path gets the crossovers
    // with each advance instead.
    if (crossovers != minimumPhaseCrossovers)
    {
        minimumPhaseCrossovers = crossovers;
        minPhase.setCrossovers (crossovers);
    }
    setSmootherTargets (true, soloBand.load(), false);

    const int numSamples = buffer.getNumSamples();
    runSamples (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    publishAnalysis();

    // Only the first two channels carry processed audio; further ones would otherwise pass on
    // whatever the host left in them.
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

// Turns parameter values into smoother targets. solo is a band index, or negative for no solo.
// With jump set the smoothers land on the value at once, as prepareToPlay needs; otherwise they
// ramp to it.
void StereoProcessor::setSmootherTargets (bool honourBypasses, int solo, bool jump) noexcept
{
    // The global bypass sends everything to neutral, a band bypass only that band's mix;
    // the crossover split and its latency stay either way.
    const bool neutral = honourBypasses && bypassParam->load() > 0.5f;
    auto set = [jump] (LinearSmoother& smoother, float value) {
        if (jump)
            smoother.setCurrentAndTargetValue (value);
        else
            smoother.setTargetValue (value);
    };
    // A width of 150 percent becomes a factor of 1.5.
    auto percent = [] (const std::atomic<float>* raw) { return raw->load() / 100.0f; };

    for (size_t b = 0; b < numBands; ++b)
    {
        const bool bandBypassed = honourBypasses && bandBypassParam[b]->load() > 0.5f;
        set (widthSmooth[b], neutral ? 1.0f : percent (widthParam[b]));
        // A mix of 0 leaves the side exactly as split, whatever the width, so a bypassed band
        // needs no other change.
        set (mixSmooth[b], neutral || bandBypassed ? 0.0f : percent (mixParam[b]));
        // Solo 2 gives the bands 0, 0, 1, 0. Neither bypass affects it, so a soloed band stays
        // soloed while bypassed.
        set (soloSmooth[b], solo < 0 || solo == static_cast<int> (b) ? 1.0f : 0.0f);
    }
    set (stereoizeSmooth, neutral ? 0.0f : percent (stereoizeParam));
    set (rotateSmooth, neutral ? 0.0f : rotateParam->load());
    set (outSmooth, neutral ? 1.0f : gainForDecibels (outParam->load()));
    // The raw value of the choice is its index, 0 or 1, and the ramp between them fades the fold
    // in or out.
    set (monoSmooth, neutral ? 0.0f : monoParam->load());
}

// 0 dB gives 1, -12 dB about 0.251 and 6 dB about 1.995; from -100 dB down the result is exactly
// 0.
float StereoProcessor::gainForDecibels (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

// Cuts the part into chunks that fit the run buffers and, in linear mode, end at or before the
// convolution block's end. If runLength were 64 and 40 samples remained in the block, a part of
// 100 would run as 40, then up to 60.
void StereoProcessor::runSamples (float* left, float* right, int numSamples) noexcept
{
    if (lin.size == 0)
        return; // never prepared: the audio passes as it came, in either phase mode
    for (int done = 0; done < numSamples;)
    {
        int length = std::min (numSamples - done, runLength);
        // Asked again for each chunk, because the advance at the end of runChunk moves the
        // position in the block.
        if (linearActive)
            length = std::min (length, lin.samplesToBlockEnd());
        if (length <= 0)
            return; // never prepared
        runChunk (left + done, right + done, length);
        done += length;
    }
}

// Takes one chunk through the whole chain, in place. numSamples must not exceed runLength, the
// most the run buffers and weight tables are used for.
void StereoProcessor::runChunk (float* left, float* right, int numSamples) noexcept
{
    // A NaN or infinity from the host (a failing plug-in before us, a damaged file) would poison
    // the recursive filters and the analysis sums until the next prepare, so it enters as silence.
    auto finiteOrSilent = [] (float x) { return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f; };
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        // A comparison with NaN is false, so NaN takes the silent branch along with infinity.
        const float l = finiteOrSilent (left[i]), r = finiteOrSilent (right[i]);
        // Halved before the sum, so that samples near the top of the float range cannot overflow;
        // the same values as halving the sum wherever that does not overflow.
        run.mid[i] = 0.5f * l + 0.5f * r;
        run.side[i] = 0.5f * l - 0.5f * r;
    }
    // Needs run.mid, and must come before the split because its result is one of the three signals
    // split.
    synthesiseSide (numSamples);

    // The order here must match the BandSplit indices mid, side and synth, by which later stages
    // pick their frames.
    const std::array<const float*, numSignals> signals { run.mid.data(), run.side.data(), run.synth.data() };
    BandFrames bands;
    if (linearActive)
    {
        for (int sig = 0; sig < numSignals; ++sig)
        {
            // Linear phase writes the input and gets pointers to band frames held in lin. They
            // belong to this chunk's position, so they are fetched anew each time.
            lin.write (sig, signals[static_cast<size_t> (sig)], numSamples);
            bands[static_cast<size_t> (sig)] = lin.frames (sig);
        }
    }
    else
    {
        // Minimum phase has no storage of that kind, so it filters into the run's own frames. From
        // here on both modes look the same: four interleaved band values per sample.
        auto& frames = run.bandFrames;
        minPhase.process (signals, numSamples, { frames[0].data(), frames[1].data(), frames[2].data() });
        bands = { frames[0].data(), frames[1].data(), frames[2].data() };
    }

    // Width, stereoize and mix touch only the side; a band's mid passes as it came.
    mixBands (bands, numSamples);
    // Needs run.processedSide from mixBands, and reads the bands before solo, rotation and output
    // gain.
    measureBands (bands, numSamples);
    writeOutput (left, right, numSamples);
    // Samples near the top of the float range can still overflow on the way out.
    FiniteSamples::limit (left, static_cast<size_t> (numSamples));
    // Limiting comes before measureOutput and feedScope, so both see the samples that leave the
    // plug-in.
    FiniteSamples::limit (right, static_cast<size_t> (numSamples));
    measureOutput (left, right, numSamples);
    feedScope (left, right, bands[BandSplit::mid], numSamples);

    // Comes last, once mixBands, measureBands and feedScope have finished reading the frames that
    // point into lin.
    if (linearActive)
        lin.advance (numSamples, crossovers, currentSampleRate);
}

// Builds the synthetic side from the mid in three steps: high-pass, four all-pass stages in
// series, then scaling by the stereoize amount. The filters run even at an amount of 0, so their
// memory is current when the control is raised.
void StereoProcessor::synthesiseSide (int numSamples) noexcept
{
    // Only the mid above the lowest octaves feeds the synthetic side: a decorrelated bass
    // would make the low end wander.
    const auto n = static_cast<size_t> (numSamples);
    float* const synth = run.synth.data();
    for (size_t i = 0; i < n; ++i)
    {
        // Passes changes and lets a constant level die away: with hpCoef 0.98, a step from 0 to 1
        // gives 1, 0.98, 0.9604 and so on.
        const float highPassed = (run.mid[i] - hpPrevIn) + hpCoef * hpPrevOut;
        hpPrevIn = run.mid[i];
        hpPrevOut = highPassed;
        synth[i] = highPassed;
    }
    // An overflow would stay in the filter and the diffuser's loops for good.
    if (! std::isfinite (hpPrevOut))
        hpPrevOut = 0.0f;

    for (auto& stage : diffuser)
    {
        stage.process (synth, numSamples);
        stage.clearIfNotFinite();
    }

    // The factor 0.7 caps the synthetic side: 100 percent scales it by 0.7, 50 percent by 0.35. At
    // rest the factor is constant over the chunk.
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

void StereoProcessor::mixBands (const BandFrames& bands, int numSamples) noexcept
{
    using Vec = juce::dsp::SIMDRegister<float>;
    static_assert (Vec::SIMDNumElements == numBands, "one lane per band");

    // A smoother at rest gives its target on every sample, so it need not be stepped.
    auto lanes = [] (std::array<LinearSmoother, numBands>& smoothers, bool step) {
        // fromRawArray needs memory aligned to the register, here 16 bytes. The same holds for the
        // band frames and run.processedSide.
        alignas (16) float values[numBands];
        for (size_t b = 0; b < numBands; ++b)
            values[b] = step ? smoothers[b].getNextValue() : smoothers[b].getTargetValue();
        return Vec::fromRawArray (values);
    };
    auto resting = [] (const std::array<LinearSmoother, numBands>& smoothers) {
        return std::none_of (smoothers.begin(), smoothers.end(), [] (const LinearSmoother& s) { return s.isSmoothing(); });
    };
    // A single moving smoother makes all twelve step, which keeps the loop to one test per sample.
    const bool step = ! (resting (widthSmooth) && resting (mixSmooth) && resting (soloSmooth));

    // Read without stepping, so no ramp moves ahead here; the loop replaces these values when
    // stepping is on.
    Vec width = lanes (widthSmooth, false), solo = lanes (soloSmooth, false), mix = lanes (mixSmooth, false);
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
    {
        if (step)
        {
            width = lanes (widthSmooth, true);
            solo = lanes (soloSmooth, true);
            mix = lanes (mixSmooth, true);
        }

        const auto mid = Vec::fromRawArray (bands[BandSplit::mid] + 4 * i);
        const auto side = Vec::fromRawArray (bands[BandSplit::side] + 4 * i);
        const auto synth = Vec::fromRawArray (bands[BandSplit::synth] + 4 * i);
        // With side 0.2, synth 0.1 and width 1.5 the full effect is 0.45, and a mix of 0.5 lands
        // halfway at 0.325. Width scales the synthetic part too, so a width of 0 with full mix
        // makes the band mono.
        const auto processedSide = side + mix * (width * (side + synth) - side);
        processedSide.copyToRawArray (run.processedSide.data() + 4 * i);

        // Solo acts only on the sums, after processedSide is stored, so the band meters and the
        // scope's focus view still see muted bands.
        run.midSum[i] = (solo * mid).sum();
        run.sideSum[i] = (solo * processedSide).sum();
    }
}

// Adds the chunk's energy per band to sums that fade exponentially. Decaying the old sum by rho to
// the power n and weighting the new samples gives what a sample-by-sample update would, up to
// rounding, however the audio is cut.
void StereoProcessor::measureBands (const BandFrames& bands, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    // Skips to the last n weights, so the chunk's newest sample counts 1. For three samples the
    // weights are rho squared, rho and 1.
    const double* weights = runWeights.data() + (runLength - n);
    auto accumulate = [n, weights, decay = rhoPowers[n]] (std::array<double, numBands>& sums, const float* frames) {
        std::array<double, numBands> added {};
        for (size_t i = 0; i < n; ++i)
            for (size_t b = 0; b < numBands; ++b)
                added[b] += weights[i] * squared (frames[4 * i + b]);
        for (size_t b = 0; b < numBands; ++b)
            sums[b] = decay * sums[b] + added[b];
    };
    accumulate (bandMidEnergy, bands[BandSplit::mid]);
    accumulate (bandSideEnergyIn, bands[BandSplit::side]);
    accumulate (bandSideEnergyOut, run.processedSide.data());
}

// Decodes left as mid plus side and right as mid minus side. Because the encoder halves, unchanged
// bands restore the level: 0.8 and 0.2 become mid 0.5 and side 0.3, and then 0.8 and 0.2 again.
void StereoProcessor::writeOutput (float* left, float* right, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    const float* midSum = run.midSum.data();
    const float* sideSum = run.sideSum.data();
    // The gain of each sample is kept because feedScope applies it to the focus band. All three
    // branches must fill it.
    float* gains = run.gain.data();

    // Each of the three smoothers is stepped exactly once per sample here, so their ramps stay in
    // time with the audio.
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
    // The same thresholds as in rotateAndFold: below both of them that call would change nothing,
    // so the plain loop gives the same result.
    if (std::abs (degrees) > 0.01f || mono > 0.001f)
    {
        for (size_t i = 0; i < n; ++i)
        {
            float l = midSum[i] + sideSum[i];
            float r = midSum[i] - sideSum[i];
            rotateAndFold (l, r, degrees, mono);
            left[i] = l * gain;
            right[i] = r * gain;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = (midSum[i] + sideSum[i]) * gain;
        right[i] = (midSum[i] - sideSum[i]) * gain;
    }
}

// Rotates the stereo image first, then moves both channels towards their average. Done the other
// way round, a full mono fold would be undone by the rotation.
void StereoProcessor::rotateAndFold (float& left, float& right, float degrees, float mono) noexcept
{
    if (std::abs (degrees) > 0.01f)
    {
        // The sine and cosine are kept until the angle changes, so a resting control costs no
        // trigonometry. The three cached values must be updated together.
        if (degrees != rotationDegrees)
        {
            rotationDegrees = degrees;
            const float theta = degrees * juce::MathConstants<float>::pi / 180.0f;
            rotationCos = std::cos (theta);
            rotationSin = std::sin (theta);
        }
        // Both results need the original left, hence the temporaries. At 30 degrees, left 1 and
        // right 0 become about 0.866 and 0.5.
        const float rotatedLeft = left * rotationCos - right * rotationSin;
        const float rotatedRight = left * rotationSin + right * rotationCos;
        left = rotatedLeft;
        right = rotatedRight;
    }

    if (mono > 0.001f)
    {
        // With 0.8 and 0.2 the centre is 0.5; a mono of 0.5 gives 0.65 and 0.35, and 1 gives 0.5
        // on both sides.
        const float centre = 0.5f * left + 0.5f * right;
        left += mono * (centre - left);
        right += mono * (centre - right);
    }
}

// Keeps the three decaying sums behind the correlation meter, weighted as in measureBands. They
// must share one decay, or their ratio would drift from the true correlation.
void StereoProcessor::measureOutput (const float* left, const float* right, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    const double* weights = runWeights.data() + (runLength - n);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const auto l = static_cast<double> (left[i]), r = static_cast<double> (right[i]);
        lr += weights[i] * (l * r);
        ll += weights[i] * (l * l);
        rr += weights[i] * (r * r);
    }
    const double decay = rhoPowers[n];
    sumLR = decay * sumLR + lr;
    sumLL = decay * sumLL + ll;
    sumRR = decay * sumRR + rr;
}

void StereoProcessor::feedScope (const float* left, const float* right, const float* midFrames, int numSamples) noexcept
{
    // With a focus band the scope shows that band alone (a band it does not have: nothing).
    const int focus = focusBand.load (std::memory_order_relaxed);
    const bool focusOnBand = focus >= 0 && focus < numBands;

    // Every eighth sample, counted across runs and blocks.
    for (auto i = static_cast<size_t> (scopeDecimation - 1 - scopeDecimator); i < static_cast<size_t> (numSamples);
         i += scopeDecimation)
    {
        float l = left[i], r = right[i];
        // The focus view is built from the band's own mid and side with the output gain, leaving
        // out solo, rotation and mono fold. A negative focus shows the finished output.
        if (focus >= 0)
        {
            // Frames hold four band values per sample, so band 2 of sample 7 sits at 30.
            const size_t at = 4 * i + static_cast<size_t> (focus);
            const float focusMid = focusOnBand ? midFrames[at] : 0.0f;
            const float focusSide = focusOnBand ? run.processedSide[at] : 0.0f;
            l = FiniteSamples::limited ((focusMid + focusSide) * run.gain[i]);
            r = FiniteSamples::limited ((focusMid - focusSide) * run.gain[i]);
        }
        // scopeWritePos is the next slot to write, which in a full ring holds the oldest point.
        const int position = scopeWritePos.load (std::memory_order_relaxed);
        scopeL[static_cast<size_t> (position)].store (l, std::memory_order_relaxed);
        scopeR[static_cast<size_t> (position)].store (r, std::memory_order_relaxed);
        scopeWritePos.store ((position + 1) % scopeSize, std::memory_order_relaxed);
    }
    // Remembers how far into a group of eight the audio is. Starting from 0, 20 samples store
    // indices 7 and 15 and leave 4, so the next chunk begins at index 3, again eight samples on.
    scopeDecimator = (scopeDecimator + numSamples) % scopeDecimation;
}

// Turns the sums into the meter values other threads read, once per processed part.
void StereoProcessor::publishAnalysis() noexcept
{
    // Side energy 1 and mid energy 3 give 0.25. The floor avoids dividing zero by zero, so silence
    // reads 0.
    auto share = [] (double side, double mid) { return static_cast<float> (side / std::max (mid + side, 1e-20)); };

    // Samples at the very top of the float range can still overflow on the way out; a sum that
    // became infinite would never decay, so the measurement starts again instead.
    auto restartIfNotFinite = [] (auto&... sums) {
        // One bad sum clears its whole group, because ratios of sums gathered over different spans
        // would be meaningless.
        if (! (std::isfinite (sums) && ...))
            ((sums = 0.0), ...);
    };
    restartIfNotFinite (sumLR, sumLL, sumRR);
    for (size_t b = 0; b < numBands; ++b)
        restartIfNotFinite (bandMidEnergy[b], bandSideEnergyIn[b], bandSideEnergyOut[b]);

    // Identical channels give 1, opposite ones -1, and silence 0 thanks to the floor.
    correlation.store (static_cast<float> (sumLR / std::sqrt (std::max (sumLL * sumRR, 1e-20))), std::memory_order_relaxed);
    for (size_t b = 0; b < numBands; ++b)
    {
        // Both shares use the same mid energy, since the mid is not processed; they differ only by
        // what was done to the side.
        bandSideIn[b].store (share (bandSideEnergyIn[b], bandMidEnergy[b]), std::memory_order_relaxed);
        bandSideOut[b].store (share (bandSideEnergyOut[b], bandMidEnergy[b]), std::memory_order_relaxed);
    }
}

double StereoProcessor::getTailLengthSeconds() const { return 0.05; }
bool StereoProcessor::acceptsMidi() const { return false; }
bool StereoProcessor::producesMidi() const { return false; }
bool StereoProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* StereoProcessor::createEditor()
{
    // The caller takes ownership of the editor returned, as the framework expects.
    return new qv::ScaledEditor (*this, new StereoWindow (*this));
}

int StereoProcessor::getNumPrograms() { return 1; }
int StereoProcessor::getCurrentProgram() { return 0; }
void StereoProcessor::setCurrentProgram (int) {}
const juce::String StereoProcessor::getProgramName (int) { return {}; }
void StereoProcessor::changeProgramName (int, const juce::String&) {}

void StereoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    // copyState takes a snapshot that includes pending parameter changes. If no XML comes of it,
    // the block stays empty.
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void StereoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // State comes from project and preset files people exchange: it is read by our own
    // strict reader, never handed to the framework's XML parser.
    auto tree = StateReader::read (data, sizeInBytes, treeType);
    // State the reader rejects leaves the current parameters untouched.
    if (tree.isValid())
        apvts.replaceState (tree);
}

// Both directions must be stereo, because the chain reads and writes channels 0 and 1 as left and
// right.
bool StereoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
