/*
 * Computes the stereo image sample by sample: it forms mid and side, derives a third signal from
 * mid, splits all three into bands, reshapes the side of each band and sums back to left and
 * right. Rotation, mono blend and gain follow, and running energies feed the correlation and
 * side-share readings. prepare() must come first, as it sizes the buffers and sets the smoothers'
 * starting values. Each process() call reads the controls once, then sends samples through
 * splitMinimum(), which filters at once, or splitLinear(), which collects a hop for
 * runLinearHop().
 */
#include "ReferenceImager.h"

#include "plugin/ParameterIds.h"

#include <cmath>

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // Real-valued magnitude of a fourth-order Linkwitz-Riley low-pass: 1 at zero frequency, 0.5 at
    // fc and 1/17 an octave above it.
    double lowPass (double f, float fc) { return 1.0 / (1.0 + std::pow (f / static_cast<double> (fc), 4.0)); }
    double sq (float x) { return static_cast<double> (x) * static_cast<double> (x); }
}

ReferenceImager::ReferenceImager (const StereoProcessor& controlsOf) : controls (controlsOf) {}

// The id must belong to a registered parameter: JUCE returns null for an unknown one, and the
// result is dereferenced here.
float ReferenceImager::raw (const char* id) const
{
    return const_cast<StereoProcessor&> (controls).apvts.getRawParameterValue (id)->load();
}

void ReferenceImager::prepare (double sampleRate)
{
    rate = sampleRate;
    // Per-sample decay of the running energies, with a time constant of 0.3 s. The sums are not
    // normalised, since only their ratios are used.
    rho = std::exp (-1.0 / (0.3 * rate));

    size = StereoImager::blockLengthForRate (rate);
    pos = 0;
    // The transform spans two blocks, so size must be a power of two: 1024 gives order 11.
    fft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 (2 * size)));
    for (auto& h : history)
        h.assign (2 * static_cast<size_t> (size), 0.0f);
    hop = size / 2;
    for (auto* bands : { &output, &upcoming })
        for (auto& signal : *bands)
            for (auto& band : signal)
                band.assign (static_cast<size_t> (hop), 0.0f);
    for (auto& k : kernel)
        k.assign (2 * static_cast<size_t> (size), 0.0f);
    // Any nonzero crossovers now compare as changed, so the first hop rebuilds the kernels, which
    // depend on the rate and the size.
    designed = {};
    // Matches the mode to the parameter now, so the first process() sees no switch unless the
    // parameter changes in between.
    linear = raw (ParameterIds::phase) < 0.5f;

    // Three channels, one for each of mid, side and the synthesised signal, so each has its own
    // filter state.
    const juce::dsp::ProcessSpec spec { rate, 512, 3 };
    for (auto* f : { &xoverLow, &xoverMid, &xoverHigh, &allpassLow, &allpassHigh })
    {
        f->prepare (spec);
        f->reset();
    }
    allpassLow.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    allpassHigh.setType (juce::dsp::LinkwitzRileyFilterType::allpass);

    const std::array<double, 4> delaysMs { 2.13, 3.71, 5.87, 8.29 };
    for (size_t stage = 0; stage < diffuser.size(); ++stage)
    {
        diffuser[stage].assign (static_cast<size_t> (SchroederAllpass::lengthFor (delaysMs[stage], rate)), 0.0f);
        diffuserIndex[stage] = 0;
    }
    hpIn = 0.0f;
    hpOut = 0.0;
    // Pole of a one-pole high-pass with its corner near 180 Hz; about 0.975 at 44.1 kHz.
    hpCoef = static_cast<float> (std::exp (-2.0 * pi * 180.0 / rate));

    // These ramps last 30 ms and the solo ramps 20 ms: 1440 and 960 samples at 48 kHz.
    for (auto* s : { &width[0], &width[1], &width[2], &width[3], &mix[0], &mix[1], &mix[2], &mix[3], &stereoize,
                     &rotate, &gain, &mono })
        s->reset (static_cast<int> (std::floor (0.03 * rate)));
    for (auto& s : solo)
        s.reset (static_cast<int> (std::floor (0.02 * rate)));
    // Starts the smoothers at the plain parameter values, with no bypass and no solo. If a bypass
    // is on, the first process() ramps towards it from there.
    setTargets (false, -1, true);

    sumLR = sumLL = sumRR = 0.0;
    midEnergy.fill (0.0);
    sideInEnergy.fill (0.0);
    sideOutEnergy.fill (0.0);
}

// Global bypass replaces every value by its neutral one, while a band's bypass only takes its mix
// to zero and leaves its width moving. A negative soloBand means no solo, so all bands keep a gain
// of 1. With jump the smoothers land on the value at once; otherwise they ramp.
void ReferenceImager::setTargets (bool honourBypasses, int soloBand, bool jump)
{
    const bool neutral = honourBypasses && raw (ParameterIds::bypass) > 0.5f;
    auto set = [jump] (LinearSmoother& s, float v) { jump ? s.setCurrentAndTargetValue (v) : s.setTargetValue (v); };
    for (size_t b = 0; b < numBands; ++b)
    {
        const bool bandOff = honourBypasses && raw (ParameterIds::bandBypass[b]) > 0.5f;
        set (width[b], neutral ? 1.0f : raw (ParameterIds::width[b]) / 100.0f);
        set (mix[b], neutral || bandOff ? 0.0f : raw (ParameterIds::mix[b]) / 100.0f);
        set (solo[b], soloBand < 0 || soloBand == static_cast<int> (b) ? 1.0f : 0.0f);
    }
    set (stereoize, neutral ? 0.0f : raw (ParameterIds::stereoize) / 100.0f);
    set (rotate, neutral ? 0.0f : raw (ParameterIds::rotate));
    const float db = raw (ParameterIds::output);
    // Settings of -100 dB and below become true silence, which the power formula would never
    // reach; -20 dB gives 0.1.
    set (gain, neutral ? 1.0f : (db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f)));
    set (mono, neutral ? 0.0f : raw (ParameterIds::mono));
}

// High-passes mid, smears it through four allpass delays in series and scales it by up to 0.7. It
// runs on every sample, even with stereoize at zero, so the delay lines and the smoother keep
// moving.
float ReferenceImager::synthesise (float mid)
{
    hpOut = (static_cast<double> (mid) - static_cast<double> (hpIn)) + static_cast<double> (hpCoef) * hpOut;
    hpIn = mid;
    float x = static_cast<float> (hpOut);
    for (size_t stage = 0; stage < diffuser.size(); ++stage)
    {
        auto& line = diffuser[stage];
        auto& i = diffuserIndex[stage];
        // Schroeder allpass with coefficient 0.6, which alters phase but not magnitude. An impulse
        // of 1 gives -0.6 at once and stores 0.64, which comes out one line length later and feeds
        // back 0.384.
        const float y = line[i] - 0.6f * x;
        line[i] = x + 0.6f * y;
        i = (i + 1) % line.size();
        x = y;
    }
    return x * (stereoize.getNextValue() * 0.7f);
}

// Splits at the middle crossover first, then splits each half at its own. The allpasses give each
// half the phase shift of the crossover that only the other half passes through; without them the
// four bands would not sum to a flat response.
void ReferenceImager::splitMinimum (const std::array<float, numSignals>& in, Bands& out)
{
    for (int c = 0; c < numSignals; ++c)
    {
        const auto ch = static_cast<size_t> (c);
        float low, high;
        xoverMid.processSample (c, in[ch], low, high);
        low = allpassHigh.processSample (c, low);
        high = allpassLow.processSample (c, high);
        xoverLow.processSample (c, low, out[ch][0], out[ch][1]);
        xoverHigh.processSample (c, high, out[ch][2], out[ch][3]);
    }
}

void ReferenceImager::splitLinear (const std::array<float, numSignals>& in, Bands& out)
{
    const auto n = static_cast<size_t> (size), h = static_cast<size_t> (hop), p = static_cast<size_t> (pos);
    for (size_t c = 0; c < numSignals; ++c)
    {
        // Input fills the last hop of the history: with a size of 1024 and a hop of 512, positions
        // 1536 to 2047. Output is read at the same offset from a hop finished earlier.
        history[c][2 * n - h + p] = in[c];
        for (size_t b = 0; b < numBands; ++b)
            out[c][b] = output[c][b][p];
    }
    // A full hop triggers the convolution, whose results play from the next sample on. Two hops of
    // buffering and one of kernel delay make 1536 samples of latency for a size of 1024.
    if (++pos == hop)
    {
        runLinearHop();
        pos = 0;
    }
}

void ReferenceImager::runLinearHop()
{
    const auto n = static_cast<size_t> (size), h = static_cast<size_t> (hop), bins = 2 * n;
    // JUCE's real-only transforms need room for twice the transform length in floats.
    std::vector<float> work (2 * bins), product (2 * bins);

    // Kernels are costly to design, so they are rebuilt only after a crossover change, and only at
    // a hop boundary.
    if (crossovers != designed)
    {
        designed = crossovers;
        std::vector<float> window (bins);
        for (size_t i = 0; i < bins; ++i)
        {
            // Distance from time zero, counted around the circular buffer. For a size of 1024 the
            // window is 1 up to 256, tapers to 512 and is zero beyond. This limit keeps
            // wrapped-around samples out of the newest hop.
            const auto r = static_cast<int> (std::min (i, bins - i));
            const int flat = size / 4, half = size / 2;
            window[i] = r > half   ? 0.0f
                        : r > flat ? 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (r - flat) / static_cast<float> (flat + 1))
                                   : 1.0f;
        }
        for (size_t b = 0; b < numBands; ++b)
        {
            for (size_t k = 0; k < bins; ++k)
            {
                // Bins above the middle mirror those below, which makes the response real and
                // symmetric. The four targets add up to 1 at every frequency, so the bands sum
                // back to the input.
                const double f = static_cast<double> (std::min (k, bins - k)) * rate / static_cast<double> (bins);
                const double l1 = lowPass (f, designed[0]), l2 = lowPass (f, designed[1]), l3 = lowPass (f, designed[2]);
                const double target[] = { l1 * l2, (1 - l1) * l2, (1 - l2) * l3, (1 - l2) * (1 - l3) };
                work[2 * k] = static_cast<float> (target[b]);
                work[2 * k + 1] = 0.0f;
            }
            fft->performRealOnlyInverseTransform (work.data());
            for (size_t i = 0; i < bins; ++i)
                work[i] *= window[i];
            std::fill (work.begin() + static_cast<std::ptrdiff_t> (bins), work.end(), 0.0f);
            fft->performRealOnlyForwardTransform (work.data());
            // The windowed response is symmetric about time zero, so its spectrum is real and the
            // imaginary part holds only rounding error.
            for (size_t k = 0; k < bins; ++k)
                kernel[b][k] = work[2 * k];
        }
    }

    for (size_t c = 0; c < numSignals; ++c)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        std::copy (history[c].begin(), history[c].end(), work.begin());
        fft->performRealOnlyForwardTransform (work.data());
        for (size_t b = 0; b < numBands; ++b)
        {
            // Kernel times (-i)^k: a delay of a quarter of the transform.
            for (size_t k = 0; k < bins; ++k)
            {
                const std::complex<float> x { work[2 * k], work[2 * k + 1] };
                const std::complex<float> turn[] = { { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 } };
                // The delay equals one hop, just enough to make the two-sided kernel causal.
                const auto y = x * turn[k % 4] * kernel[b][k];
                product[2 * k] = y.real();
                product[2 * k + 1] = y.imag();
            }
            fft->performRealOnlyInverseTransform (product.data());
            // The newest hop of the result, played after the one that comes up next.
            output[c][b] = upcoming[c][b];
            std::copy (product.begin() + static_cast<std::ptrdiff_t> (bins - h), product.begin() + static_cast<std::ptrdiff_t> (bins),
                       upcoming[c][b].begin());
        }
        // Moves the history back by one hop. The last hop keeps old samples until splitLinear()
        // has overwritten them all before the next transform.
        std::copy (history[c].begin() + static_cast<std::ptrdiff_t> (h), history[c].end(), history[c].begin());
    }
}

void ReferenceImager::process (float* left, float* right, int numSamples)
{
    const bool wantLinear = raw (ParameterIds::phase) < 0.5f;
    // A mode switch clears the audio held by both splitters, so neither plays leftovers from its
    // last use. The smoothers, diffuser and running energies carry on.
    if (wantLinear != linear)
    {
        linear = wantLinear;
        pos = 0;
        for (auto& h : history)
            std::fill (h.begin(), h.end(), 0.0f);
        for (auto* bands : { &output, &upcoming })
            for (auto& signal : *bands)
                for (auto& band : signal)
                    std::fill (band.begin(), band.end(), 0.0f);
        for (auto* f : { &xoverLow, &xoverMid, &xoverHigh, &allpassLow, &allpassHigh })
            f->reset();
    }

    crossovers = BandSplit::effectiveCrossovers ({ raw ("x1"), raw ("x2"), raw ("x3") }, rate);
    xoverLow.setCutoffFrequency (crossovers[0]);
    allpassLow.setCutoffFrequency (crossovers[0]);
    xoverMid.setCutoffFrequency (crossovers[1]);
    xoverHigh.setCutoffFrequency (crossovers[2]);
    allpassHigh.setCutoffFrequency (crossovers[2]);
    setTargets (true, controls.soloBand.load(), false);

    for (int i = 0; i < numSamples; ++i)
    {
        // Must precede the recursive stages, where a single NaN would stay in the state for good.
        for (float* x : { left + i, right + i })
            if (! std::isfinite (*x))
                *x = 0.0f;

        const float m = 0.5f * left[i] + 0.5f * right[i];
        const float s = 0.5f * left[i] - 0.5f * right[i];
        const float d = synthesise (m);

        Bands bands;
        if (linear)
            splitLinear ({ m, s, d }, bands);
        else
            splitMinimum ({ m, s, d }, bands);

        float midSum = 0.0f, sideSum = 0.0f;
        for (size_t b = 0; b < numBands; ++b)
        {
            const float w = width[b].getNextValue(), g = solo[b].getNextValue(), x = mix[b].getNextValue();
            const float bandSide = bands[1][b];
            // Mix fades between the untouched side and the widened one. With side 0.2, synthesised
            // 0.1, width 1.5 and mix 0.5, the widened value is 0.45 and the result 0.325.
            const float processed = bandSide + x * (w * (bandSide + bands[2][b]) - bandSide);
            midSum += g * bands[0][b];
            sideSum += g * processed;
            // The energies are taken before the solo gain, so soloing a band does not change the
            // readings.
            midEnergy[b] = rho * midEnergy[b] + sq (bands[0][b]);
            sideInEnergy[b] = rho * sideInEnergy[b] + sq (bandSide);
            sideOutEnergy[b] = rho * sideOutEnergy[b] + sq (processed);
        }

        float l = midSum + sideSum, r = midSum - sideSum;
        const float degrees = rotate.getNextValue();
        // Tiny angles skip the trigonometry, but the smoother has already stepped. At 45 degrees,
        // left and right of 1 become 0 and about 1.414.
        if (std::abs (degrees) > 0.01f)
        {
            const float theta = degrees * juce::MathConstants<float>::pi / 180.0f;
            const float c = std::cos (theta), s2 = std::sin (theta);
            const float rl = l * c - r * s2, rr = l * s2 + r * c;
            l = rl;
            r = rr;
        }
        const float monoAmount = mono.getNextValue();
        if (monoAmount > 0.001f)
        {
            // Pulls both channels towards their average: 1 and 0 with an amount of 0.5 become 0.75
            // and 0.25.
            const float centre = 0.5f * l + 0.5f * r;
            l += monoAmount * (centre - l);
            r += monoAmount * (centre - r);
        }
        const float g = gain.getNextValue();
        left[i] = l * g;
        right[i] = r * g;

        sumLR = rho * sumLR + static_cast<double> (left[i]) * static_cast<double> (right[i]);
        sumLL = rho * sumLL + sq (left[i]);
        sumRR = rho * sumRR + sq (right[i]);
    }

    // Refreshed once per call from the final output. The floor avoids dividing by zero, so silence
    // reads 0.
    correlation = static_cast<float> (sumLR / std::sqrt (std::max (sumLL * sumRR, 1e-20)));
    for (size_t b = 0; b < numBands; ++b)
    {
        // Side energy as a share of mid plus side: 0 for pure mid, 1 for pure side. Both readings
        // use the same mid energy, as the band processing changes only the side.
        bandSideIn[b] = static_cast<float> (sideInEnergy[b] / std::max (midEnergy[b] + sideInEnergy[b], 1e-20));
        bandSideOut[b] = static_cast<float> (sideOutEnergy[b] / std::max (midEnergy[b] + sideOutEnergy[b], 1e-20));
    }
}
