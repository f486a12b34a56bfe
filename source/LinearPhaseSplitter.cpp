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
    transform = std::make_unique<ThreeWayTransform> (hop);
    kernels.prepare (size);

    const auto hopLength = static_cast<size_t> (hop);
    for (auto& set : output)
        for (auto& frames : set)
            frames = ComplexFft::makeBuffer (numBands * hopLength);
    for (auto* ring : { &midSideRing, &synthRing })
        *ring = ComplexFft::makeBuffer (2 * numSlots * hopLength);
    for (auto* buffer : { &spectrumReal, &spectrumImaginary })
        *buffer = ComplexFft::makeBuffer (static_cast<size_t> (transform->points()));
    for (auto* buffer : { &productReal, &productImaginary })
        *buffer = ComplexFft::makeBuffer (static_cast<size_t> (transform->points()));

    clear();
}

void LinearPhaseSplitter::clear() noexcept
{
    pos = 0;
    writing = 0;
    const auto hopLength = static_cast<size_t> (hop);
    for (auto* ring : { &midSideRing, &synthRing })
        std::fill (ring->get(), ring->get() + 2 * numSlots * hopLength, 0.0f);
    for (auto& set : output)
        for (auto& frames : set)
            std::fill (frames.get(), frames.get() + numBands * hopLength, 0.0f);
    for (auto& flags : outputSilent)
        flags.fill (true);
    trailingZeros.fill (numSlots * hop);

    kernels.abandon();
    taskCount = taskSteps = stepsTotal = stepsDone = 0;
}

void LinearPhaseSplitter::write (int signal, const float* samples, int numSamples) noexcept
{
    const auto sig = static_cast<size_t> (signal);
    const size_t at = 2 * (writing * static_cast<size_t> (hop) + static_cast<size_t> (pos));
    float* ring = sig == synth ? synthRing.get() + at : midSideRing.get() + at + sig;
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        ring[2 * i] = samples[i];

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
    taskCount = taskSteps = stepsDone = 0;
    midSilent = isSilent (mid);
    sideSilent = isSilent (side);
    if (midSilent && sideSilent)
    {
        silence (mid);
        silence (side);
    }
    else
        for (auto task : { Task::midSideSpectrum, Task::midSideBand0, Task::midSideBand1, Task::midSideBand2 })
            tasks[static_cast<size_t> (taskCount++)] = task;

    if (isSilent (synth))
        silence (synth);
    else
        for (auto task : { Task::synthSpectrum, Task::synthLowBands, Task::synthBand2 })
            tasks[static_cast<size_t> (taskCount++)] = task;

    stepsTotal = kernels.begin (crossovers, sampleRate) + stepsPerTask * taskCount;
}

void LinearPhaseSplitter::runStepsUpTo (int target) noexcept
{
    // New kernels first: the job's convolutions use them.
    for (; stepsDone < target; ++stepsDone)
    {
        if (kernels.designing())
            kernels.step();
        else if (taskSteps < stepsPerTask * taskCount)
        {
            run (tasks[static_cast<size_t> (taskSteps / stepsPerTask)], taskSteps % stepsPerTask);
            ++taskSteps;
        }
    }
}

void LinearPhaseSplitter::run (Task task, int step) noexcept
{
    constexpr auto parts = static_cast<int> (ThreeWayTransform::numParts);
    const auto half = static_cast<size_t> (hop / 2), whole = static_cast<size_t> (hop);
    auto range = [half, whole] (int which) { return which == 0 ? std::pair { size_t { 0 }, half } : std::pair { half, whole }; };

    if (task == Task::midSideSpectrum || task == Task::synthSpectrum)
    {
        if (step < parts)
            loadWindow (task == Task::midSideSpectrum ? midSideRing : synthRing, static_cast<size_t> (step));
        else if (step < 2 * parts)
            transform->forwardPart (static_cast<size_t> (step - parts));
        else
        {
            const auto [from, to] = range (step - 2 * parts);
            transform->combineForward (spectrumReal.get(), spectrumImaginary.get(), from, to);
        }
        return;
    }

    if (step == 0)
        loadProduct (task);
    else if (step < parts)
    {
        const auto [from, to] = range (step - 1);
        transform->splitInverse (productReal.get(), productImaginary.get(), from, to);
    }
    else if (step < 2 * parts)
        transform->inversePart (static_cast<size_t> (step - parts));
    else if (step == 2 * parts)
        copyResult (task);
    else
        finish (task);
}

LinearPhaseSplitter::BandWork LinearPhaseSplitter::bandWorkFor (Task task) noexcept
{
    switch (task)
    {
        case Task::midSideBand0:
            return { 0, noKernel, { mid, 0 }, { side, 0 } };
        case Task::midSideBand1:
            return { 1, noKernel, { mid, 1 }, { side, 1 } };
        case Task::midSideBand2:
            return { 2, noKernel, { mid, 2 }, { side, 2 } };
        case Task::synthLowBands:
            return { 0, 1, { synth, 0 }, { synth, 1 } };
        case Task::synthBand2:
        case Task::midSideSpectrum:
        case Task::synthSpectrum:
            break;
    }
    // Band 2 of the synthetic side is the real part alone: the imaginary part is parked in
    // band 3, which the top band overwrites.
    return { 2, noKernel, { synth, 2 }, { synth, 3 } };
}

void LinearPhaseSplitter::loadProduct (Task task) noexcept
{
    const auto work = bandWorkFor (task);
    if (work.pairedKernel == noKernel)
        filter (work.kernel);
    else
        filter (work.kernel, work.pairedKernel);
}

void LinearPhaseSplitter::copyResult (Task task) noexcept
{
    const auto work = bandWorkFor (task);
    copyParts (work.realPart, work.imaginaryPart);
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

void LinearPhaseSplitter::loadWindow (const ComplexFft::Buffer& ring, size_t part) noexcept
{
    // Point i of the window is point 3 m + part; the window's three slots run on from the
    // oldest, wrapping around the ring, which is written one slot beyond the window.
    const auto ringPoints = numSlots * static_cast<size_t> (hop);
    const size_t oldest = static_cast<size_t> (hop) * ((newestSlot + 2) % numSlots);
    const float* from = ring.get();
    float* toReal = transform->partReal (part);
    float* toImaginary = transform->partImaginary (part);
    const size_t first = oldest + part;
    const auto count = static_cast<size_t> (hop);
    // Up to the ring's end, then on from its start.
    const size_t beforeWrap = std::min (count, first < ringPoints ? (ringPoints - first + 2) / 3 : 0);
    auto gather = [&] (size_t fromM, size_t toM, size_t at) {
        for (size_t m = fromM; m < toM; ++m, at += 3)
        {
            toReal[m] = from[2 * at];
            toImaginary[m] = from[2 * at + 1];
        }
    };
    gather (0, beforeWrap, first);
    gather (beforeWrap, count, first + 3 * beforeWrap - ringPoints);
}

void LinearPhaseSplitter::filter (size_t kernel) noexcept
{
    const float* __restrict xr = spectrumReal.get();
    const float* __restrict xi = spectrumImaginary.get();
    const float* __restrict g = kernels.gains (kernel).data();
    float* __restrict yr = productReal.get();
    float* __restrict yi = productImaginary.get();
    INDEPENDENT_ITERATIONS
    for (size_t k = 0; k < static_cast<size_t> (transform->points()); ++k)
    {
        yr[k] = xr[k] * g[k];
        yi[k] = xi[k] * g[k];
    }
}

void LinearPhaseSplitter::filter (size_t realKernel, size_t imaginaryKernel) noexcept
{
    // One real signal through two real, even spectra at once: the first band's response
    // comes out as the real part, the second's as the imaginary part.
    const float* __restrict xr = spectrumReal.get();
    const float* __restrict xi = spectrumImaginary.get();
    const float* __restrict g = kernels.gains (realKernel).data();
    const float* __restrict h = kernels.gains (imaginaryKernel).data();
    float* __restrict yr = productReal.get();
    float* __restrict yi = productImaginary.get();
    INDEPENDENT_ITERATIONS
    for (size_t k = 0; k < static_cast<size_t> (transform->points()); ++k)
    {
        yr[k] = xr[k] * g[k] - xi[k] * h[k];
        yi[k] = xr[k] * h[k] + xi[k] * g[k];
    }
}

void LinearPhaseSplitter::copyParts (Destination realPart, Destination imaginaryPart) noexcept
{
    // The kernels are zero-phase (centred on sample 0, wrapping around) and reach a hop either
    // side: only the middle hop of the result is free of the circular wrap-around. Part r of
    // the result holds its points 3 m + r.
    const auto h = static_cast<size_t> (hop);
    float* re = computed (realPart.signal) + realPart.band;
    float* im = computed (imaginaryPart.signal) + imaginaryPart.band;
    for (size_t r = 0; r < ThreeWayTransform::numParts; ++r)
    {
        const float* zr = transform->resultReal (r);
        const float* zi = transform->resultImaginary (r);
        for (size_t m = (h - r + 2) / 3; 3 * m + r < 2 * h; ++m)
        {
            const size_t i = 3 * m + r - h;
            re[numBands * i] = zr[m];
            im[numBands * i] = zi[m];
        }
    }
}

const float* LinearPhaseSplitter::middleHop (const ComplexFft::Buffer& ring) const noexcept
{
    return ring.get() + 2 * static_cast<size_t> (hop) * ((newestSlot + numSlots - 1) % numSlots);
}

void LinearPhaseSplitter::completeTopBand (const ComplexFft::Buffer& ring, size_t part, size_t signal) noexcept
{
    // The top band is what the other three leave of the window's middle hop.
    const auto n = static_cast<size_t> (hop);
    const float* delayed = middleHop (ring) + part;
    float* frames = computed (signal);
    for (size_t i = 0; i < n; ++i)
    {
        float* frame = frames + numBands * i;
        frame[numBands - 1] = delayed[2 * i] - (frame[0] + frame[1] + frame[2]);
    }
    outputSilent[1 - playing][signal] = false;
}
