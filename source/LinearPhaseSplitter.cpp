#include "LinearPhaseSplitter.h"

#include "FiniteSamples.h"
#include "LinearPhaseSizes.h"
#include "SpectrumProduct.h"

#include <algorithm>
#include <tuple>

namespace
{
    constexpr size_t mid = BandSplit::mid, side = BandSplit::side, synth = BandSplit::synth;
    constexpr size_t real = 0, imaginary = 1;
}

void LinearPhaseSplitter::prepare (int blockLength)
{
    size = blockLength;
    hop = LinearPhaseSizes::hop (size);
    transform = std::make_unique<HalvedTransform> (LinearPhaseSizes::windowPoints (size));
#if DAREDO_HAS_AVX_PATHS
    avx = CpuFeatures::hasAvx();
#endif
    kernels.prepare (size);

    const auto hopLength = static_cast<size_t> (hop);
    const auto points = static_cast<size_t> (transform->windowPoints());
    for (auto& set : bands)
        for (auto& signalBands : set)
            for (auto& band : signalBands)
                band = ComplexFft::makeBuffer (hopLength);
    for (auto& frames : runFrames)
        frames = ComplexFft::makeBuffer (numBands * static_cast<size_t> (maxRun));
    for (auto* ring : { &midSideRing, &synthRing })
        *ring = ComplexFft::makeBuffer (2 * numSlots * hopLength);
    for (auto& input : spectra)
        for (auto& spectrum : input)
            spectrum = ComplexFft::makeBuffer (2 * points);
    product = ComplexFft::makeBuffer (2 * hopLength);

    clear();
}

void LinearPhaseSplitter::clear() noexcept
{
    pos = 0;
    writing = 0;
    const auto hopLength = static_cast<size_t> (hop);
    for (auto* ring : { &midSideRing, &synthRing })
        std::fill (ring->get(), ring->get() + 2 * numSlots * hopLength, 0.0f);
    for (auto& flags : hopSilent)
        flags.fill (true);
    const auto points = static_cast<size_t> (LinearPhaseSizes::windowPoints (size));
    for (auto& input : spectra)
        for (auto& spectrum : input)
            std::fill (spectrum.get(), spectrum.get() + 2 * points, 0.0f);
    for (auto& flags : spectrumZero)
        flags.fill (true);
    trailingZeros.fill (hopsHeard * hop);

    kernels.abandon();
    taskCount = taskIndex = taskStep = stepsTotal = stepsDone = 0;
}

DAREDO_WIDE_LOOPS void LinearPhaseSplitter::write (const Signals& signals, int numSamples) noexcept
{
    // Each ring takes its points whole, imaginary parts included (the synthetic side's are
    // zeros), so that the stores are plain array stores.
    const auto n = static_cast<size_t> (numSamples);
    const size_t at = 2 * (writing * static_cast<size_t> (hop) + static_cast<size_t> (pos));
    const float* __restrict midIn = signals[mid];
    const float* __restrict sideIn = signals[side];
    const float* __restrict synthIn = signals[synth];
    float* __restrict midSide = midSideRing.get() + at;
    float* __restrict synthPoints = synthRing.get() + at;
    for (size_t i = 0; i < n; ++i)
    {
        midSide[2 * i] = midIn[i];
        midSide[2 * i + 1] = sideIn[i];
        synthPoints[2 * i] = synthIn[i];
        synthPoints[2 * i + 1] = 0.0f;
    }

    for (size_t sig = 0; sig < numSignals; ++sig)
    {
        const float* samples = signals[sig];
        int last = numSamples - 1;
        while (last >= 0 && samples[last] == 0.0f)
            --last;
        trailingZeros[sig] = last < 0 ? std::min (trailingZeros[sig] + numSamples, hopsHeard * hop) : numSamples - 1 - last;
    }
}

void LinearPhaseSplitter::advance (int numSamples, const BandSplit::Crossovers& crossovers, double sampleRate) noexcept
{
    pos += numSamples;
    // The job keeps pace with the hop: by the time a share of the hop has passed, the same
    // share of its steps has run, and all of them by the hop's end.
    runStepsUpTo (pos >= hop ? stepsTotal : (stepsTotal * pos + hop - 1) / hop);
    if (pos < hop)
        return;

    playing = 1 - playing;
    newestSlot = writing;
    writing = (writing + 1) % numSlots;
    pos = 0;
    startJob (crossovers, sampleRate);
}

void LinearPhaseSplitter::startJob (const BandSplit::Crossovers& crossovers, double sampleRate) noexcept
{
    taskCount = taskIndex = taskStep = stepsDone = 0;
    newestSpectrum = (newestSpectrum + 1) % numSpectra;
    midSilent = isSilent (mid);
    sideSilent = isSilent (side);
    if (midSilent && sideSilent)
    {
        silence (mid);
        silence (side);
        clearSpectrum (Input::midSide);
    }
    else
        for (auto task : { Task::midSideSpectrum, Task::midSideBand0, Task::midSideBand1, Task::midSideBand2 })
            tasks[static_cast<size_t> (taskCount++)] = task;

    if (isSilent (synth))
    {
        silence (synth);
        clearSpectrum (Input::synth);
    }
    else
        for (auto task : { Task::synthSpectrum, Task::synthLowBands, Task::synthBand2 })
            tasks[static_cast<size_t> (taskCount++)] = task;

    stepsTotal = kernels.begin (crossovers, sampleRate);
    for (int i = 0; i < taskCount; ++i)
        stepsTotal += stepsOf (tasks[static_cast<size_t> (i)]);
}

int LinearPhaseSplitter::stepsOf (Task task) noexcept
{
    switch (task)
    {
        case Task::midSideSpectrum:
        case Task::synthSpectrum:
            return numHalves;
        case Task::midSideBand2:
            return numHalves + 3;
        case Task::synthBand2:
            return numHalves + 2;
        case Task::midSideBand0:
        case Task::midSideBand1:
        case Task::synthLowBands:
            break;
    }
    return numHalves + 1;
}

void LinearPhaseSplitter::runStepsUpTo (int target) noexcept
{
    // New kernels first: the job's convolutions use them.
    for (; stepsDone < target; ++stepsDone)
    {
        if (kernels.designing())
            kernels.step();
        else if (taskIndex < taskCount)
        {
            const auto task = tasks[static_cast<size_t> (taskIndex)];
            run (task, taskStep);
            if (++taskStep == stepsOf (task))
            {
                taskStep = 0;
                ++taskIndex;
            }
        }
    }
}

void LinearPhaseSplitter::run (Task task, int step) noexcept
{
    const auto half = static_cast<size_t> (step);
    if (task == Task::midSideSpectrum || task == Task::synthSpectrum)
    {
        transformWindow (task == Task::midSideSpectrum ? Input::midSide : Input::synth, half);
        return;
    }

    const auto work = bandWorkFor (task);
    if (half < numHalves)
    {
        multiply (work, half);
        transform->inverseHalf (product.get(), half);
    }
    else if (half == numHalves)
        keepResult (work);
    else
        finish (task, step - static_cast<int> (numHalves) - 1);
}

LinearPhaseSplitter::BandWork LinearPhaseSplitter::bandWorkFor (Task task) noexcept
{
    switch (task)
    {
        case Task::midSideBand0:
            return { Input::midSide, 0, false, { mid, 0 }, { side, 0 } };
        case Task::midSideBand1:
            return { Input::midSide, 1, false, { mid, 1 }, { side, 1 } };
        case Task::midSideBand2:
            return { Input::midSide, 2, false, { mid, 2 }, { side, 2 } };
        case Task::synthLowBands:
            return { Input::synth, 0, true, { synth, 0 }, { synth, 1 } };
        case Task::synthBand2:
        case Task::midSideSpectrum:
        case Task::synthSpectrum:
            break;
    }
    return { Input::synth, 2, false, { synth, 2 }, { synth, 2 }, false };
}

const float* LinearPhaseSplitter::hopBack (const ComplexFft::Buffer& ring, size_t back) const noexcept
{
    return ring.get() + 2 * static_cast<size_t> (hop) * ((newestSlot + numSlots - back) % numSlots);
}

float* LinearPhaseSplitter::spectrum (Input input, size_t age) noexcept
{
    return spectra[static_cast<size_t> (input)][(newestSpectrum + numSpectra - age) % numSpectra].get();
}

void LinearPhaseSplitter::transformWindow (Input input, size_t half) noexcept
{
    const auto& ring = ringOf (input);
    transform->forwardHalf (hopBack (ring, 1), hopBack (ring, 0), half, spectrum (input, 0));
    spectrumZero[static_cast<size_t> (input)][newestSpectrum] = false;
}

void LinearPhaseSplitter::clearSpectrum (Input input) noexcept
{
    // The window of a skipped job is all zeros, and the next job reads its spectrum.
    auto& zero = spectrumZero[static_cast<size_t> (input)][newestSpectrum];
    if (! zero)
        std::fill (spectrum (input, 0), spectrum (input, 0) + 2 * static_cast<size_t> (transform->windowPoints()), 0.0f);
    zero = true;
}

void LinearPhaseSplitter::multiply (const BandWork& work, size_t half) noexcept
{
    // Partition 0 of the kernel acts on the newest window, partition 1 (the taps a hop
    // further back) on the window before it.
    const auto offset = transform->halfOffset (half);
    const auto kernelSpectrum = [this, &work, offset] (size_t partition) {
        return (work.lowPair ? kernels.lowPairSpectrum (partition) : kernels.spectrum (work.kernel, partition)) + offset;
    };
    const SpectrumProduct::Operands operands { spectrum (work.input, 0) + offset, spectrum (work.input, 1) + offset,
                                               kernelSpectrum (0), kernelSpectrum (1) };
    const auto points = static_cast<size_t> (transform->hopPoints());
#if DAREDO_HAS_AVX_PATHS
    if (avx)
    {
        SpectrumProduct::twoPartitionsAvx (operands, product.get(), points);
        return;
    }
#endif
    SpectrumProduct::twoPartitions (operands, product.get(), points);
}

void LinearPhaseSplitter::keepResult (const BandWork& work) noexcept
{
    // Overlap-save keeps the result's second hop, the part free of the circular wrap-around. An
    // imaginary part nobody wants goes where the signal's top band is worked out later.
    const auto [realSignal, realBand] = work.realPart;
    const auto [imaginarySignal, imaginaryBand] = work.imaginaryWanted ? work.imaginaryPart : Destination { realSignal, numBands - 1 };
    transform->secondHop (computed (realSignal)[realBand].get(), computed (imaginarySignal)[imaginaryBand].get());
}

void LinearPhaseSplitter::finish (Task task, int signalStep) noexcept
{
    if (task == Task::synthBand2)
    {
        finishBands (synthRing, real, synth);
        return;
    }
    // A signal that is exactly zero stays exactly zero (a mono input stays mono).
    const auto [sig, part, silent] = signalStep == 0 ? std::tuple { mid, real, midSilent } : std::tuple { side, imaginary, sideSilent };
    if (silent)
        silence (sig);
    else
        finishBands (midSideRing, part, sig);
}

void LinearPhaseSplitter::silence (size_t signal) noexcept
{
    hopSilent[1 - playing][signal] = true;
}

DAREDO_WIDE_LOOPS void LinearPhaseSplitter::finishBands (const ComplexFft::Buffer& ring, size_t part, size_t signal) noexcept
{
    const auto n = static_cast<size_t> (hop);
    auto& hopBands = computed (signal);

    // The top band is what the other three leave of the middle hop of the three the job read.
    const float* __restrict delayed = hopBack (ring, 1) + part; // pairs of parts
    const float* __restrict band0 = hopBands[0].get();
    const float* __restrict band1 = hopBands[1].get();
    const float* __restrict band2 = hopBands[2].get();
    float* __restrict top = hopBands[3].get();
    for (size_t i = 0; i < n; ++i)
        top[i] = delayed[2 * i] - (band0[i] + band1[i] + band2[i]);

    // Input near the top of the float range can overflow a transform, and then every band
    // value of the hop with it. Such a hop is dropped; the transforms carry the cause out
    // within three hops. The top band alone tells: a lower band that is not finite makes
    // their sum infinite or NaN, and so the top band too.
    hopSilent[1 - playing][signal] = ! FiniteSamples::all (top, n);
}

const float* LinearPhaseSplitter::frames (int signal, int numSamples) noexcept
{
    const auto sig = static_cast<size_t> (signal);
    const auto n = static_cast<size_t> (std::clamp (numSamples, 0, maxRun));
    float* frames = runFrames[sig].get();
    auto& zeros = zeroFrames[sig];
    if (hopSilent[playing][sig])
    {
        // Silence goes on for hops at a time: only frames not already zero are filled.
        if (zeros < n)
            std::fill (frames + numBands * zeros, frames + numBands * n, 0.0f);
        zeros = std::max (zeros, n);
    }
    else
    {
        weave (bands[playing][sig], static_cast<size_t> (pos), frames, n);
        zeros = 0;
    }
    return frames;
}

DAREDO_WIDE_LOOPS void LinearPhaseSplitter::weave (const HopBands& hopBands, size_t from, float* frames, size_t n) noexcept
{
    // Four band arrays interleaved into frames: a plain loop, which the compiler turns into
    // transposes as wide as the CPU's registers.
    const float* __restrict band0 = hopBands[0].get() + from;
    const float* __restrict band1 = hopBands[1].get() + from;
    const float* __restrict band2 = hopBands[2].get() + from;
    const float* __restrict band3 = hopBands[3].get() + from;
    float* __restrict out = frames;
    for (size_t i = 0; i < n; ++i)
    {
        out[numBands * i] = band0[i];
        out[numBands * i + 1] = band1[i];
        out[numBands * i + 2] = band2[i];
        out[numBands * i + 3] = band3[i];
    }
}
