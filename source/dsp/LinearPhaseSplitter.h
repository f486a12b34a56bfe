#pragma once

#include <array>
#include <memory>

#include "BandSplit.h"
#include "ComplexFft.h"
#include "HalvedTransform.h"
#include "LinearPhaseKernels.h"
#include "RealWindowTransform.h"
#include "SpectrumProduct.h"

// Four-band linear-phase split by uniformly partitioned overlap-save convolution, half a
// block (N/2 samples, the hop) at a time. The four band kernels add up to a pure delay, so
// the bands sum back to the input delayed by 1.5 N samples.
//
// At the end of every hop, the transform of the two newest hops (N points) joins the previous
// hop's; the product of the two with the kernels' two partitions gives the bands of the newest
// hop through causal kernels, which lag half a block. That job runs in steps of about one
// transform of a hop each (mid and side ride as one complex signal, whose N-point transforms
// are taken in two halves; the real synthetic side's take one transform of a hop), spread
// evenly over the callbacks of the following hop, and its bands are played over the hop after
// that: no callback pays for a whole block, and a sample leaves 1.5 N after it came in. A
// crossover move is taken at the end of a hop; the kernels are redesigned within the same job,
// ahead of its convolutions.
//
// Samples go in and come out in runs that stay inside one hop, of at most maxRun samples:
// write() the run's input, read its bands from frames(), then advance().
class LinearPhaseSplitter
{
public:
    static constexpr int numBands = BandSplit::numBands;
    static constexpr int numSignals = BandSplit::numSignals;

    // What the split is for. The chain's splits mid, side and the synthetic side on the audio
    // thread, a kernel redesign spread over the hop's callbacks in scratch of its own. The
    // analysis's splits mid and side alone off the audio thread, and sets nothing aside for a
    // synthetic side; a redesign runs whole as its job starts, in scratch its thread shares.
    enum class Use
    {
        chain,
        analysis
    };

    // Sizes every buffer for a block length and zeroes it; the first job designs new kernels.
    void prepare (int blockLength, Use use = Use::chain);

    // Forgets the signal (not the kernels, unless a redesign was under way): the next N
    // samples come out silent.
    void clear() noexcept;

    int blockLength() const noexcept { return size; }
    // The crossovers the present kernels were designed for.
    const BandSplit::Crossovers& designedCrossovers() const noexcept { return kernels.designed(); }
    int samplesToHopEnd() const noexcept { return hop - pos; }

    // The run's mid, side and synthetic side (not read by the analysis's split).
    using Signals = std::array<const float*, numSignals>;
    void write (const Signals& signals, int numSamples) noexcept;

    // A run is at most this long.
    static constexpr int maxRun = 128;

    // The bands of the present run, four floats per sample (16-byte aligned): band 0 to 3.
    // They stay until the next call for the same signal; the analysis's split has no synthetic side.
    const float* frames (int signal, int numSamples) noexcept;

    void advance (int numSamples, const BandSplit::Crossovers& crossovers, double sampleRate) noexcept;

private:
    static constexpr int numSlots = 3; // the newest window's two hops, and one being written
    // The hops a job's bands depend on: the two windows' three.
    static constexpr int hopsHeard = 3;
    static constexpr size_t numSpectra = 2;
    static constexpr size_t numHalves = 2;

    // A job's tasks, in the order they run: a spectrum is the transform of the signal's two
    // newest hops; a band is the product of the spectra with a kernel's partitions and its
    // inverse transform, the result's second hop kept as the band, and for the last band of a
    // signal the top band and the checks that follow, a step per signal. Mid and side, as one
    // complex signal, take a step per half of their spectrum, and for each band a step per half
    // of the product and per half of the inverse, and one to keep the band; the synthetic side,
    // real, one step for its spectrum, and for each band one for the product and the pass that
    // readies its inverse and one for the inverse itself. So no step is much more than one
    // transform of a hop, and at small blocks nearly every callback takes one.
    enum class Task
    {
        midSideSpectrum,
        midSideBand0,
        midSideBand1,
        midSideBand2,
        synthSpectrum,
        synthBand0,
        synthBand1,
        synthBand2
    };
    enum class Input
    {
        midSide,
        synth
    };

    void startJob (const BandSplit::Crossovers& crossovers, double sampleRate) noexcept;
    void runStepsUpTo (int target) noexcept;
    static int stepsOf (Task task) noexcept;
    // The kernel of a band task: its band.
    static size_t kernelOf (Task task) noexcept;

    void run (Task task, int step) noexcept;
    void runMidSide (Task task, int step) noexcept;
    void runSynth (Task task, int step) noexcept;
    void multiply (const SpectrumProduct::Operands& operands, int points) noexcept;
    void finishMidSide (int signalStep) noexcept;
    bool isSilent (size_t signal) const noexcept { return trailingZeros[signal] >= hopsHeard * hop; }
    void silence (size_t signal) noexcept;
    void clearSpectrum (Input input) noexcept;
    // Works out a signal's top band as what the three lower bands leave of the delayed input;
    // a hop with any value that is not finite becomes silence.
    void finishBands (size_t signal) noexcept;
    using HopBands = std::array<ComplexFft::Buffer, numBands>;
    // A hop of an input's ring, counted back from the newest: 0 the newest, 1 the one before.
    const float* hopBack (Input input, size_t back) const noexcept;
    size_t hopFloats (Input input) const noexcept;
    // The inputs the split was prepared for: mid and side, then the synthetic side if split.
    static constexpr std::array<Input, 2> allInputs { Input::midSide, Input::synth };
    size_t inputCount() const noexcept { return splitsSynth ? allInputs.size() : 1; }
    ComplexFft::Buffer& ring (Input input) noexcept { return rings[static_cast<size_t> (input)]; }
    float* spectrum (Input input, size_t age) noexcept;
    size_t spectrumFloats (Input input) const noexcept;
    HopBands& computed (size_t signal) noexcept { return bands[1 - playing][signal]; }

    bool splitsSynth = true;
    int size = 0;       // N
    int hop = 0;        // N / 2
    int pos = 0;        // where the present run starts in the hop
    size_t writing = 0; // the ring slot of the hop being written

    std::unique_ptr<HalvedTransform> transform;             // the window of N points, mid and side
    std::unique_ptr<RealWindowTransform> realTransform;     // the same window, the synthetic side
    InstructionSet instructions = InstructionSet::baseline; // chosen at prepare
    LinearPhaseKernels kernels;

    // The last hops per input, one hop per slot: mid and side as complex points, mid the real
    // part and side the imaginary part (a real kernel keeps them apart); the synthetic side as
    // samples.
    std::array<ComplexFft::Buffer, 2> rings;
    // The spectra of the two newest windows of two hops, per input, newest at `newestSpectrum`,
    // laid out as the input's transform keeps them; a spectrum known to be all zeros is not
    // filled again.
    std::array<std::array<ComplexFft::Buffer, numSpectra>, 2> spectra;
    std::array<std::array<bool, numSpectra>, 2> spectrumZero {};
    size_t newestSpectrum = 0;
    // Half of a band's spectrum of mid and side (a hop of interleaved complex points), or the
    // bins 0 to N / 2 of the synthetic side's, for its inverse transform.
    ComplexFft::Buffer product;
    // Two sets of a hop's four bands of each signal, one array per band: one playing, one being
    // computed. A silent hop's arrays are not filled: the flag says it.
    std::array<std::array<HopBands, numSignals>, 2> bands;
    size_t playing = 0;
    std::array<std::array<bool, numSignals>, 2> hopSilent {};
    // The present run's frames, woven from the playing bands as they are asked for: kept apart
    // until then, the bands of a hop are not stored twice.
    std::array<ComplexFft::Buffer, numSignals> runFrames;
    std::array<size_t, numSignals> zeroFrames {}; // how many of a signal's run frames are zeros

    // The job under way.
    std::array<Task, 8> tasks {};
    int taskCount = 0, taskIndex = 0, taskStep = 0, stepsTotal = 0, stepsDone = 0;
    size_t newestSlot = 0; // the hop the job ends with
    bool midSilent = true, sideSilent = true;

    // Transforms of a signal that has been exactly zero for the three hops a job hears give
    // zeros: they are skipped (the synthetic side is silent whenever stereoize is off).
    std::array<int, numSignals> trailingZeros {};
};
