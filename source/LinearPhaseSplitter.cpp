#include "LinearPhaseSplitter.h"

#include "FiniteSamples.h"
#include "IndependentIterations.h"
#include "LinearPhaseSizes.h"

#include <algorithm>

namespace
{
    constexpr size_t mid = BandSplit::mid, side = BandSplit::side, synth = BandSplit::synth;
    constexpr size_t real = 0, imaginary = 1;
}

void LinearPhaseSplitter::prepare (int blockLength)
{
    size = blockLength;
    hop = LinearPhaseSizes::hop (size);
    fft = std::make_unique<ComplexFft> (LinearPhaseSizes::transformPoints (size));
    kernels.prepare (size);

    const auto hopLength = static_cast<size_t> (hop);
    const auto points = static_cast<size_t> (fft->getSize());
    for (auto& set : output)
        for (auto& frames : set)
            frames = ComplexFft::makeBuffer (numBands * hopLength);
    for (auto* ring : { &midSideRing, &synthRing })
        *ring = ComplexFft::makeBuffer (2 * (numSlots + 1) * hopLength);
    for (auto& input : spectra)
        for (auto& spectrum : input)
            spectrum = ComplexFft::makeBuffer (2 * points);
    for (auto* buffer : { &product, &result })
        *buffer = ComplexFft::makeBuffer (2 * points);

    clear();
}

void LinearPhaseSplitter::clear() noexcept
{
    pos = 0;
    writing = 0;
    const auto hopLength = static_cast<size_t> (hop);
    for (auto* ring : { &midSideRing, &synthRing })
        std::fill (ring->get(), ring->get() + 2 * (numSlots + 1) * hopLength, 0.0f);
    for (auto& set : output)
        for (auto& frames : set)
            std::fill (frames.get(), frames.get() + numBands * hopLength, 0.0f);
    for (auto& flags : outputSilent)
        flags.fill (true);
    const auto points = static_cast<size_t> (LinearPhaseSizes::transformPoints (size));
    for (auto& input : spectra)
        for (auto& spectrum : input)
            std::fill (spectrum.get(), spectrum.get() + 2 * points, 0.0f);
    for (auto& flags : spectrumZero)
        flags.fill (true);
    trailingZeros.fill (numSlots * hop);

    kernels.abandon();
    taskCount = taskIndex = taskStep = stepsTotal = stepsDone = 0;
}

void LinearPhaseSplitter::write (int signal, const float* samples, int numSamples) noexcept
{
    const auto sig = static_cast<size_t> (signal);
    const size_t at = 2 * (writing * static_cast<size_t> (hop) + static_cast<size_t> (pos));
    float* ring = sig == synth ? synthRing.get() + at : midSideRing.get() + at + sig;
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        ring[2 * i] = samples[i];
    if (writing == 0)
    {
        float* mirror = ring + 2 * numSlots * static_cast<size_t> (hop);
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
            mirror[2 * i] = samples[i];
    }

    int last = numSamples - 1;
    while (last >= 0 && samples[last] == 0.0f)
        --last;
    trailingZeros[sig] = last < 0 ? std::min (trailingZeros[sig] + numSamples, numSlots * hop) : numSamples - 1 - last;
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
            return 1;
        case Task::midSideBand2:
        case Task::synthBand2:
            return 4;
        case Task::midSideBand0:
        case Task::midSideBand1:
        case Task::synthLowBands:
            break;
    }
    return 3;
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
    if (task == Task::midSideSpectrum || task == Task::synthSpectrum)
    {
        transformWindow (task == Task::midSideSpectrum ? Input::midSide : Input::synth);
        return;
    }

    const auto work = bandWorkFor (task);
    if (step == 0)
        multiply (work);
    else if (step == 1)
        fft->inverse (product.get(), result.get());
    else if (step == 2)
        copyResult (work);
    else
        finish (task);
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
    // Band 2 of the synthetic side is the real part alone: the imaginary part is parked in
    // band 3, which the top band overwrites.
    return { Input::synth, 2, false, { synth, 2 }, { synth, 3 } };
}

const float* LinearPhaseSplitter::hopBack (const ComplexFft::Buffer& ring, size_t back) const noexcept
{
    return ring.get() + 2 * static_cast<size_t> (hop) * ((newestSlot + numSlots - back) % numSlots);
}

float* LinearPhaseSplitter::spectrum (Input input, size_t age) noexcept
{
    return spectra[static_cast<size_t> (input)][(newestSpectrum + numSpectra - age) % numSpectra].get();
}

void LinearPhaseSplitter::transformWindow (Input input) noexcept
{
    // The two newest hops, in one piece thanks to the ring's repeated first slot.
    fft->forward (hopBack (ringOf (input), 1), spectrum (input, 0));
    spectrumZero[static_cast<size_t> (input)][newestSpectrum] = false;
}

void LinearPhaseSplitter::clearSpectrum (Input input) noexcept
{
    // The window of a skipped job is all zeros, and the next job reads its spectrum.
    auto& zero = spectrumZero[static_cast<size_t> (input)][newestSpectrum];
    if (! zero)
        std::fill (spectrum (input, 0), spectrum (input, 0) + 2 * static_cast<size_t> (fft->getSize()), 0.0f);
    zero = true;
}

void LinearPhaseSplitter::multiply (const BandWork& work) noexcept
{
    // Partition 0 of the kernel acts on the newest window, partition 1 (the taps a hop
    // further back) on the window before it.
    const auto kernelSpectrum = [this, &work] (size_t partition) {
        return work.lowPair ? kernels.lowPairSpectrum (partition) : kernels.spectrum (work.kernel, partition);
    };
    const float* __restrict x0 = spectrum (work.input, 0);
    const float* __restrict x1 = spectrum (work.input, 1);
    const float* __restrict g0 = kernelSpectrum (0);
    const float* __restrict g1 = kernelSpectrum (1);
    float* __restrict y = product.get();
    INDEPENDENT_ITERATIONS
    for (size_t k = 0; k < static_cast<size_t> (fft->getSize()); ++k)
    {
        const size_t re = 2 * k, im = 2 * k + 1;
        y[re] = x0[re] * g0[re] - x0[im] * g0[im] + x1[re] * g1[re] - x1[im] * g1[im];
        y[im] = x0[re] * g0[im] + x0[im] * g0[re] + x1[re] * g1[im] + x1[im] * g1[re];
    }
}

void LinearPhaseSplitter::copyResult (const BandWork& work) noexcept
{
    // Overlap-save keeps the result's second hop, the part free of the circular wrap-around.
    // The kernel's last tap reaches one hop further back than the partitions do.
    const auto h = static_cast<size_t> (hop);
    const float* z = result.get() + 2 * h;
    const float* oldest = hopBack (ringOf (work.input), 2);
    const float realTap = kernels.lastTap (work.kernel);
    const float imaginaryTap = kernels.lastTap (work.lowPair ? work.kernel + 1 : work.kernel);
    // The side is the imaginary part of its ring; the synthetic side's second band is the same
    // real signal through the next kernel.
    const size_t imaginarySource = work.lowPair ? 0 : 1;
    float* re = computed (work.realPart.signal) + work.realPart.band;
    float* im = computed (work.imaginaryPart.signal) + work.imaginaryPart.band;
    for (size_t i = 0; i < h; ++i)
    {
        re[numBands * i] = z[2 * i] + realTap * oldest[2 * i];
        im[numBands * i] = z[2 * i + 1] + imaginaryTap * oldest[2 * i + imaginarySource];
    }
}

void LinearPhaseSplitter::finish (Task task) noexcept
{
    if (task == Task::midSideBand2)
        finishMidAndSide();
    else if (task == Task::synthBand2)
    {
        completeTopBand (synthRing, real, synth);
        silenceIfNotFinite (synth);
    }
}

void LinearPhaseSplitter::finishMidAndSide() noexcept
{
    completeTopBand (midSideRing, real, mid);
    completeTopBand (midSideRing, imaginary, side);
    // A signal that is exactly zero stays exactly zero (a mono input stays mono).
    for (auto [sig, silent] : { std::pair { mid, midSilent }, std::pair { side, sideSilent } })
        if (silent)
            silence (sig);
        else
            silenceIfNotFinite (sig);
}

void LinearPhaseSplitter::silence (size_t signal) noexcept
{
    auto& silent = outputSilent[1 - playing][signal];
    if (! silent)
        std::fill (computed (signal), computed (signal) + numBands * static_cast<size_t> (hop), 0.0f);
    silent = true;
}

void LinearPhaseSplitter::silenceIfNotFinite (size_t signal) noexcept
{
    // Input near the top of the float range can overflow a transform, and then every band
    // value of the hop with it. Such a hop is dropped; the window carries the cause out
    // within three hops.
    const auto values = numBands * static_cast<size_t> (hop);
    if (! FiniteSamples::all (computed (signal), values))
        std::fill (computed (signal), computed (signal) + values, 0.0f);
}

void LinearPhaseSplitter::completeTopBand (const ComplexFft::Buffer& ring, size_t part, size_t signal) noexcept
{
    // The top band is what the other three leave of the window's middle hop.
    const auto n = static_cast<size_t> (hop);
    const float* delayed = hopBack (ring, 1) + part;
    float* frames = computed (signal);
    for (size_t i = 0; i < n; ++i)
    {
        float* frame = frames + numBands * i;
        frame[numBands - 1] = delayed[2 * i] - (frame[0] + frame[1] + frame[2]);
    }
    outputSilent[1 - playing][signal] = false;
}
