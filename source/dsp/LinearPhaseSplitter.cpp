#include "LinearPhaseSplitter.h"

#include "FiniteSamples.h"
#include "LinearPhaseSizes.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace
{
    constexpr size_t mid = BandSplit::mid, side = BandSplit::side, synth = BandSplit::synth;
    constexpr size_t real = 0, imaginary = 1;

    // The top band: what the three lower bands leave of the delayed input, read every
    // `stride` floats (a part of complex points, or samples).
    template <size_t stride>
    DAREDO_ALWAYS_INLINE inline void leftOver (const float* __restrict delayed, const float* __restrict band0,
                                               const float* __restrict band1, const float* __restrict band2,
                                               float* __restrict top, size_t n) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            top[i] = delayed[stride * i] - (band0[i] + band1[i] + band2[i]);
    }

    // Four band arrays interleaved into frames: a plain loop, which the compiler turns into
    // transposes as wide as the registers it compiles for.
    DAREDO_ALWAYS_INLINE inline void weave (const float* __restrict band0, const float* __restrict band1,
                                            const float* __restrict band2, const float* __restrict band3,
                                            float* __restrict frames, size_t n) noexcept
    {
        constexpr size_t numBands = BandSplit::numBands;
        for (size_t i = 0; i < n; ++i)
        {
            frames[numBands * i] = band0[i];
            frames[numBands * i + 1] = band1[i];
            frames[numBands * i + 2] = band2[i];
            frames[numBands * i + 3] = band3[i];
        }
    }
}

void LinearPhaseSplitter::prepare (int blockLength, Use use)
{
    splitsSynth = use == Use::chain;
    size = blockLength;
    hop = LinearPhaseSizes::hop (size);
    instructions = InstructionSets::chosen();
    transform = std::make_unique<HalvedTransform> (LinearPhaseSizes::windowPoints (size), instructions);
    realTransform.reset();
    if (splitsSynth)
        realTransform = std::make_unique<RealWindowTransform> (LinearPhaseSizes::windowPoints (size), instructions);
    if (use == Use::chain)
        kernels.prepare (size, LinearPhaseKernels::Layouts::halvedAndReal, LinearPhaseKernels::Design::inSteps);
    else
        kernels.prepare (size, LinearPhaseKernels::Layouts::halved, LinearPhaseKernels::Design::atOnce);

    const auto hopLength = static_cast<size_t> (hop);
    for (size_t sig = 0; sig < numSignals; ++sig)
    {
        const bool used = sig != synth || splitsSynth;
        for (auto& set : bands)
            for (auto& band : set[sig])
                band = used ? ComplexFft::makeBuffer (hopLength) : ComplexFft::Buffer();
        runFrames[sig] = used ? ComplexFft::makeBuffer (numBands * static_cast<size_t> (maxRun)) : ComplexFft::Buffer();
    }
    for (const auto input : allInputs)
    {
        const bool used = input == Input::midSide || splitsSynth;
        ring (input) = used ? ComplexFft::makeBuffer (numSlots * hopFloats (input)) : ComplexFft::Buffer();
        for (auto& spectrum : spectra[static_cast<size_t> (input)])
            spectrum = used ? ComplexFft::makeBuffer (spectrumFloats (input)) : ComplexFft::Buffer();
    }
    product = ComplexFft::makeBuffer (2 * hopLength + 2);

    clear();
}

void LinearPhaseSplitter::clear() noexcept
{
    pos = 0;
    writing = 0;
    // Before the first prepare() there are no buffers to clear.
    for (size_t i = 0; i < inputCount(); ++i)
    {
        const auto input = allInputs[i];
        if (transform == nullptr)
            break;
        std::fill (ring (input).get(), ring (input).get() + numSlots * hopFloats (input), 0.0f);
        for (auto& spectrum : spectra[static_cast<size_t> (input)])
            std::fill (spectrum.get(), spectrum.get() + spectrumFloats (input), 0.0f);
    }
    for (auto& flags : hopSilent)
        flags.fill (true);
    for (auto& flags : spectrumZero)
        flags.fill (true);
    trailingZeros.fill (hopsHeard * hop);

    kernels.abandon();
    taskCount = taskIndex = taskStep = stepsTotal = stepsDone = 0;
}

void LinearPhaseSplitter::write (const Signals& signals, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    const size_t at = writing * static_cast<size_t> (hop) + static_cast<size_t> (pos);
    // One pass over the run, with or without the synthetic side.
    auto store = [&] (auto withSynth) DAREDO_ALWAYS_INLINE {
        const float* __restrict midIn = signals[mid];
        const float* __restrict sideIn = signals[side];
        const float* __restrict synthIn = signals[synth];
        float* __restrict midSide = ring (Input::midSide).get() + 2 * at;
        float* __restrict synthSamples = withSynth ? ring (Input::synth).get() + at : nullptr;
        for (size_t i = 0; i < n; ++i)
        {
            midSide[2 * i] = midIn[i];
            midSide[2 * i + 1] = sideIn[i];
            if constexpr (withSynth)
                synthSamples[i] = synthIn[i];
        }
    };
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        if (splitsSynth)
            store (std::true_type {});
        else
            store (std::false_type {});
    });

    // The analysis's missing synthetic side stays silent: its count of trailing zeros never falls.
    for (size_t sig = 0; sig < (splitsSynth ? numSignals : synth); ++sig)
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

    if (! splitsSynth)
        silence (synth);
    else if (isSilent (synth))
    {
        silence (synth);
        clearSpectrum (Input::synth);
    }
    else
        for (auto task : { Task::synthSpectrum, Task::synthBand0, Task::synthBand1, Task::synthBand2 })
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
            return numHalves;
        case Task::midSideBand0:
        case Task::midSideBand1:
            return 2 * numHalves + 1;
        case Task::midSideBand2:
            return 2 * numHalves + 3;
        case Task::synthSpectrum:
        case Task::synthBand0:
        case Task::synthBand1:
            return 2;
        case Task::synthBand2:
            return 3;
    }
    return 1;
}

size_t LinearPhaseSplitter::kernelOf (Task task) noexcept
{
    switch (task)
    {
        case Task::midSideBand1:
        case Task::synthBand1:
            return 1;
        case Task::midSideBand2:
        case Task::synthBand2:
            return 2;
        case Task::midSideSpectrum:
        case Task::midSideBand0:
        case Task::synthSpectrum:
        case Task::synthBand0:
            break;
    }
    return 0;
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
    if (task < Task::synthSpectrum)
        runMidSide (task, step);
    else
        runSynth (task, step);
}

void LinearPhaseSplitter::runMidSide (Task task, int step) noexcept
{
    if (task == Task::midSideSpectrum)
    {
        const auto half = static_cast<size_t> (step);
        transform->forwardHalf (hopBack (Input::midSide, 1), hopBack (Input::midSide, 0), half, spectrum (Input::midSide, 0));
        spectrumZero[static_cast<size_t> (Input::midSide)][newestSpectrum] = false;
        return;
    }

    const auto kernel = kernelOf (task);
    const auto half = static_cast<size_t> (step / 2);
    if (half < numHalves && step % 2 == 0)
    {
        // Partition 0 of the kernel acts on the newest window, partition 1 (the taps a hop
        // further back) on the window before it.
        const auto offset = transform->halfOffset (half);
        multiply ({ spectrum (Input::midSide, 0) + offset, spectrum (Input::midSide, 1) + offset,
                    kernels.spectrum (kernel, 0) + offset, kernels.spectrum (kernel, 1) + offset },
                  transform->hopPoints());
    }
    else if (half < numHalves)
        transform->inverseHalf (product.get(), half);
    else if (static_cast<size_t> (step) == 2 * numHalves)
        // Overlap-save keeps the result's second hop, the part free of the circular wrap-around.
        transform->secondHop (computed (mid)[kernel].get(), computed (side)[kernel].get());
    else
        finishMidSide (step - 2 * static_cast<int> (numHalves) - 1);
}

void LinearPhaseSplitter::runSynth (Task task, int step) noexcept
{
    if (task == Task::synthSpectrum)
    {
        // The whole window's transform would be the heaviest step of the job: its points'
        // transform and the pass that parts their bins go in steps of their own.
        if (step == 0)
            realTransform->transformWindow (hopBack (Input::synth, 1), hopBack (Input::synth, 0));
        else
        {
            realTransform->partBins (spectrum (Input::synth, 0));
            spectrumZero[static_cast<size_t> (Input::synth)][newestSpectrum] = false;
        }
        return;
    }
    const auto kernel = kernelOf (task);
    if (step == 0)
    {
        multiply ({ spectrum (Input::synth, 0), spectrum (Input::synth, 1), kernels.realSpectrum (kernel, 0),
                    kernels.realSpectrum (kernel, 1) },
                  realTransform->binCount());
        realTransform->prepareInverse (product.get());
    }
    else if (step == 1)
        realTransform->inverseSecondHop (computed (synth)[kernel].get());
    else
        finishBands (synth);
}

size_t LinearPhaseSplitter::hopFloats (Input input) const noexcept
{
    return (input == Input::midSide ? 2 : 1) * static_cast<size_t> (hop);
}

const float* LinearPhaseSplitter::hopBack (Input input, size_t back) const noexcept
{
    return rings[static_cast<size_t> (input)].get() + hopFloats (input) * ((newestSlot + numSlots - back) % numSlots);
}

float* LinearPhaseSplitter::spectrum (Input input, size_t age) noexcept
{
    return spectra[static_cast<size_t> (input)][(newestSpectrum + numSpectra - age) % numSpectra].get();
}

size_t LinearPhaseSplitter::spectrumFloats (Input input) const noexcept
{
    return input == Input::midSide ? 2 * static_cast<size_t> (transform->windowPoints()) : realTransform->spectrumFloats();
}

void LinearPhaseSplitter::clearSpectrum (Input input) noexcept
{
    // The window of a skipped job is all zeros, and the next job reads its spectrum.
    auto& zero = spectrumZero[static_cast<size_t> (input)][newestSpectrum];
    if (! zero)
        std::fill (spectrum (input, 0), spectrum (input, 0) + spectrumFloats (input), 0.0f);
    zero = true;
}

void LinearPhaseSplitter::multiply (const SpectrumProduct::Operands& operands, int points) noexcept
{
    SpectrumProduct::twoPartitions (operands, product.get(), static_cast<size_t> (points), instructions);
}

void LinearPhaseSplitter::finishMidSide (int signalStep) noexcept
{
    // A signal that is exactly zero stays exactly zero (a mono input stays mono).
    const auto [sig, silent] = signalStep == 0 ? std::tuple { mid, midSilent } : std::tuple { side, sideSilent };
    if (silent)
        silence (sig);
    else
        finishBands (sig);
}

void LinearPhaseSplitter::silence (size_t signal) noexcept
{
    hopSilent[1 - playing][signal] = true;
}

void LinearPhaseSplitter::finishBands (size_t signal) noexcept
{
    const auto n = static_cast<size_t> (hop);
    auto& hopBands = computed (signal);

    // The top band is what the other three leave of the middle hop of the three the job read.
    float* top = hopBands[3].get();
    InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
        if (signal == synth)
            leftOver<1> (hopBack (Input::synth, 1), hopBands[0].get(), hopBands[1].get(), hopBands[2].get(), top, n);
        else
            leftOver<2> (hopBack (Input::midSide, 1) + (signal == mid ? real : imaginary), hopBands[0].get(),
                         hopBands[1].get(), hopBands[2].get(), top, n);
    });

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
        const auto& hopBands = bands[playing][sig];
        const auto from = static_cast<size_t> (pos);
        InstructionSets::runLoops (instructions, [&]() DAREDO_ALWAYS_INLINE {
            weave (hopBands[0].get() + from, hopBands[1].get() + from, hopBands[2].get() + from, hopBands[3].get() + from, frames, n);
        });
        zeros = 0;
    }
    return frames;
}
