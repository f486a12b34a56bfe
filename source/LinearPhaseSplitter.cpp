#include "LinearPhaseSplitter.h"

#include "FiniteSamples.h"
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
    kernels.prepare (size, *fft);

    const auto hopLength = static_cast<size_t> (hop);
    const auto points = static_cast<size_t> (fft->getSize());
    for (auto& set : output)
        for (auto& frames : set)
            frames = ComplexFft::makeBuffer (numBands * hopLength);
    for (auto* ring : { &midSideRing, &synthRing })
        *ring = ComplexFft::makeBuffer (2 * numSlots * hopLength);
    for (auto* buffer : { &jobInput, &spectrum, &product, &response })
        *buffer = ComplexFft::makeBuffer (2 * points);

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
    taskCount = nextTask = stepsTotal = stepsDone = 0;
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
    taskCount = nextTask = stepsDone = 0;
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

    stepsTotal = kernels.begin (crossovers, sampleRate) + taskCount;
}

void LinearPhaseSplitter::runStepsUpTo (int target) noexcept
{
    // New kernels first: the job's convolutions use them.
    for (; stepsDone < target; ++stepsDone)
    {
        if (kernels.designing())
            kernels.step();
        else if (nextTask < taskCount)
            run (tasks[static_cast<size_t> (nextTask++)]);
    }
}

void LinearPhaseSplitter::run (Task task) noexcept
{
    switch (task)
    {
        case Task::midSideSpectrum:
            transformWindow (midSideRing);
            break;
        case Task::midSideBand0:
        case Task::midSideBand1:
        case Task::midSideBand2:
        {
            const auto band = static_cast<size_t> (task) - static_cast<size_t> (Task::midSideBand0);
            filter (band);
            copyParts ({ mid, band }, { side, band });
            if (task == Task::midSideBand2)
                finishMidAndSide();
            break;
        }
        case Task::synthSpectrum:
            transformWindow (synthRing);
            break;
        case Task::synthLowBands:
            filter (0, 1);
            copyParts ({ synth, 0 }, { synth, 1 });
            break;
        case Task::synthBand2:
            filter (2);
            copyRealPart ({ synth, 2 });
            completeTopBand (real, synth);
            silenceIfNotFinite (synth);
            break;
    }
}

void LinearPhaseSplitter::finishMidAndSide() noexcept
{
    completeTopBand (real, mid);
    completeTopBand (imaginary, side);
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

void LinearPhaseSplitter::transformWindow (const ComplexFft::Buffer& ring) noexcept
{
    // The job's three hops, oldest first, out of the ring the present hop is being written to.
    const auto hopFloats = 2 * static_cast<size_t> (hop);
    for (size_t k = 0; k < numSlots - 1; ++k)
    {
        const size_t slot = (newestSlot + 2 + k) % numSlots;
        std::copy (ring.get() + slot * hopFloats, ring.get() + (slot + 1) * hopFloats, jobInput.get() + k * hopFloats);
    }
    fft->forward (jobInput.get(), spectrum.get());
}

void LinearPhaseSplitter::filter (size_t kernel) noexcept
{
    const float* x = spectrum.get();
    float* y = product.get();
    const float* g = kernels.gains (kernel).data();
    for (size_t k = 0; k < 2 * static_cast<size_t> (fft->getSize()); ++k)
        y[k] = x[k] * g[k];
    fft->inverse (y, response.get());
}

void LinearPhaseSplitter::filter (size_t realKernel, size_t imaginaryKernel) noexcept
{
    // One real signal through two real, even spectra at once: the first band's response
    // comes out as the real part, the second's as the imaginary part.
    const float* x = spectrum.get();
    float* y = product.get();
    const auto& g = kernels.gains (realKernel);
    const auto& h = kernels.gains (imaginaryKernel);
    for (size_t k = 0; k < 2 * static_cast<size_t> (fft->getSize()); k += 2)
    {
        const float re = x[k], im = x[k + 1];
        y[k] = re * g[k] - im * h[k];
        y[k + 1] = re * h[k] + im * g[k];
    }
    fft->inverse (y, response.get());
}

void LinearPhaseSplitter::copyParts (Destination realPart, Destination imaginaryPart) noexcept
{
    // The kernels are zero-phase (centred on sample 0, wrapping around) and reach a hop either
    // side: only the middle hop of the result is free of the circular wrap-around.
    const auto n = static_cast<size_t> (hop);
    const float* z = response.get() + 2 * n;
    float* re = computed (realPart.signal) + realPart.band;
    float* im = computed (imaginaryPart.signal) + imaginaryPart.band;
    for (size_t i = 0; i < n; ++i)
    {
        re[numBands * i] = z[2 * i];
        im[numBands * i] = z[2 * i + 1];
    }
}

void LinearPhaseSplitter::copyRealPart (Destination realPart) noexcept
{
    const auto n = static_cast<size_t> (hop);
    const float* z = response.get() + 2 * n;
    float* re = computed (realPart.signal) + realPart.band;
    for (size_t i = 0; i < n; ++i)
        re[numBands * i] = z[2 * i];
}

void LinearPhaseSplitter::completeTopBand (size_t part, size_t signal) noexcept
{
    // The top band is what the other three leave of the window's middle hop.
    const auto n = static_cast<size_t> (hop);
    const float* delayed = jobInput.get() + 2 * n + part;
    float* frames = computed (signal);
    for (size_t i = 0; i < n; ++i)
    {
        float* frame = frames + numBands * i;
        frame[numBands - 1] = delayed[2 * i] - (frame[0] + frame[1] + frame[2]);
    }
    outputSilent[1 - playing][signal] = false;
}
